/*
 * Manages the MDI area: which child is active, which is maximised, how far the area scrolls and
 * where the tab bar sits. One list holds the children with the active one first, a second one
 * holds them in the order they were opened. A single flag says whether the area is in maximised
 * mode, and activation passes that state from the child before to the new one. Changes of the
 * active child go through SetActive(), which sends the activation events and updates the frame's
 * bars. Tab updates are posted, so a burst of changes ends in one sync.
 */
#include "foundation/frame/mdi_client.h"

#include <wx/dcbuffer.h>
#include <wx/settings.h>
#include <wx/wx.h>

#include <algorithm>

#include "foundation/gui/resource_bitmap.h"
#include "foundation/frame/main_frame.h"
#include "foundation/frame/mdi_child.h"
#include "foundation/frame/window_tab_bar.h"

CMDIClientWnd::CMDIClientWnd(CMainFrame* frame)
    : wxScrolled<wxWindow>(frame, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                           wxHSCROLL | wxVSCROLL | wxBORDER_SUNKEN | wxCLIP_CHILDREN, "mdiclient") {
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    // Scroll positions count in steps of 10 pixels; with a rate of 0 the area would not scroll at
    // all.
    SetScrollRate(10, 10);
    ShowScrollbars(wxSHOW_SB_DEFAULT, wxSHOW_SB_DEFAULT);
    Bind(wxEVT_PAINT, &CMDIClientWnd::OnPaint, this);
    Bind(wxEVT_ERASE_BACKGROUND, &CMDIClientWnd::OnEraseBackground, this);
    Bind(wxEVT_SIZE, &CMDIClientWnd::OnSize, this);
}

CMDIClientWnd::~CMDIClientWnd() {
    // The children go while the area is still whole.
    m_bDestroying = true;
    // With the flag set, each child's RemoveChildFrame() only takes it off the lists and activates
    // no successor. Detach() waits until the children are gone, since they reach the frame through
    // this area to release their menu bars.
    m_pActive = nullptr;
    DestroyChildren();
    m_children.clear();
    m_opened.clear();
    Detach();
}

bool CMDIClientWnd::Attach(CMainFrame* frame, long tabStyle) {
    // An area attaches to one frame at a time; Detach() has to come before another Attach().
    if (m_pFrame || !frame) return false;
    m_pFrame = frame;
    m_pTabBar = new CWindowTabBar(frame, this, tabStyle);
    if (!m_pTabBar->GetHandle()) {
        m_pTabBar->Destroy();
        // Both members go back to null, so that Attach() can be tried again after a failure.
        m_pTabBar = nullptr;
        m_pFrame = nullptr;
        return false;
    }
    frame->RecalcLayout();
    m_pTabBar->SyncTabs(true);
    return true;
}

void CMDIClientWnd::Detach() {
    if (m_pTabBar) {
        m_pTabBar->Destroy();
        m_pTabBar = nullptr;
    }
    // Tab bar and frame are both cleared before the layout runs, so the area is measured without
    // the bar.
    CMainFrame* frame = m_pFrame;
    m_pFrame = nullptr;
    if (frame && !frame->IsBeingDeleted() && !m_bDestroying) frame->RecalcLayout();
}

void CMDIClientWnd::SetBackgroundBitmap(UINT id) {
    m_bmpBackground = LoadResourceBitmap(id);
    Refresh(false);
}

// Splits the rectangle between tab bar and area, moves the bar into its part and returns the rest.
// With 800 x 600 and a bottom bar 24 high, the bar lands at y 576 and the area keeps 576 rows.
wxRect CMDIClientWnd::CalcWindowRect(const wxRect& rect) {
    wxRect area = rect;
    if (m_pTabBar && !m_pTabBar->IsStripHidden()) {
        const long style = m_pTabBar->GetTabStyle();
        wxRect bar = rect;
        if (style & TCS_VERTICAL) {
            // The bar never takes more than there is, so a very small frame leaves an area of
            // width 0 and not a negative one.
            const int width = std::min(m_pTabBar->GetNeededThickness(rect.height), rect.width);
            bar.width = width;
            area.width = std::max(0, rect.width - width);
            if (style & TCS_RIGHT)
                bar.x = rect.GetRight() + 1 - width;
            else
                area.x = rect.x + width;
        } else {
            const int height = std::min(m_pTabBar->GetNeededThickness(rect.width), rect.height);
            bar.height = height;
            area.height = std::max(0, rect.height - height);
            if (style & TCS_RIGHT)  // bottom
                bar.y = rect.GetBottom() + 1 - height;
            else
                area.y = rect.y + height;
        }
        m_pTabBar->SetSize(bar);
        if (!m_pTabBar->IsShown()) m_pTabBar->Show();
    } else if (m_pTabBar && m_pTabBar->IsShown()) {
        m_pTabBar->Hide();
    }
    return area;
}

void CMDIClientWnd::AddChildFrame(CMDIChildFrame* child) {
    m_children.insert(m_children.begin(), child);
    m_opened.push_back(child);
    // The state is set before activation, so SetActive() finds it already matching and does not
    // place the child a second time.
    child->SetMaximizedState(m_bChildrenMaximized);
    child->ApplyPlacement();
    ActivateChild(child);
    UpdateScrollRange();
    PostSyncTabs();
}

void CMDIClientWnd::RemoveChildFrame(CMDIChildFrame* child) {
    auto it = std::find(m_children.begin(), m_children.end(), child);
    // A child that has already left is ignored, which makes a second call harmless.
    if (it == m_children.end()) return;
    m_children.erase(it);
    std::erase(m_opened, child);
    if (m_bDestroying) return;
    // Done at once and not left to the posted sync, because the child may be deleted before that
    // runs.
    if (m_pTabBar) m_pTabBar->RemoveTab(child, true);
    if (m_pActive == child) {
        // Cleared first, so that SetActive() sees no previous child and sends the leaving one no
        // events.
        m_pActive = nullptr;
        if (!m_children.empty())
            ActivateChild(m_children.front());
        else if (m_pFrame)
            m_pFrame->UpdateMenuBar();
    }
    UpdateScrollRange();
    Refresh(false);
    PostSyncTabs();
}

void CMDIClientWnd::ActivateChild(CMDIChildFrame* child) {
    if (!child || m_bDestroying) return;
    // SetActive() erases the child at the place where it finds it, so a child not on the list must
    // not get there.
    if (std::find(m_children.begin(), m_children.end(), child) == m_children.end()) return;
    // Also ends the recursion when setting the focus below brings OnChildFocus() and thus another
    // call.
    if (child == m_pActive) return;
    SetActive(child);
}

void CMDIClientWnd::SetActive(CMDIChildFrame* child) {
    CMDIChildFrame* previous = m_pActive;
    // Set before any event goes out, so that handlers asking IsActive() get the new answer.
    m_pActive = child;
    // Topmost first.
    m_children.erase(std::find(m_children.begin(), m_children.end(), child));
    m_children.insert(m_children.begin(), child);

    // Only the active child is maximised; the one before it goes back to its
    // own rectangle behind it.
    if (previous && previous->IsMaximized()) {
        previous->SetMaximizedState(false);
        previous->ApplyPlacement();
    }
    // Has to happen before the child is placed, since scrolling would shift it away from the
    // origin afterwards.
    if (m_bChildrenMaximized) ScrollToOrigin();
    if (m_bChildrenMaximized != child->IsMaximized()) {
        child->SetMaximizedState(m_bChildrenMaximized);
        child->ApplyPlacement();
    }
    BringToTop(child);

    if (previous) {
        wxActivateEvent off(wxEVT_ACTIVATE, false, previous->GetId());
        off.SetEventObject(previous);
        previous->GetEventHandler()->ProcessEvent(off);
        previous->Refresh(false);
    }
    wxActivateEvent on(wxEVT_ACTIVATE, true, child->GetId());
    on.SetEventObject(child);
    child->GetEventHandler()->ProcessEvent(on);
    child->Refresh(false);

    if (m_pFrame) {
        // The child tells the frame its kind: toolbar and status panes follow.
        if (child->GetToolBarId() != 0) m_pFrame->SendAppMessage(WM_FRAME_TOOLBAR, child->GetToolBarId(), 0);
        m_pFrame->UpdateMenuBar();
    }
    wxWindow* focus = wxWindow::FindFocus();
    if (!focus || !focus->IsDescendant(child)) child->SetFocus();
    UpdateScrollRange();
    PostSyncTabs();
}

void CMDIClientWnd::BringToTop(CMDIChildFrame* child) {
    // GTK draws sibling windows in the order of its child list, whatever
    // their window stacking says, so Raise() does not bring a child window
    // over its siblings: the child is put at the end of the list instead.
    const wxWindowList& list = wxWindow::GetChildren();
    if (!list.empty() && list.GetLast()->GetData() == child) return;
    if (!m_pFrame) {
        child->Raise();
        return;
    }
    const wxRect rect = child->GetRect();
    // Moving the child to the frame and back appends it to the end of this area's list. The
    // rectangle is saved before and set again after, as the position may not survive the change of
    // parent.
    child->Reparent(m_pFrame);
    child->Reparent(this);
    child->SetSize(rect);
}

void CMDIClientWnd::ActivateNext() {
    if (m_children.size() < 2) return;
    // The window behind the active one comes up and the active one goes to
    // the bottom, so that repeated steps visit every window.
    CMDIChildFrame* current = m_children.front();
    // With A, B, C, activating B gives B, A, C, and moving A to the end gives B, C, A. Without
    // that last move, the next step would return to A.
    ActivateChild(m_children[1]);
    std::erase(m_children, current);
    m_children.push_back(current);
}

void CMDIClientWnd::ScrollToOrigin() {
    // Scrolling moves the child windows: the area goes back to its origin
    // before a child is put over all of it.
    if (GetViewStart() != wxPoint(0, 0)) Scroll(0, 0);
}

void CMDIClientWnd::MaximizeChild(CMDIChildFrame* child) {
    // Set first, because SetActive() reads it to decide whether the child it brings up is
    // maximised.
    m_bChildrenMaximized = true;
    ScrollToOrigin();
    if (child != m_pActive) {
        // The branch after this one is needed because ActivateChild() does nothing for a child
        // that is already active.
        ActivateChild(child);
    } else if (!child->IsMaximized()) {
        child->SetMaximizedState(true);
        child->ApplyPlacement();
        BringToTop(child);
    }
    m_bResized = true;
    UpdateScrollRange();
    PostSyncTabs();
}

void CMDIClientWnd::RestoreChild(CMDIChildFrame* child) {
    // Cleared before the activation below, which would otherwise maximise the child again.
    m_bChildrenMaximized = false;
    for (CMDIChildFrame* c : m_children) {
        if (c->IsMaximized()) {
            c->SetMaximizedState(false);
            c->ApplyPlacement();
        }
    }
    if (child != m_pActive) ActivateChild(child);
    m_bResized = true;
    UpdateScrollRange();
    Refresh(false);
    PostSyncTabs();
}

void CMDIClientWnd::ChildPlacementChanged(CMDIChildFrame*) { UpdateScrollRange(); }

// Holds only while the view is scrolled to its origin, hence the ScrollToOrigin() calls before a
// child is maximised.
wxRect CMDIClientWnd::MaximizedRect() const { return wxRect(wxPoint(0, 0), GetClientSize()); }

void CMDIClientWnd::UpdateScrollRange() {
    if (m_bDestroying) return;
    const wxSize client = GetClientSize();
    bool anyRestored = false;
    // Starts with the part now in view, so the range never shrinks below the current scroll
    // position: scrolled by 100 with a width of 800, it stays at least 900 wide.
    wxRect all(CalcUnscrolledPosition(wxPoint(0, 0)), client);
    for (CMDIChildFrame* c : m_children) {
        if (c->IsMaximized() || !c->IsShown()) continue;
        anyRestored = true;
        wxRect r = c->GetRect();
        r.SetPosition(CalcUnscrolledPosition(r.GetPosition()));
        all.Union(r);
    }
    if (!anyRestored || m_bChildrenMaximized) {
        // A maximised child fills the visible area: nothing to scroll.
        if (GetViewStart() != wxPoint(0, 0)) Scroll(0, 0);
        SetVirtualSize(client);
        return;
    }
    // GetRight() is the last pixel inside, hence the 1: a child at x 700 and 300 wide makes the
    // area 1000 wide. Children past the left or top edge do not extend it.
    SetVirtualSize(std::max(client.x, all.GetRight() + 1), std::max(client.y, all.GetBottom() + 1));
}

void CMDIClientWnd::PostSyncTabs() {
    if (m_bSyncPosted || m_bDestroying) return;
    m_bSyncPosted = true;
    CallAfter([this] {
        // Cleared before the sync, so a request made during it posts a new one. The tab bar is
        // checked here because it can be gone by the time this runs.
        m_bSyncPosted = false;
        if (m_pTabBar) m_pTabBar->SyncTabs(true);
    });
}

void CMDIClientWnd::DrawBackground(wxDC& dc, const wxRect& rect) {
    if (!m_bmpBackground.IsOk()) {
        dc.SetBrush(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_APPWORKSPACE)));
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.DrawRectangle(rect);
        return;
    }
    // Tiles at multiples of the picture size from the area's origin, which
    // moves with the scroll position.
    const int w = m_bmpBackground.GetWidth();
    const int h = m_bmpBackground.GetHeight();
    const wxPoint origin = CalcScrolledPosition(wxPoint(0, 0));
    auto first = [](int start, int org, int size) {
        // Finds the tile edge at or before start. With 64-pixel tiles scrolled by 100, the origin
        // is -100 and start 0 gives 36, so the first tile begins at -36. The next line is needed
        // because % keeps a negative sign.
        int d = (start - org) % size;
        if (d < 0) d += size;
        return start - d;
    };
    for (int y = first(rect.y, origin.y, h); y <= rect.GetBottom(); y += h)
        for (int x = first(rect.x, origin.x, w); x <= rect.GetRight(); x += w) dc.DrawBitmap(m_bmpBackground, x, y);
}

void CMDIClientWnd::OnPaint(wxPaintEvent&) {
    wxPaintDC dc(this);
    wxRect box;
    dc.GetClippingBox(box);
    // An empty clipping box is taken to mean that no region was given, so the whole client area is
    // painted.
    if (box.IsEmpty()) box = wxRect(wxPoint(0, 0), GetClientSize());
    DrawBackground(dc, box);
}

// Left empty to suppress the default erase, which would flicker; OnPaint() fills the background
// itself.
void CMDIClientWnd::OnEraseBackground(wxEraseEvent&) {}

void CMDIClientWnd::OnSize(wxSizeEvent& event) {
    m_bResized = true;
    // Only a maximised child follows the area's size; restored ones keep their rectangles and the
    // scroll range adapts instead.
    for (CMDIChildFrame* c : m_children)
        if (c->IsMaximized()) c->ApplyPlacement();
    UpdateScrollRange();
    Refresh(false);
    PostSyncTabs();
    event.Skip();
}
