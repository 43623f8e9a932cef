// Dragging between the lists of one set window: a program onto a room or a
// group, a room or a group onto a program. No data travel with a drag: the
// dragged object is the document's current object of the source list's
// kind. A drop makes the target row current and opens the day menu whose
// command the document carries out on the pair; a right click opens the
// list's context menu.
#pragma once

#include <wx/dataobj.h>
#include <wx/dnd.h>
#include <wx/listctrl.h>

#include <functional>
#include <memory>

#include "views/list_menus.h"
#include "views/set_pane.h"

class CSetListView;

// The registered formats of the drags, one per dragged kind.
extern wxDataFormat g_cfGroup;
extern wxDataFormat g_cfRoom;
extern wxDataFormat g_cfProgram;
// Registers the formats by name (at start-up, before any list exists).
void RegisterListDragFormats();

enum class DragKind { Group, Room, Program };

// What a drop check knows. programType: the program concerned (the
// document's current program on a room or group list, the row's program on
// a program list), -1 when it does not exist. deviceType: of the row's
// device or group on a room or group list, of the document's current device
// or group on a program list; -1 when there is none. allRow: the target
// row (group list) or the dragged group (program list) stands for every room.
struct DropCheck {
    SetListKind list;
    DragKind dragged;
    bool dragSource;
    bool deviceTypes;
    int programType = -1;
    int deviceType = -1;
    bool allRow = false;
};
bool IsDropAllowed(const DropCheck& check);

// The format a list of the kind offers when a drag starts from it, and
// the kind a format names (false for a foreign format).
const wxDataFormat& DragFormatOf(SetListKind list);
bool DragKindOf(const wxDataFormat& format, DragKind* kind);

// The drag, drop and right-click handling of one list.
class CListDragDrop {
public:
    CListDragDrop(CSetListView& list, ISetListDocument& doc, SetListKind kind);
    ~CListDragDrop();

    // The framework's drop-target steps, pt in the rows' window.
    wxDragResult OnDragEnter();
    wxDragResult OnDragOver(const wxDataFormat& format, const wxPoint& pt);
    void OnDragLeave();
    bool OnDrop(const wxDataFormat& format, const wxPoint& pt);
    // A right click at pt in the rows' window.
    void OnRightClick(const wxPoint& pt);

    int GetDropItem() const { return m_nDropItem; }
    bool IsDragInside() const { return m_bDragInside; }
    // Shows a menu; the owner's window gets its command. Tests replace it.
    using MenuPopup = std::function<void(wxWindow& owner, wxMenu& menu, const wxPoint& pt)>;
    void SetMenuPopup(MenuPopup popup) { m_popup = std::move(popup); }

private:
    void OnBeginDrag(wxListEvent& event);
    void OnRightDown(wxMouseEvent& event);
    // The row whose label (the first column) is at pt, -1 none.
    long LabelRowAt(const wxPoint& pt) const;
    bool Accepts(DragKind dragged, long row);
    void SetDropItem(long row);
    void SelectRow(long row);
    bool IsGFamily();
    wxWindow& Frame();

    CSetListView& m_list;
    ISetListDocument& m_doc;
    SetListKind m_kind;
    int m_nDropItem = -1;
    bool m_bDragInside = false;
    MenuPopup m_popup;
};
