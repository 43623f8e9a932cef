/*
 * Carries out drag, drop and right click for one list of a set window. A drag moves no data:
 * OnBeginDrag makes the dragged row the document's current object and raises the document's
 * drag-source flag, and the target list reads both from the document. While the pointer moves,
 * OnDragOver finds the row and lets Accepts gather the types for IsDropAllowed. OnDrop selects the
 * target row, so the document then holds both halves of the pair, and prepares the day menu.
 * Because DoDragDrop returns only when the drag ends, that menu passes through g_afterDrag back to
 * OnBeginDrag.
 */
#include "views/list_drag_drop.h"

#include <wx/menu.h>
#include <wx/settings.h>

#include <utility>

#include "foundation/frame/mdi_child.h"
#include "units/g_control_unit.h"
#include "views/set_list_view.h"

wxDataFormat g_cfGroup;
wxDataFormat g_cfRoom;
wxDataFormat g_cfProgram;

void RegisterListDragFormats() {
    g_cfProgram = wxDataFormat("KAVREL_PROGRAMM");
    g_cfRoom = wxDataFormat("KAVREL_ROOM");
    g_cfGroup = wxDataFormat("KAVREL_GROUP");
}

namespace {

// A drop menu waits until the drag loop of the source has ended: while it
// runs, the drag holds the pointer.
bool g_bInDragLoop = false;
// At file scope because the drop lands in the target list's handler while the source list's
// handler runs the loop.
std::function<void()> g_afterDrag;

// A value of -1 means missing on either side and is refused before the cast, which would turn it
// into a huge device type.
bool Allowed(int deviceType, int programType) {
    return deviceType >= 0 && programType >= 0 &&
           IsProgramTypeAllowed(static_cast<UINT>(deviceType), programType) != FALSE;
}

// The drop target of a list: it accepts the formats of the kinds that the
// list's kind takes and hands every step to the list's handler.
class CListDropTarget : public wxDropTarget {
public:
    CListDropTarget(CListDragDrop& handler, SetListKind kind) : m_handler(handler) {
        // The composite owns the objects added to it, and SetDataObject hands the composite to the
        // drop target, so nothing here is deleted by hand.
        auto* formats = new wxDataObjectComposite;
        if (kind == SetListKind::Programs) {
            formats->Add(new wxCustomDataObject(g_cfRoom), true);
            formats->Add(new wxCustomDataObject(g_cfGroup));
        } else {
            formats->Add(new wxCustomDataObject(g_cfProgram), true);
        }
        SetDataObject(formats);
    }
    wxDragResult OnEnter(wxCoord, wxCoord, wxDragResult) override { return m_handler.OnDragEnter(); }
    wxDragResult OnDragOver(wxCoord x, wxCoord y, wxDragResult) override {
        return m_handler.OnDragOver(GetMatchingPair(), wxPoint(x, y));
    }
    void OnLeave() override { m_handler.OnDragLeave(); }
    bool OnDrop(wxCoord x, wxCoord y) override { return m_handler.OnDrop(GetMatchingPair(), wxPoint(x, y)); }
    // Nothing travels with the drag: nothing is read.
    wxDragResult OnData(wxCoord, wxCoord, wxDragResult def) override { return def; }

private:
    CListDragDrop& m_handler;
};

}  // namespace

// The checks go from general to specific. With device types, the first row of a group list takes
// any existing program without a type check, say programType 2 with deviceType -1, while the same
// pair with the group dragged onto the program is refused.
bool IsDropAllowed(const DropCheck& c) {
    const bool programList = c.list == SetListKind::Programs;
    const bool formatAccepted = programList ? c.dragged != DragKind::Program : c.dragged == DragKind::Program;
    if (!formatAccepted || !c.dragSource) return false;
    if (!c.deviceTypes) return true;
    if (c.programType < 0) return false;
    if (c.list == SetListKind::Groups && c.allRow) return true;
    // A program cannot take the row of every room: a real group must be
    // current to drop it onto a program.
    if (programList && c.dragged == DragKind::Group && c.allRow) return false;
    return Allowed(c.deviceType, c.programType);
}

const wxDataFormat& DragFormatOf(SetListKind list) {
    switch (list) {
        case SetListKind::Rooms: return g_cfRoom;
        case SetListKind::Groups: return g_cfGroup;
        case SetListKind::Programs: break;
    }
    return g_cfProgram;
}

bool DragKindOf(const wxDataFormat& format, DragKind* kind) {
    if (format == g_cfRoom) *kind = DragKind::Room;
    else if (format == g_cfGroup) *kind = DragKind::Group;
    else if (format == g_cfProgram) *kind = DragKind::Program;
    else return false;
    return true;
}

CListDragDrop::CListDragDrop(CSetListView& list, ISetListDocument& doc, SetListKind kind)
    : m_list(list), m_doc(doc), m_kind(kind) {
    m_popup = [](wxWindow& owner, wxMenu& menu, const wxPoint& pt) { owner.PopupMenu(&menu, pt); };
    m_list.SetDropTarget(new CListDropTarget(*this, kind));
    m_list.Bind(wxEVT_LIST_BEGIN_DRAG, &CListDragDrop::OnBeginDrag, this);
    m_list.GetMainWindow()->Bind(wxEVT_RIGHT_DOWN, &CListDragDrop::OnRightDown, this);
}

// Deletes the drop target, which keeps a reference to this handler.
CListDragDrop::~CListDragDrop() { m_list.SetDropTarget(nullptr); }

bool CListDragDrop::IsGFamily() { return m_doc.HasDeviceTypes(); }

long CListDragDrop::LabelRowAt(const wxPoint& pt) const {
    int column = -1;
    // pt counts from the rows' window; that window's position is added to get the list's own
    // coordinates. A point beyond the first column gives -1 even on a row.
    const int row = m_list.CellFromPoint(pt + m_list.GetMainWindow()->GetPosition(), nullptr, &column);
    return row >= 0 && column == 0 ? row : -1;
}

void CListDragDrop::OnBeginDrag(wxListEvent& event) {
    // The row under the mouse becomes current: it is what the drag carries.
    if (event.GetIndex() >= 0) SelectRow(event.GetIndex());
    m_doc.SetDragSource(true);
    wxCustomDataObject data(DragFormatOf(m_kind));
    wxDropSource source(data, &m_list);
    g_bInDragLoop = true;
    // Blocks until the drag ends; a drop on one of the window's lists runs its OnDrop inside this
    // call, with the source flag still set.
    source.DoDragDrop(wxDrag_CopyOnly);
    g_bInDragLoop = false;
    // A drag cancelled or dropped elsewhere leaves no flag behind that a
    // later drag from another window would be taken for.
    m_doc.SetDragSource(false);
    // The exchange empties g_afterDrag, so a later drag that ends without a drop shows no old
    // menu.
    if (g_afterDrag) {
        // After the drag's own events, so that the pointer is free.
        m_list.CallAfter(std::exchange(g_afterDrag, {}));
    }
}

wxDragResult CListDragDrop::OnDragEnter() {
    if (m_kind == SetListKind::Rooms) m_bDragInside = true;
    return wxDragNone;
}

bool CListDragDrop::Accepts(DragKind dragged, long row) {
    DropCheck check{m_kind, dragged, m_doc.IsDragSource(), IsGFamily()};
    if (!check.dragSource || !check.deviceTypes) return IsDropAllowed(check);
    const int rowData = static_cast<int>(m_list.GetItemData(row));
    auto programType = [&](int key) {
        // Keys count from 1: 0 or a negative selection means no program, and the test keeps a
        // negative key from being cast to WORD.
        const std::optional<CProgram> p = key >= 1 ? m_doc.ReadProgram(static_cast<WORD>(key)) : std::nullopt;
        return p ? static_cast<int>(p->m_dwType) : -1;
    };
    auto deviceType = [&](int room) {
        if (room >= 0)
            for (const SetRoomRow& r : m_doc.ReadRoomRows())
                if (static_cast<int>(r.itemData) == room) return static_cast<int>(r.deviceType);
        return -1;
    };
    auto groupType = [&](int key) {
        for (const SetGroupRow& g : m_doc.ReadGroupRows())
            if (g.key == key) return static_cast<int>(g.deviceType);
        return -1;
    };
    switch (m_kind) {
        case SetListKind::Groups:
            check.programType = programType(m_doc.GetSelection(SetListKind::Programs));
            check.allRow = rowData == 0;
            check.deviceType = groupType(rowData);
            break;
        case SetListKind::Rooms:
            check.programType = programType(m_doc.GetSelection(SetListKind::Programs));
            check.deviceType = deviceType(rowData);
            break;
        case SetListKind::Programs:
            check.programType = programType(rowData);
            if (dragged == DragKind::Group) {
                const int group = m_doc.GetSelection(SetListKind::Groups);
                // No selected group counts like the first row of the group list, and IsDropAllowed
                // refuses both as the dragged group.
                check.allRow = group <= 0;
                check.deviceType = groupType(group);
            } else {
                check.deviceType = deviceType(m_doc.GetSelection(SetListKind::Rooms));
            }
            break;
    }
    return IsDropAllowed(check);
}

void CListDragDrop::SetDropItem(long row) {
    // The list may have been refilled with fewer rows since the mark was set.
    if (m_nDropItem >= 0 && m_nDropItem < m_list.GetItemCount())
        m_list.SetItemBackgroundColour(m_nDropItem, m_list.GetBackgroundColour());
    m_nDropItem = static_cast<int>(row);
    if (row >= 0) m_list.SetItemBackgroundColour(row, wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT));
}

wxDragResult CListDragDrop::OnDragOver(const wxDataFormat& format, const wxPoint& pt) {
    DragKind dragged;
    if (!DragKindOf(format, &dragged) || !m_doc.IsDragSource()) return wxDragNone;
    // Cleared before the new row is judged, so a refused row or a point off the labels leaves no
    // mark.
    SetDropItem(-1);
    const long row = LabelRowAt(pt);
    if (row < 0 || !Accepts(dragged, row)) return wxDragNone;
    SetDropItem(row);
    // GTK's sources offer the copy action: it stands for the link here.
    return wxDragCopy;
}

void CListDragDrop::OnDragLeave() {
    SetDropItem(-1);
    m_bDragInside = false;
}

void CListDragDrop::SelectRow(long row) {
    m_list.SetItemState(row, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                        wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    // The control tells of a selection only when it changed: the document
    // gets the row's object in any case.
    m_doc.SetSelection(m_kind, static_cast<int>(m_list.GetItemData(row)));
}

bool CListDragDrop::OnDrop(const wxDataFormat& format, const wxPoint& pt) {
    DragKind dragged;
    const long row = LabelRowAt(pt);
    if (!DragKindOf(format, &dragged) || !m_doc.IsDragSource() || row < 0) {
        m_doc.SetDragSource(false);
        SetDropItem(-1);
        m_bDragInside = false;
        return false;
    }
    // A group on either side asks for the group's day menu: a program dropped on a group, or a
    // group dropped on a program. Room pairs keep RoomDays.
    ListMenuEntry entry = ListMenuEntry::RoomDays;
    if (m_kind == SetListKind::Groups || (m_kind == SetListKind::Programs && dragged == DragKind::Group))
        entry = ListMenuEntry::GroupDays;
    SelectRow(row);
    SetDropItem(-1);
    m_bDragInside = false;
    m_doc.SetDragSource(false);
    const bool g = IsGFamily();
    // Runs after this function has returned, so pt, entry and g are copied. The menu's owner is
    // the rows' window, in whose coordinates pt already is.
    auto show = [this, entry, g, pt] {
        std::unique_ptr<wxMenu> menu = LoadListMenu(entry, g);
        m_popup(*m_list.GetMainWindow(), *menu, pt);
    };
    if (g_bInDragLoop)
        g_afterDrag = show;
    else
        m_list.CallAfter(show);
    return true;
}

// The nearest enclosing MDI child or top-level window receives the context menu's commands; the
// list itself stands in when no parent qualifies.
wxWindow& CListDragDrop::Frame() {
    for (wxWindow* w = m_list.GetParent(); w; w = w->GetParent())
        if (dynamic_cast<CMDIChildFrame*>(w) || w->IsTopLevel()) return *w;
    return m_list;
}

void CListDragDrop::OnRightClick(const wxPoint& pt) {
    int column = -1;
    const long row = m_list.CellFromPoint(pt + m_list.GetMainWindow()->GetPosition(), nullptr, &column);
    const bool g = IsGFamily();
    // Stays empty, and no menu opens, on a row outside its first column and on the empty space of
    // a room list.
    std::optional<ListMenuEntry> entry;
    if (row >= 0 && column == 0) {
        SelectRow(row);
        entry = m_kind == SetListKind::Rooms    ? ListMenuEntry::Room
                : m_kind == SetListKind::Groups ? ListMenuEntry::Group
                                                : ListMenuEntry::Program;
    } else if (row < 0 && m_kind != SetListKind::Rooms) {
        entry = m_kind == SetListKind::Groups ? ListMenuEntry::GroupSpace : ListMenuEntry::ProgramSpace;
    }
    if (!entry) return;
    wxWindow& frame = Frame();
    // The popup position is relative to its owner, here the frame, so pt goes from the rows'
    // window to the screen and from there to the frame.
    const wxPoint at = frame.ScreenToClient(m_list.GetMainWindow()->ClientToScreen(pt));
    std::unique_ptr<wxMenu> menu = LoadListMenu(*entry, g);
    m_popup(frame, *menu, at);
}

void CListDragDrop::OnRightDown(wxMouseEvent& event) { OnRightClick(event.GetPosition()); }
