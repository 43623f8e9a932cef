/*
 * Draws and runs one child window of the MDI area, including the caption, buttons and resize
 * borders that a native frame would supply. Create() finds the area, sets up the window and hands
 * it to AddChildFrame(), which places and activates it. From then on the area decides which child
 * is active or maximised: Activate() and Maximize() only ask it, and it answers through
 * SetMaximizedState() followed by ApplyPlacement(). Painting, hit tests and content layout share
 * the same geometry functions, so a change there moves all three. On the way out the child leaves
 * the area's lists once and has the main frame release its menu bar before deleting it.
 */
#include "foundation/frame/mdi_child.h"

#include <wx/dcbuffer.h>
#include <wx/docview.h>
#include <wx/menu.h>
#include <wx/settings.h>
#include <wx/wx.h>

#include <algorithm>

#include "foundation/frame/main_frame.h"
#include "foundation/frame/mdi_client.h"
#include "foundation/frame/window_bars.h"

namespace {

// Serves both as the inset of caption and content and as the width of the zone where HitTest()
// reports a resize edge.
constexpr int kBorder = 4;
// Lower limits for resizing by mouse and for the default size; a size passed to Create() is not
// held to them.
constexpr int kMinWidth = 120;
constexpr int kMinHeight = 60;

// Separate bits, so that a corner is two edges at once: bottom right is 4 + 8 = 12.
enum Edge { kLeft = 1, kTop = 2, kRight = 4, kBottom = 8 };

// Follows the window's font: a character height of 16 gives 24, and 10 or less gives the minimum
// of 18.
int CaptionHeight(const wxWindow* w) { return std::max(18, w->GetCharHeight() + 8); }

}  // namespace

// The close handler sits in the static table, which is searched after the
// bound handlers: a document frame put over this class closes its view
// first.
wxBEGIN_EVENT_TABLE(CMDIChildFrame, wxWindow) EVT_CLOSE(CMDIChildFrame::OnClose) wxEND_EVENT_TABLE()

    CMDIChildFrame::CMDIChildFrame(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                                   const wxSize& size, long style, const wxString& name) {
    Create(parent, id, title, pos, size, style, name);
}

bool CMDIChildFrame::Create(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                            const wxSize& size, long, const wxString& name) {
    // The window's real parent is the MDI client in either case; a main frame passed as parent
    // only leads to it. Any other parent makes Create() fail before a window exists.
    CMDIClientWnd* client = dynamic_cast<CMDIClientWnd*>(parent);
    if (!client)
        if (auto* frame = dynamic_cast<CMainFrame*>(parent)) client = frame->GetClientWindow();
    if (!client) return false;
    m_pClient = client;
    m_strTitle = title;

    // A restored child starts cascaded below the ones before it.
    const wxSize area = client->GetClientSize();
    // Each child already in the area shifts the start by 24 pixels: with three there, the new one
    // starts at (72, 72). The ninth begins at the origin again, which keeps the cascade from
    // running off the area.
    const int step = 24 * static_cast<int>(client->GetChildren().size() % 8);
    wxSize initial = size;
    // Width and height are defaulted separately. An area 900 wide gives 600; an area without a
    // size yet gives the minimum.
    if (initial.x <= 0) initial.x = std::max(kMinWidth, area.x * 2 / 3);
    if (initial.y <= 0) initial.y = std::max(kMinHeight, area.y * 2 / 3);
    wxPoint at = pos == wxDefaultPosition ? wxPoint(step, step) : pos;
    m_restoredRect = wxRect(at, initial);

    if (!wxWindow::Create(client, id, at, initial, wxCLIP_CHILDREN | wxFULL_REPAINT_ON_RESIZE | wxTAB_TRAVERSAL, name))
        return false;
    SetLabel(title);
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &CMDIChildFrame::OnPaint, this);
    Bind(wxEVT_SIZE, &CMDIChildFrame::OnSize, this);
    Bind(wxEVT_LEFT_DOWN, &CMDIChildFrame::OnMouse, this);
    Bind(wxEVT_LEFT_UP, &CMDIChildFrame::OnMouse, this);
    Bind(wxEVT_LEFT_DCLICK, &CMDIChildFrame::OnMouse, this);
    Bind(wxEVT_MOTION, &CMDIChildFrame::OnMouse, this);
    Bind(wxEVT_MOUSE_CAPTURE_LOST, &CMDIChildFrame::OnCaptureLost, this);
    Bind(wxEVT_CHILD_FOCUS, &CMDIChildFrame::OnChildFocus, this);
    // Comes last because it places and activates the child at once, so the window and its handlers
    // must be ready. If no toolbar id is set by now, the frame gets none from this activation;
    // SetToolBarId() sends it later.
    client->AddChildFrame(this);
    return true;
}

CMDIChildFrame::~CMDIChildFrame() {
    // Reached with the flag unset when the object is deleted without passing through Destroy(), as
    // when the parent deletes its children. The flag keeps the child from being removed twice.
    if (!m_bDestroying && m_pClient) {
        m_bDestroying = true;
        m_pClient->RemoveChildFrame(this);
    }
    if (m_pMenuBar) {
        // The frame may be showing this bar, so it has to let go of it before the memory is freed.
        CMainFrame* frame = m_pClient ? m_pClient->GetFrame() : nullptr;
        if (frame) frame->ReleaseMenuBar(m_pMenuBar);
        delete m_pMenuBar;
    }
}

bool CMDIChildFrame::Destroy() {
    // The area lets the next child come up before this one goes.
    if (!m_bDestroying && m_pClient) {
        m_bDestroying = true;
        Hide();
        m_pClient->RemoveChildFrame(this);
    }
    // This deletes the object at once, as the child is not a top-level window. No member may be
    // used after it.
    return wxWindow::Destroy();
}

bool CMDIChildFrame::Show(bool show) {
    const bool changed = wxWindow::Show(show);
    // The event goes out whenever Show(true) meets the active child, even if it was already
    // visible, so activation handlers must bear being called twice in a row.
    if (show && IsActive()) {
        wxActivateEvent on(wxEVT_ACTIVATE, true, GetId());
        on.SetEventObject(this);
        GetEventHandler()->ProcessEvent(on);
    }
    return changed;
}

void CMDIChildFrame::OnClose(wxCloseEvent& event) {
    // A document frame closes its view first; a plain child just goes.
    event.Skip(false);
    Destroy();
}

void CMDIChildFrame::SetTitle(const wxString& title) {
    // An unchanged title costs neither a repaint nor a tab update.
    if (title == m_strTitle) return;
    m_strTitle = title;
    SetLabel(title);
    Refresh(false);
    if (m_pClient) m_pClient->PostSyncTabs();
}

wxString CMDIChildFrame::GetDocumentTitle() const {
    // A cast sideways: the document template's class derives from both this class and
    // wxDocChildFrameAnyBase, which only the run-time type can tell. A plain child yields null and
    // so an empty title.
    if (const auto* docFrame = dynamic_cast<const wxDocChildFrameAnyBase*>(this))
        if (const wxDocument* doc = docFrame->GetDocument()) return doc->GetUserReadableName();
    return wxString();
}

wxString CMDIChildFrame::GetTabTitle() const {
    const wxString doc = GetDocumentTitle();
    return doc.empty() ? m_strTitle : doc;
}

void CMDIChildFrame::SetToolBarId(UINT id) {
    m_nToolBarId = id;
    CMainFrame* frame = m_pClient ? m_pClient->GetFrame() : nullptr;
    // An inactive child just keeps the id, and CMDIClientWnd::SetActive sends it on activation. An
    // id of 0 is not sent, so the frame is not told to switch.
    if (frame && IsActive() && id != 0) frame->SendAppMessage(WM_FRAME_TOOLBAR, id, 0);
}

void CMDIChildFrame::SetWindowBars(const CWindowBars& bars) {
    // The builder runs once per window, as each child owns its bar. Without a builder, the menu
    // bar already set stays.
    if (bars.buildMenuBar) SetMenuBar(bars.buildMenuBar());
    SetToolBarId(bars.toolBarId);
}

void CMDIChildFrame::SetMenuBar(wxMenuBar* menuBar) {
    // Without this check, setting the same bar again would delete the bar being kept.
    if (menuBar == m_pMenuBar) return;
    CMainFrame* frame = m_pClient ? m_pClient->GetFrame() : nullptr;
    wxMenuBar* old = m_pMenuBar;
    // The new bar is stored first, so anyone asking during the release gets the new one. The old
    // bar is deleted only after the frame has released it.
    m_pMenuBar = menuBar;
    if (frame && old) frame->ReleaseMenuBar(old);
    delete old;
    if (frame && IsActive()) frame->UpdateMenuBar();
}

void CMDIChildFrame::Activate() {
    if (m_pClient) m_pClient->ActivateChild(this);
}

bool CMDIChildFrame::IsActive() const { return m_pClient && m_pClient->GetActiveChild() == this; }

void CMDIChildFrame::Maximize(bool maximize) {
    if (!m_pClient) return;
    if (maximize)
        m_pClient->MaximizeChild(this);
    else
        m_pClient->RestoreChild(this);
}

// Changes the flag alone; the caller must follow with ApplyPlacement() to move the window and its
// content.
void CMDIChildFrame::SetMaximizedState(bool maximized) { m_bMaximized = maximized; }

void CMDIChildFrame::ApplyPlacement() {
    if (!m_pClient) return;
    if (m_bMaximized) {
        SetSize(m_pClient->MaximizedRect());
    } else {
        // The restored rectangle is kept in the area's unscrolled coordinates.
        SetSize(wxRect(m_pClient->CalcScrolledPosition(m_restoredRect.GetPosition()), m_restoredRect.GetSize()));
    }
    // Called even though OnSize() does the same: a size that stays equal brings no size event, yet
    // the content rectangle still changes with the maximised flag.
    LayoutContent();
    Refresh(false);
}

wxRect CMDIChildFrame::CaptionRect() const {
    const wxSize size = GetClientSize();
    return wxRect(kBorder, kBorder, std::max(0, size.x - 2 * kBorder), CaptionHeight(this));
}

wxRect CMDIChildFrame::ButtonRect(int index) const {
    // 0 close, 1 maximise, from the right end of the caption.
    const wxRect caption = CaptionRect();
    // With a caption 24 high, starting at x 4 and 292 wide, the side is 20: the close button
    // starts at x 273 and the maximise button at 251, two pixels apart.
    const int side = caption.height - 4;
    return wxRect(caption.GetRight() - 2 - (index + 1) * (side + 2) + 2, caption.y + 2, side, side);
}

wxRect CMDIChildFrame::GetContentRect() const {
    const wxSize size = GetClientSize();
    if (m_bMaximized) return wxRect(wxPoint(0, 0), size);
    // The content starts right under the caption: a 300 x 200 window with a 24-pixel caption
    // leaves 292 x 168 at (4, 28).
    const int top = kBorder + CaptionHeight(this);
    return wxRect(kBorder, top, std::max(0, size.x - 2 * kBorder), std::max(0, size.y - top - kBorder));
}

void CMDIChildFrame::LayoutContent() {
    const wxRect content = GetContentRect();
    if (wxSizer* sizer = GetSizer()) {
        sizer->SetDimension(content.GetPosition(), content.GetSize());
        return;
    }
    wxWindow* only = nullptr;
    int count = 0;
    for (wxWindow* c : wxWindow::GetChildren()) {
        // Dialogs owned by this window are children too, but must not be stretched into the
        // content or counted.
        if (c->IsTopLevel()) continue;
        only = c;
        ++count;
    }
    // With no child window or several and no sizer, there is no telling who should fill the space,
    // so nothing is moved.
    if (count == 1) only->SetSize(content);
}

CMDIChildFrame::Hit CMDIChildFrame::HitTest(const wxPoint& pt, int* edges) const {
    if (edges) *edges = 0;
    const wxSize size = GetClientSize();
    if (pt.x < 0 || pt.y < 0 || pt.x >= size.x || pt.y >= size.y) return Hit::None;
    if (m_bMaximized) return Hit::Content;
    // The buttons lie inside the caption, so they must be tested before it.
    if (ButtonRect(0).Contains(pt)) return Hit::CloseButton;
    if (ButtonRect(1).Contains(pt)) return Hit::MaximizeButton;
    int e = 0;
    if (pt.x < kBorder) e |= kLeft;
    if (pt.x >= size.x - kBorder) e |= kRight;
    if (pt.y < kBorder) e |= kTop;
    if (pt.y >= size.y - kBorder) e |= kBottom;
    if (e) {
        if (edges) *edges = e;
        return Hit::Border;
    }
    if (CaptionRect().Contains(pt)) return Hit::Caption;
    return Hit::Content;
}

void CMDIChildFrame::OnPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    const wxSize size = GetClientSize();
    dc.SetBrush(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE)));
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.DrawRectangle(wxPoint(0, 0), size);
    if (m_bMaximized) return;

    const bool active = IsActive();
    // A raised frame edge around the window.
    dc.SetPen(wxPen(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNHIGHLIGHT)));
    dc.DrawLine(0, 0, size.x - 1, 0);
    dc.DrawLine(0, 0, 0, size.y - 1);
    dc.SetPen(wxPen(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW)));
    dc.DrawLine(size.x - 1, 0, size.x - 1, size.y);
    dc.DrawLine(0, size.y - 1, size.x, size.y - 1);

    const wxRect caption = CaptionRect();
    const wxColour from = active ? wxColour(0x20, 0x48, 0x90) : wxColour(0x80, 0x80, 0x80);
    const wxColour to = active ? wxColour(0x60, 0x98, 0xd8) : wxColour(0xc0, 0xc0, 0xc0);
    dc.GradientFillLinear(caption, from, to, wxEAST);

    wxFont font = GetFont();
    font.MakeBold();
    dc.SetFont(font);
    dc.SetTextForeground(*wxWHITE);
    // Room for both buttons: a 24-pixel caption reserves 48, so a long title is cut off just short
    // of the maximise button.
    const int buttons = 2 * (caption.height - 2) + 4;
    dc.SetClippingRegion(caption.x, caption.y, std::max(0, caption.width - buttons), caption.height);
    dc.DrawText(m_strTitle, caption.x + 4, caption.y + (caption.height - dc.GetCharHeight()) / 2);
    // The buttons lie outside the title's clipping region and would not show if it stayed.
    dc.DestroyClippingRegion();

    for (int i = 0; i < 2; ++i) {
        const wxRect b = ButtonRect(i);
        dc.SetBrush(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE)));
        dc.SetPen(wxPen(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW)));
        dc.DrawRectangle(b);
        dc.SetPen(wxPen(*wxBLACK, 1));
        wxRect g = b;
        g.Deflate(4);
        if (i == 0) {
            // DrawLine leaves out its end point, so the end is moved one pixel further along the
            // diagonal.
            dc.DrawLine(g.GetTopLeft(), g.GetBottomRight() + wxPoint(1, 1));
            dc.DrawLine(g.GetTopRight() + wxPoint(0, 0), g.GetBottomLeft() + wxPoint(-1, 1));
        } else {
            dc.SetBrush(*wxTRANSPARENT_BRUSH);
            dc.DrawRectangle(g);
            dc.DrawLine(g.x, g.y + 1, g.GetRight(), g.y + 1);
        }
    }
}

void CMDIChildFrame::OnSize(wxSizeEvent& event) {
    LayoutContent();
    Refresh(false);
    event.Skip();
}

void CMDIChildFrame::OnMouse(wxMouseEvent& event) {
    const wxPoint pt = event.GetPosition();
    if (event.LeftDown()) {
        Activate();
        int edges = 0;
        const Hit hit = HitTest(pt, &edges);
        if (hit == Hit::Caption || hit == Hit::Border) {
            m_bDragging = true;
            m_nDragEdges = hit == Hit::Border ? edges : 0;
            // Kept in screen coordinates, because the window moves under the pointer and client
            // positions would shift with it. Each step is worked out from the starting rectangle,
            // so clamped or rounded steps do not add up.
            m_dragStart = ClientToScreen(pt);
            m_dragRect = GetRect();
            CaptureMouse();
        }
        return;
    }
    if (event.LeftDClick()) {
        if (HitTest(pt) == Hit::Caption) Maximize(!m_bMaximized);
        return;
    }
    if (event.LeftUp()) {
        if (m_bDragging) {
            // Ending a drag returns before the button tests, so letting go over a button after a
            // move does not press it.
            m_bDragging = false;
            if (HasCapture()) ReleaseMouse();
            return;
        }
        const Hit hit = HitTest(pt);
        if (hit == Hit::CloseButton)
            Close();
        else if (hit == Hit::MaximizeButton)
            Maximize(true);
        // Close() can have deleted this object by now, so nothing below may run.
        return;
    }
    if (event.Dragging() && m_bDragging) {
        const wxPoint delta = ClientToScreen(pt) - m_dragStart;
        wxRect r = m_dragRect;
        if (m_nDragEdges == 0) {
            r.Offset(delta);
        } else {
            if (m_nDragEdges & kLeft) {
                // Limits the step so the right edge stays put: at width 200 and a drag of 100, dx
                // becomes 80, the width 120. Clamping only the width would push the whole window
                // along.
                const int dx = std::min(delta.x, r.width - kMinWidth);
                r.x += dx;
                r.width -= dx;
            }
            if (m_nDragEdges & kRight) r.width = std::max(kMinWidth, r.width + delta.x);
            if (m_nDragEdges & kTop) {
                const int dy = std::min(delta.y, r.height - kMinHeight);
                r.y += dy;
                r.height -= dy;
            }
            if (m_nDragEdges & kBottom) r.height = std::max(kMinHeight, r.height + delta.y);
        }
        SetSize(r);
        // SetSize() takes scrolled coordinates, but the restored rectangle is kept unscrolled;
        // ApplyPlacement() converts it back.
        if (m_pClient) r.SetPosition(m_pClient->CalcUnscrolledPosition(r.GetPosition()));
        m_restoredRect = r;
        if (m_pClient) m_pClient->ChildPlacementChanged(this);
        return;
    }
    if (event.Moving()) {
        int edges = 0;
        HitTest(pt, &edges);
        const bool horizontal = edges & (kLeft | kRight), vertical = edges & (kTop | kBottom);
        // Top left and bottom right share one diagonal cursor; the other two corners fall through
        // to the opposite one.
        if ((edges & (kLeft | kTop)) == (kLeft | kTop) || (edges & (kRight | kBottom)) == (kRight | kBottom))
            SetCursor(wxCursor(wxCURSOR_SIZENWSE));
        else if (horizontal && vertical)
            SetCursor(wxCursor(wxCURSOR_SIZENESW));
        else if (horizontal)
            SetCursor(wxCursor(wxCURSOR_SIZEWE));
        else if (vertical)
            SetCursor(wxCursor(wxCURSOR_SIZENS));
        else
            SetCursor(wxNullCursor);
    }
    event.Skip();
}

// The last rectangle applied stands. wxWidgets requires a window that captures the mouse to handle
// this event.
void CMDIChildFrame::OnCaptureLost(wxMouseCaptureLostEvent&) { m_bDragging = false; }

void CMDIChildFrame::OnChildFocus(wxChildFocusEvent& event) {
    // Clicks inside a view go to the view and not to OnMouse(), so the focus change is what
    // activates the child then.
    Activate();
    event.Skip();
}
