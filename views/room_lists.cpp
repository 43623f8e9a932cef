/*
 * Lists rooms or devices with a box that shows membership in the current group. The document is
 * the source of truth: a click changes the document, and RefreshStates then sets the boxes and
 * group names again from it. Item data identifies a room throughout, for finding rows, sorting and
 * reading its week programs. The position column stays in the control at width 0 when hidden, so
 * column numbers hold and the report can still read its text.
 */
#include "views/room_lists.h"

#include "foundation/frame/app_host.h"
#include "foundation/settings/settings.h"
#include "views/type_codes.h"

namespace {

enum : UINT { IDS_DEVICE = 58177, IDS_ROOM = 58034, IDS_TYPE = 58176, IDS_POSITION = 58035, IDS_GROUP = 58036 };

constexpr int kPositionField = 61;

std::vector<SetListColumn> RoomColumns(bool withTypes) {
    if (withTypes) return {{IDS_DEVICE, 60, 15}, {IDS_TYPE, 63, 4}, {IDS_POSITION, 61, 7}, {IDS_GROUP, 62, 10}};
    return {{IDS_ROOM, 60, 15}, {IDS_POSITION, 61, 6}, {IDS_GROUP, 62, 10}};
}

}  // namespace

CRoomListView::CRoomListView(wxWindow* parent, ISetListDocument& doc, bool withTypes)
    : CSetListView(parent, doc, {SetListKind::Rooms, HINT_SELECTION, false, withTypes ? 5 : 10, withTypes},
                   RoomColumns(withTypes), true),
      m_bWithTypes(withTypes) {
    // Read before the column can be hidden, so that ApplyPositionWidth has a width to restore when
    // it is shown again.
    m_nPositionWidth = StoredWidth(Columns()[PositionColumn()]);
    // Position ascending is the order every refill restores.
    SetInitialSortColumn(withTypes ? PositionColumn() + 1 : -1);
    Bind(wxEVT_LIST_ITEM_CHECKED, &CRoomListView::OnBoxClicked, this);
    Bind(wxEVT_LIST_ITEM_UNCHECKED, &CRoomListView::OnBoxClicked, this);
}

bool CRoomListView::Ticked(const SetRoomRow& room) {
    // Key 0 means no group. Without the first test a selection of 0 would tick the rooms that
    // belong to no group.
    return room.groupKey != 0 && static_cast<int>(room.groupKey) == Doc().GetSelection(SetListKind::Groups);
}

bool CRoomListView::IsInCurrentGroup(long row) const { return IsItemChecked(row); }

void CRoomListView::SetBox(long row, bool ticked) {
    if (IsItemChecked(row) == ticked) return;
    // The flag makes OnBoxClicked ignore box events raised by CheckItem. Without it, a refresh
    // could be taken for a click and change the room's group.
    m_bSettingBoxes = true;
    CheckItem(row, ticked);
    m_bSettingBoxes = false;
}

void CRoomListView::SetCells(long row, const SetRoomRow& room) {
    if (m_bWithTypes) SetItem(row, 1, DeviceTypeCode(room.deviceType));
    // The low word of the item data counts from zero and is shown from one: address 3 with low
    // word 4 gives "03-05".
    SetItem(row, PositionColumn(), wxString::Format("%02d-%02d", room.address, (room.itemData & 0xFFFF) + 1));
    SetItem(row, GroupColumn(), wxString::FromUTF8(room.groupName));
    SetBox(row, Ticked(room));
}

void CRoomListView::Refill() {
    const int current = CurrentObject();
    BeginRefill();
    for (const SetRoomRow& room : Doc().ReadRoomRows()) {
        const long row = AppendRow(room.itemData, wxString::FromUTF8(room.name),
                                   static_cast<int>(room.itemData) == current);
        SetCells(row, room);
    }
    EndRefill();
}

// Rewrites what depends on groups, the box and the group name, and leaves names and row order
// alone. Rooms without a row are skipped, so added rooms need a refill.
void CRoomListView::RefreshStates() {
    for (const SetRoomRow& room : Doc().ReadRoomRows()) {
        const long row = FindRow(room.itemData);
        if (row < 0) continue;
        SetBox(row, Ticked(room));
        SetItem(row, GroupColumn(), wxString::FromUTF8(room.groupName));
    }
}

void CRoomListView::UpdateList(DWORD hint) {
    if (hint == HINT_ALL || hint == HINT_ROOMS)
        Refill();
    else
        RefreshStates();
    // The older list sets the position column after every update, the G
    // list with the display settings only.
    if (!m_bWithTypes) ApplyPositionWidth();
}

void CRoomListView::ApplyPositionWidth() {
    // Width 0 hides the column without removing it, which would shift the group column's number.
    SetColumnWidth(PositionColumn(), CurrentSettings().bShowPositionColumn ? m_nPositionWidth : 0);
}

void CRoomListView::ApplyDisplayExtras(const Settings&) { ApplyPositionWidth(); }

bool CRoomListView::SavesColumnWidth(int column) const {
    // A hidden position column keeps its stored width.
    return column != PositionColumn() || CurrentSettings().bShowPositionColumn;
}

void CRoomListView::OnPaneClosing() {
    // The base class stores the widths first; the test below then sees the value just written.
    CSetListView::OnPaneClosing();
    Settings* settings = GetAppSettings();
    // A column dragged to nothing is measured anew next time.
    if (settings && settings->anColumnWidth[kPositionField - 60] == 0) settings->anColumnWidth[kPositionField - 60] = -1;
}

void CRoomListView::OnBoxClicked(wxListEvent& event) {
    // The control flips the box itself when it is clicked; what it shows
    // is set again from the document below.
    if (m_bSettingBoxes) return;
    const long row = event.GetIndex();
    const int group = Doc().GetSelection(SetListKind::Groups);
    if (row >= 0 && group >= 1) {
        const DWORD data = GetItemData(row);
        bool ticked = false;
        // Membership is asked of the document because the box has already flipped. With group 3
        // selected, a room of group 3 gives true and is taken out by key 0 below; another room is
        // put into group 3.
        for (const SetRoomRow& room : Doc().ReadRoomRows())
            if (room.itemData == data) ticked = Ticked(room);
        // AddRoomToGroup is given a group but no room, so the clicked room has to be the selected
        // one before the call.
        Doc().SetSelection(SetListKind::Rooms, static_cast<int>(data));
        SetItemState(row, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
        Doc().AddRoomToGroup(ticked ? 0 : static_cast<WORD>(group));
    }
    // Runs without a current group too, which takes back the flip the control made by itself.
    RefreshStates();
}

void CRoomListView::PrepareSort() {
    m_sortRows = ByItemData<SetRoomRow>(Doc().ReadRoomRows(), [](const SetRoomRow& r) { return r.itemData; });
}

int CRoomListView::CompareRows(DWORD a, DWORD b, int sortValue) {
    const int column = std::abs(sortValue);
    if (column == 0) return 0;
    if (sortValue < 0) std::swap(a, b);
    const auto ra = m_sortRows.find(a), rb = m_sortRows.find(b);
    // Rows can outlive their records, so each lookup may fail; the iterators must not be read
    // before these flags are checked.
    const bool gone[2] = {ra == m_sortRows.end(), rb == m_sortRows.end()};
    const int zeroBased = column - 1;
    if (zeroBased == 0) {
        // A row whose unit has gone comes first.
        if (gone[0] || gone[1]) return gone[0] == gone[1] ? 0 : (gone[0] ? -1 : 1);
        return CompareNames(ra->second.name, rb->second.name);
    }
    if (m_bWithTypes && zeroBased == 1) {
        // A missing device counts as type 3 here, so it sorts behind types 0 to 2.
        const int ta = gone[0] ? 3 : ra->second.deviceType, tb = gone[1] ? 3 : rb->second.deviceType;
        return ta - tb;
    }
    // The item data orders by high word, then by low word. It is compared and not subtracted,
    // because the difference of two DWORDs may not fit an int.
    if (zeroBased == PositionColumn()) return a < b ? -1 : (a > b ? 1 : 0);
    // Rooms in no group come before the grouped ones.
    const std::string na = gone[0] ? std::string() : ra->second.groupName;
    const std::string nb = gone[1] ? std::string() : rb->second.groupName;
    if (na.empty() || nb.empty()) return na.empty() == nb.empty() ? 0 : (na.empty() ? -1 : 1);
    return CompareNames(na, nb);
}

ListReport CRoomListView::ReadReport() {
    ListReport report;
    report.kind = m_bWithTypes ? ListReportKind::GRooms : ListReportKind::Rooms;
    for (long row = 0; row < GetItemCount(); ++row) {
        ListReportRow line;
        // Every cell, also the position while its column is hidden.
        for (int column = 0; column < GetColumnCount(); ++column)
            line.cells.push_back(GetItemText(row, column).ToStdString(wxConvUTF8));
        // The week's program names are not in the control; they come from the document by the
        // row's item data.
        line.week = Doc().ReadWeekProgramNames(SetListKind::Rooms, static_cast<DWORD>(GetItemData(row)));
        report.rows.push_back(std::move(line));
    }
    return report;
}
