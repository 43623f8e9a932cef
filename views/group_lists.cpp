/*
 * Shows a document's groups as list rows, below a first row with item data 0 that stands for no
 * single group. UpdateList turns a document hint into a full refill or a rewrite of single cells,
 * and both read the groups afresh from the document. Sorting takes two steps: PrepareSort makes a
 * snapshot keyed by item data, and CompareRows looks the two rows up in it. The type column exists
 * only with m_bWithTypes, so the index of the count column depends on that flag.
 */
#include "views/group_lists.h"

#include "res/string_table.h"
#include "views/type_codes.h"

namespace {

enum : UINT { IDS_GROUP = 58036, IDS_TYPE = 58176, IDS_COUNT = 58039, IDS_ALL_G = 58216, IDS_ALL = 58029 };

std::vector<SetListColumn> GroupColumns(bool withTypes) {
    if (withTypes) return {{IDS_GROUP, 64, 12}, {IDS_TYPE, 66, 4}, {IDS_COUNT, 65, 5}};
    return {{IDS_GROUP, 64, 12}, {IDS_COUNT, 65, 5}};
}

wxString Text(UINT id) { return wxString::FromUTF8(std::string(res::LoadString(id))); }

}  // namespace

CGroupListView::CGroupListView(wxWindow* parent, ISetListDocument& doc, bool withTypes)
    : CSetListView(parent, doc, {SetListKind::Groups, HINT_GROUPSELECT, true, 5, withTypes}, GroupColumns(withTypes)),
      m_bWithTypes(withTypes) {}

// The name is already passed to AppendRow; this fills from column 1 on, so the count lands in
// column 2 with types and in column 1 without.
void CGroupListView::SetCells(long row, const SetGroupRow& group) {
    int column = 1;
    if (m_bWithTypes) SetItem(row, column++, DeviceTypeCode(group.deviceType));
    SetItem(row, column, wxString::Format("%d", group.count));
}

void CGroupListView::Refill() {
    const int current = CurrentObject();
    BeginRefill();
    // No selection (negative) and a selected first row (0) both make this row current.
    AppendRow(0, Text(m_bWithTypes ? IDS_ALL_G : IDS_ALL), current <= 0);
    for (const SetGroupRow& group : Doc().ReadGroupRows()) {
        const long row = AppendRow(group.key, wxString::FromUTF8(group.name), group.key == current);
        SetCells(row, group);
    }
    EndRefill();
}

void CGroupListView::UpdateList(DWORD hint) {
    switch (hint) {
        case HINT_ALL:
        case HINT_GROUPS:
            Refill();
            break;
        case HINT_GROUPCOUNTS:
            for (const SetGroupRow& group : Doc().ReadGroupRows()) {
                // Rows are found by key because sorting may have moved them; a group without a row
                // is passed over.
                const long row = FindRow(group.key);
                const int column = m_bWithTypes ? 2 : 1;
                if (row >= 0) SetItem(row, column, wxString::Format("%d", group.count));
            }
            break;
        case HINT_GROUPTYPES:
            if (!m_bWithTypes) break;
            for (const SetGroupRow& group : Doc().ReadGroupRows()) {
                const long row = FindRow(group.key);
                if (row >= 0) SetItem(row, 1, DeviceTypeCode(group.deviceType));
            }
            break;
        default:
            break;
    }
}

void CGroupListView::PrepareSort() {
    m_sortRows = ByItemData<SetGroupRow>(Doc().ReadGroupRows(), [](const SetGroupRow& r) -> DWORD { return r.key; });
}

// The size of sortValue is the column counted from 1 and its sign the direction: with types, -3
// means by count, descending.
int CGroupListView::CompareRows(DWORD a, DWORD b, int sortValue) {
    const int column = std::abs(sortValue);
    if (column == 0) return 0;
    const bool byCount = column == (m_bWithTypes ? 3 : 2);
    // The "all" row stays on top when sorted by count, whichever way.
    if (byCount && (a == 0 || b == 0)) return a == b ? 0 : (a == 0 ? -1 : 1);
    if (sortValue < 0) std::swap(a, b);
    // By name and type it comes first ascending, so last descending.
    if (a == 0 || b == 0) return a == b ? 0 : (a == 0 ? -1 : 1);
    const auto ra = m_sortRows.find(a), rb = m_sortRows.find(b);
    // A key missing from the snapshot compares as equal.
    if (ra == m_sortRows.end() || rb == m_sortRows.end()) return 0;
    if (column == 1) return CompareNames(ra->second.name, rb->second.name);
    if (byCount) return ra->second.count - rb->second.count;
    return static_cast<int>(ra->second.deviceType) - static_cast<int>(rb->second.deviceType);
}

ListReport CGroupListView::ReadReport() {
    ListReport report;
    report.kind = ListReportKind::Groups;
    // Goes through the control's rows, so the report keeps the order on screen.
    for (long row = 0; row < GetItemCount(); ++row) {
        const DWORD key = static_cast<DWORD>(GetItemData(row));
        // The "all" row stands for no group: it neither prints nor exports.
        if (key == 0) continue;
        report.rows.push_back({{GetItemText(row).ToStdString(wxConvUTF8)},
                               Doc().ReadWeekProgramNames(SetListKind::Groups, key)});
    }
    return report;
}
