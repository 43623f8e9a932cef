/*
 * Draws a strip of tabs, one for a shown child window, and turns clicks, hovering and drags on it
 * into activating that child. SyncTabs compares the tabs with the client's children and asks the
 * frame for a new layout if anything changed. m_tabs and m_rects run in parallel: whatever changes
 * a tab's number, title or room must call LayoutTabs before the next paint or mouse event, since
 * HitTest takes an index from one and callers use it in the other. Activation goes through
 * OnTabSelected; SetSelection moves the mark alone.
 */
#include "foundation/frame/window_tab_bar.h"

#include <wx/dataobj.h>
#include <wx/dcbuffer.h>
#include <wx/menu.h>
#include <wx/settings.h>
#include <wx/wx.h>

#include <algorithm>
#include <memory>

#include "foundation/frame/frame_ids.h"
#include "foundation/frame/main_frame.h"
#include "foundation/frame/mdi_child.h"
#include "foundation/frame/mdi_client.h"

namespace {

constexpr int kIconSize = 16;

// GetMetric gives -1 where the platform has no such value, so 2 pixels stand in for that and for
// 0.
int EdgeWidth(const wxWindow* w) {
    const int edge = wxSystemSettings::GetMetric(wxSYS_EDGE_X, w);
    return edge > 0 ? edge : 2;
}

// Every kind of data the program drags: the lists' own formats, text and
// files. The drop itself is never taken.
wxDataObject* MakeDragFormats() {
    // The composite owns the objects added to it and the drop target owns the composite, so
    // nothing is deleted by hand. The flag on the text object marks it as the preferred format.
    auto* all = new wxDataObjectComposite;
    all->Add(new wxCustomDataObject(wxDataFormat("KAVREL_GROUP")));
    all->Add(new wxCustomDataObject(wxDataFormat("KAVREL_ROOM")));
    all->Add(new wxCustomDataObject(wxDataFormat("KAVREL_PROGRAMM")));
    all->Add(new wxTextDataObject, true);
    all->Add(new wxFileDataObject);
    return all;
}

}  // namespace

// --- drop target -------------------------------------------------------------

CWindowTabDropTarget::CWindowTabDropTarget(CWindowTabBar* bar) : wxDropTarget(MakeDragFormats()), m_pBar(bar) {}

wxDragResult CWindowTabDropTarget::OnEnter(wxCoord x, wxCoord y, wxDragResult def) { return OnDragOver(x, y, def); }

// Switches to the window under the pointer and still answers wxDragNone, so the drag goes on and
// can be dropped inside the window that has come forward.
wxDragResult CWindowTabDropTarget::OnDragOver(wxCoord x, wxCoord y, wxDragResult) {
    m_pBar->OnDragOverPoint(wxPoint(x, y));
    return wxDragNone;
}

bool CWindowTabDropTarget::OnDrop(wxCoord, wxCoord) { return false; }

wxDragResult CWindowTabDropTarget::OnData(wxCoord, wxCoord, wxDragResult) { return wxDragNone; }

// --- the strip -------------------------------------------------------------

CWindowTabBar::CWindowTabBar(CMainFrame* frame, CMDIClientWnd* client, long tabStyle)
    : wxWindow(frame, IDC_WINDOW_TABBAR, wxDefaultPosition, wxSize(0, 0), wxFULL_REPAINT_ON_RESIZE | wxWANTS_CHARS,
               "windowtabbar"),
      m_pFrame(frame),
      m_pClient(client),
      m_nStyle(tabStyle) {
    // wxAutoBufferedPaintDC in OnPaint requires this style; the background is then left entirely
    // to OnPaint.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    SetDropTarget(new CWindowTabDropTarget(this));
    Bind(wxEVT_PAINT, &CWindowTabBar::OnPaint, this);
    Bind(wxEVT_SIZE, &CWindowTabBar::OnSize, this);
    Bind(wxEVT_LEFT_DOWN, &CWindowTabBar::OnLeftDown, this);
    Bind(wxEVT_LEFT_DCLICK, &CWindowTabBar::OnLeftDClick, this);
    Bind(wxEVT_RIGHT_UP, &CWindowTabBar::OnRightUp, this);
    Bind(wxEVT_MOTION, &CWindowTabBar::OnMotion, this);
    Bind(wxEVT_LEAVE_WINDOW, &CWindowTabBar::OnLeave, this);
}

CWindowTabBar::~CWindowTabBar() = default;

int CWindowTabBar::FindTab(const CMDIChildFrame* child) const {
    for (size_t i = 0; i < m_tabs.size(); ++i)
        if (m_tabs[i].pChild == child) return static_cast<int>(i);
    return -1;
}

// Returns true only if a tab was really added. A child that is not shown gets none yet; SyncTabs
// with bAddNew picks it up once it is visible. Pass bRecalc as false when the caller does the
// layout itself.
bool CWindowTabBar::AddTab(CMDIChildFrame* child, bool bRecalc) {
    if (!child || !child->IsShown() || FindTab(child) >= 0) return false;
    // Title and icon are taken as they are now. SyncTabs later follows the title, not the icon.
    TabEntry entry{child->GetTabTitle(), child->GetClassInfo()->GetClassName(), child, 1, child->GetTabIcon()};
    m_tabs.push_back(entry);
    LayoutTabs();
    if (m_tabs.size() == 1) Refresh();
    if (bRecalc) m_pFrame->RecalcLayout();
    return true;
}

// SyncTabs visits just the children the client still lists, so a child that is going away has to
// be taken out through here before its pointer goes stale.
void CWindowTabBar::RemoveTab(CMDIChildFrame* child, bool bRecalc) {
    const int index = FindTab(child);
    if (index < 0) return;
    m_tabs.erase(m_tabs.begin() + index);
    // Keeps the mark on the same child after the shift. With the third of three tabs selected,
    // index 2, removing the first gives 1; removing the selected tab itself leaves -1 until
    // SetSelection is called.
    if (m_nSelected == index)
        m_nSelected = -1;
    else if (m_nSelected > index)
        --m_nSelected;
    if (m_nHot >= static_cast<int>(m_tabs.size())) m_nHot = -1;
    LayoutTabs();
    Refresh();
    if (bRecalc) m_pFrame->RecalcLayout();
}

// Gathers all differences first and lays out the frame once at the end, which is why the inner
// calls pass false for bRecalc. With bAddNew false, children without a tab stay without one, while
// existing tabs are still updated or removed.
void CWindowTabBar::SyncTabs(bool bAddNew) {
    if (!m_pClient || !m_pClient->IsAttached()) return;
    bool changed = m_pClient->WasResized();
    CMDIChildFrame* active = m_pClient->GetActiveChild();
    // Without an active child the tabs are left as they are; just the hidden state below is still
    // brought up to date.
    if (active) {
        int activeIndex = -1;
        const std::vector<CMDIChildFrame*> children = m_pClient->GetChildrenInOpeningOrder();
        for (CMDIChildFrame* child : children) {
            const wxString title = child->GetTabTitle();
            int index = FindTab(child);
            if (index < 0) {
                if (bAddNew && AddTab(child, false)) changed = true;
            } else if (!child->IsShown()) {
                RemoveTab(child, false);
                changed = true;
            } else if (m_tabs[index].strTitle != title) {
                m_tabs[index].strTitle = title;
                // A new title changes the tab's length and with it the place of the tabs after it.
                LayoutTabs();
                Refresh();
                changed = true;
            }
            // Searched again because adding or removing a tab above has made index out of date.
            if (child == active) activeIndex = FindTab(child);
        }
        if (activeIndex >= 0 && activeIndex != m_nSelected) {
            SetSelection(activeIndex);
            changed = true;
        }
    }
    // m_bHidden follows whether there are any tabs; the frame is laid out again when it flips, so
    // that the strip can go or come back.
    if (m_tabs.empty() && !m_bHidden) {
        m_bHidden = true;
        changed = true;
    } else if (!m_tabs.empty() && m_bHidden) {
        m_bHidden = false;
        changed = true;
    }
    if (changed) m_pFrame->RecalcLayout();
    // Comes after RecalcLayout, so a resize noted during that call is cleared as well.
    m_pClient->ClearResized();
}

// Accepts -1 for no selection and ignores other indexes out of range. It does not activate the
// child, so SyncTabs can call it for a child that is already active.
void CWindowTabBar::SetSelection(int index) {
    if (index < -1 || index >= GetTabCount()) return;
    m_nSelected = index;
    Refresh();
}

// --- geometry ----------------------------------------------------------------

int CWindowTabBar::ItemThickness() const { return GetCharHeight() + 10; }

// The 16 are the 8 pixels OnPaint leaves before the content and as many after it. A title 100
// pixels wide gives 116, or 136 with an icon and its gap of 4.
int CWindowTabBar::ItemLength(int index) const {
    const TabEntry& tab = m_tabs[index];
    int length = GetTextExtent(tab.strTitle).x + 16;
    if (tab.icon.IsOk()) length += kIconSize + 4;
    return length;
}

// Tells how thick the strip must be for a given side length, before it has that size. The wrapping
// must match LayoutTabs or the rows will not fit. With an edge of 2, a side of 300 leaves 296: of
// three tabs 116 long, two take 232 and the third would reach 348, so it starts a second row. At
// 26 per row that makes 52 + 10 = 62.
int CWindowTabBar::GetNeededThickness(int sideLength) {
    const int edge = EdgeWidth(this);
    const int room = std::max(1, sideLength - 2 * edge);
    int rows = 1, used = 0;
    for (int i = 0; i < GetTabCount(); ++i) {
        const int length = ItemLength(i);
        // The test for used > 0 keeps a tab longer than the whole room on its row and avoids an
        // empty row before it.
        if (used > 0 && used + length > room && (m_nStyle & TCS_MULTILINE)) {
            ++rows;
            used = 0;
        }
        used += length;
    }
    return ItemThickness() * rows + 5 * edge;
}

void CWindowTabBar::LayoutTabs() {
    m_rects.assign(m_tabs.size(), wxRect());
    const wxSize size = GetClientSize();
    const int edge = EdgeWidth(this);
    const bool vertical = (m_nStyle & TCS_VERTICAL) != 0;
    // At least 1, because the strip is created with size 0 and the subtraction would go negative.
    const int room = std::max(1, (vertical ? size.y : size.x) - 2 * edge);
    const int thickness = ItemThickness();
    int row = 0, used = 0;
    for (int i = 0; i < GetTabCount(); ++i) {
        const int length = ItemLength(i);
        if (used > 0 && used + length > room && (m_nStyle & TCS_MULTILINE)) {
            ++row;
            used = 0;
        }
        // On a vertical strip the tabs follow each other downwards and a further row becomes a
        // column to the right, so length and thickness change places. With an edge of 2 and a
        // thickness of 26, the second column starts at x = 29.
        if (vertical)
            m_rects[i] = wxRect(edge + 1 + row * thickness, edge + used, thickness, length);
        else
            m_rects[i] = wxRect(edge + used, edge + 1 + row * thickness, length, thickness);
        used += length;
    }
    m_nRows = row + 1;
}

// An index out of range gives an empty rectangle.
wxRect CWindowTabBar::GetTabRect(int index) const {
    if (index < 0 || index >= static_cast<int>(m_rects.size())) return wxRect();
    return m_rects[index];
}

// Gives -1 for a point off the tabs.
int CWindowTabBar::HitTest(const wxPoint& pt) const {
    for (size_t i = 0; i < m_rects.size(); ++i)
        if (m_rects[i].Contains(pt)) return static_cast<int>(i);
    return -1;
}

// --- drawing ---------------------------------------------------------------

void CWindowTabBar::OnPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    const wxSize size = GetClientSize();
    const wxColour face = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
    const wxColour shadow = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW);
    const wxColour light = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNHIGHLIGHT);
    dc.SetBrush(wxBrush(face));
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.DrawRectangle(wxPoint(0, 0), size);

    // The sunken edge around the strip.
    dc.SetPen(wxPen(shadow));
    dc.DrawLine(0, 0, size.x, 0);
    dc.DrawLine(0, 0, 0, size.y);
    dc.SetPen(wxPen(light));
    dc.DrawLine(0, size.y - 1, size.x, size.y - 1);
    dc.DrawLine(size.x - 1, 0, size.x - 1, size.y);

    const bool vertical = (m_nStyle & TCS_VERTICAL) != 0;
    dc.SetFont(GetFont());
    const int textHeight = dc.GetCharHeight();
    for (int i = 0; i < GetTabCount(); ++i) {
        const wxRect r = m_rects[i];
        const bool selected = i == m_nSelected;
        // m_nHot is tracked under every style because the tooltip needs it, but the highlight
        // shows only with TCS_HOTTRACK.
        const bool hot = i == m_nHot && (m_nStyle & TCS_HOTTRACK);
        wxColour fill = face;
        // Selection wins over hovering, here and in the text colour below.
        if (selected)
            fill = wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW);
        else if (hot)
            fill = face.ChangeLightness(115);
        dc.SetBrush(wxBrush(fill));
        dc.SetPen(wxPen(shadow));
        dc.DrawRoundedRectangle(r, 3);
        if (selected) {
            dc.SetPen(wxPen(wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT), 2));
            // The mark lies at the left side of a vertical tab and at the bottom of a horizontal
            // one, 3 pixels short of the rounded corners.
            if (vertical)
                dc.DrawLine(r.x + 1, r.y + 3, r.x + 1, r.GetBottom() - 3);
            else
                dc.DrawLine(r.x + 3, r.GetBottom() - 1, r.GetRight() - 3, r.GetBottom() - 1);
        }
        dc.SetTextForeground(hot && !selected ? wxSystemSettings::GetColour(wxSYS_COLOUR_HOTLIGHT)
                                              : wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT));
        const TabEntry& tab = m_tabs[i];
        // Counts along the reading direction, down a vertical tab and to the right on a horizontal
        // one; the steps must agree with ItemLength.
        int offset = 8;
        // Text turned by 270 degrees extends to the left of its starting point, so x is the right
        // side of the centred text: in a tab 26 wide with text 16 high it is 21, which leaves 5
        // free on both sides.
        if (vertical) {
            if (tab.icon.IsOk()) {
                dc.DrawBitmap(tab.icon, r.x + (r.width - kIconSize) / 2, r.y + offset, true);
                offset += kIconSize + 4;
            }
            // Read from top to bottom, as on a tab at the right side.
            dc.DrawRotatedText(tab.strTitle, r.x + (r.width + textHeight) / 2, r.y + offset, 270);
        } else {
            if (tab.icon.IsOk()) {
                dc.DrawBitmap(tab.icon, r.x + offset, r.y + (r.height - kIconSize) / 2, true);
                offset += kIconSize + 4;
            }
            dc.DrawText(tab.strTitle, r.x + offset, r.y + (r.height - textHeight) / 2);
        }
    }
}

// The room has changed, so tabs may wrap elsewhere; the rectangles are renewed before the repaint
// uses them.
void CWindowTabBar::OnSize(wxSizeEvent& event) {
    LayoutTabs();
    Refresh();
    event.Skip();
}

// --- user actions ------------------------------------------------------------

void CWindowTabBar::OnTabSelected(int index) {
    if (index < 0 || index >= GetTabCount()) return;
    SetSelection(index);
    m_tabs[index].pChild->Activate();
    m_pFrame->RecalcLayout();
}

// The first press of a double click has already gone through OnLeftDown and made the child active,
// so this switches between maximized and restored. Off the tabs the index is -1 and nothing
// happens.
void CWindowTabBar::OnTabDoubleClicked(int index) {
    if (index < 0 || index >= GetTabCount()) return;
    CMDIChildFrame* child = m_tabs[index].pChild;
    if (child == m_pClient->GetActiveChild() && child->IsMaximized())
        child->Restore();
    else
        child->Maximize();
}

void CWindowTabBar::OnLeftDown(wxMouseEvent& event) {
    const int index = HitTest(event.GetPosition());
    if (index >= 0) OnTabSelected(index);
}

void CWindowTabBar::OnLeftDClick(wxMouseEvent& event) { OnTabDoubleClicked(HitTest(event.GetPosition())); }

void CWindowTabBar::OnRightUp(wxMouseEvent& event) { ShowContextMenu(event.GetPosition()); }

void CWindowTabBar::OnMotion(wxMouseEvent& event) {
    const int index = HitTest(event.GetPosition());
    // Repaints and changes the tooltip when the pointer reaches another tab or leaves the tabs,
    // not on each small movement.
    if (index != m_nHot) {
        m_nHot = index;
        if (index >= 0)
            SetToolTip(m_tabs[index].strTitle);
        else
            UnsetToolTip();
        Refresh();
    }
    event.Skip();
}

void CWindowTabBar::OnLeave(wxMouseEvent& event) {
    if (m_nHot >= 0) {
        m_nHot = -1;
        Refresh();
    }
    event.Skip();
}

// Copies the plain commands of a File menu into a new menu, which the caller has to delete; the
// source is left unchanged. For a tab, its child must be active already, because the menu bar in
// force is the one read. With no source the menu is empty.
wxMenu* CWindowTabBar::BuildContextMenu(int index) {
    // On a tab the File menu of the menu bar in force (the window's own), off
    // the tabs the File menu of the main menu.
    wxMenu* source = nullptr;
    if (index >= 0) {
        if (wxMenuBar* bar = m_pFrame->GetMenuBar(); bar && bar->GetMenuCount() > 0) source = bar->GetMenu(0);
    } else if (wxMenuBar* main = m_pFrame->GetMainMenu(); main && main->GetMenuCount() > 0) {
        source = main->GetMenu(0);
    }
    auto* menu = new wxMenu;
    if (!source) return menu;
    bool separatorDue = false;
    for (wxMenuItem* item : source->GetMenuItems()) {
        if (item->IsSeparator()) {
            // A separator is just remembered and written before the next copied item, so none
            // stands first, last or doubled. New, Open, separator, Save, separator, Print,
            // separator, Exit becomes Save, separator, Print.
            if (menu->GetMenuItemCount() > 0) separatorDue = true;
            continue;
        }
        if (item->IsSubMenu()) continue;
        const int id = FromWxId(item->GetId());
        // Leaves out items with no positive id, New, Open, Exit and the list of recent files.
        if (id <= 0 || id == ID_FILE_NEW || id == ID_FILE_OPEN || id == ID_APP_EXIT ||
            (id >= ID_FILE_MRU_FILE1 && id <= ID_FILE_MRU_FILE16))
            continue;
        if (separatorDue) {
            menu->AppendSeparator();
            separatorDue = false;
        }
        // Uses the item's own id, not the converted one, so the copy sends the same command as the
        // original.
        menu->Append(item->GetId(), item->GetItemLabel(), item->GetHelp(), item->GetKind());
    }
    return menu;
}

void CWindowTabBar::ShowContextMenu(const wxPoint& pt) {
    const int index = HitTest(pt);
    // Comes before the menu is built, so that the menu bar in force and the target of the commands
    // belong to the tab that was clicked.
    if (index >= 0) OnTabSelected(index);
    // PopupMenu returns after the menu has closed, so the menu can be deleted at the end of this
    // function.
    std::unique_ptr<wxMenu> menu(BuildContextMenu(index));
    if (menu->GetMenuItemCount() == 0) return;
    // The commands go through the main window to the active child.
    m_pFrame->PopupMenu(menu.get(), m_pFrame->ScreenToClient(ClientToScreen(pt)));
}

void CWindowTabBar::OnDragOverPoint(const wxPoint& pt) {
    const int index = HitTest(pt);
    if (index < 0) return;
    // Drag-over calls keep coming while the pointer rests on a tab; the check avoids activating
    // the same child and laying out the frame each time.
    if (m_tabs[index].pChild != m_pClient->GetActiveChild()) OnTabSelected(index);
}
