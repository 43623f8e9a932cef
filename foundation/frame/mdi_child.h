// CMDIChildFrame: a child window of the MDI area. Maximised it fills the
// area; restored it is a movable, resizable window inside the area with a
// caption of its own (title, maximise and close buttons). The child's own
// windows (a view, a splitter) are laid out in its content rectangle: by its
// sizer when it has one, else its single child window fills it.
//
// Its Create has the signature of a frame's, so that the framework's
// document child-frame template can be put over it.
#pragma once

#include <wx/bitmap.h>
#include <wx/window.h>

#include "platform/win_types.h"

class CMDIClientWnd;
struct CWindowBars;
class wxMenuBar;

class CMDIChildFrame : public wxWindow {
public:
    CMDIChildFrame() = default;
    // parent: the main frame or its MDI client.
    CMDIChildFrame(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos = wxDefaultPosition,
                   const wxSize& size = wxDefaultSize, long style = 0, const wxString& name = "mdichild");
    ~CMDIChildFrame() override;

    bool Create(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = 0, const wxString& name = "mdichild");

    void SetTitle(const wxString& title);
    wxString GetTitle() const { return m_strTitle; }
    // The title of the window's document (a document child frame's); the tab
    // shows it, or the window's title when it is empty.
    virtual wxString GetDocumentTitle() const;
    wxString GetTabTitle() const;

    // The toolbar (and indicator set) of this kind of window, as its kind
    // registered them. The child sends the id to the main frame whenever it
    // becomes active; set while the child is active, the frame switches at
    // once.
    void SetToolBarId(UINT id);
    UINT GetToolBarId() const { return m_nToolBarId; }
    // Takes on the bars of its kind: the toolbar id and the kind's own menu
    // bar where it has one.
    void SetWindowBars(const CWindowBars& bars);

    // The menu bar that the main frame shows while this child is active;
    // the child owns it. nullptr: the main frame's own menu.
    void SetMenuBar(wxMenuBar* menuBar);
    wxMenuBar* GetMenuBar() const { return m_pMenuBar; }

    void SetTabIcon(const wxBitmap& icon) { m_tabIcon = icon; }
    const wxBitmap& GetTabIcon() const { return m_tabIcon; }

    void Activate();
    void Maximize(bool maximize = true);
    void Restore() { Maximize(false); }
    bool IsMaximized() const { return m_bMaximized; }
    bool IsActive() const;
    // The rectangle of a restored child inside the area, in the area's
    // unscrolled coordinates.
    wxRect GetRestoredRect() const { return m_restoredRect; }

    // The content rectangle in this window's coordinates.
    wxRect GetContentRect() const;
    void LayoutContent();

    bool Destroy() override;
    // Showing the active child tells it again that it is active: a document
    // frame hooks its view in only after the window exists.
    bool Show(bool show = true) override;

    CMDIClientWnd* GetClientWindow() const { return m_pClient; }

    // Caption geometry, for drawing and hit tests.
    enum class Hit { None, Content, Caption, MaximizeButton, CloseButton, Border };
    Hit HitTest(const wxPoint& pt, int* edges = nullptr) const;

protected:
    // For the document child-frame template, which chains to it.
    void OnActivate(wxActivateEvent& event) { event.Skip(); }

private:
    friend class CMDIClientWnd;
    void SetMaximizedState(bool maximized);
    void ApplyPlacement();
    wxRect CaptionRect() const;
    wxRect ButtonRect(int index) const;

    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnMouse(wxMouseEvent& event);
    void OnCaptureLost(wxMouseCaptureLostEvent& event);
    void OnChildFocus(wxChildFocusEvent& event);
    void OnClose(wxCloseEvent& event);

    CMDIClientWnd* m_pClient = nullptr;
    wxString m_strTitle;
    UINT m_nToolBarId = 0;
    wxMenuBar* m_pMenuBar = nullptr;
    wxBitmap m_tabIcon;
    bool m_bMaximized = false;
    wxRect m_restoredRect;
    bool m_bDestroying = false;

    // Dragging: moving (edges 0) or resizing (edge bits 1 left, 2 top,
    // 4 right, 8 bottom).
    bool m_bDragging = false;
    int m_nDragEdges = 0;
    wxPoint m_dragStart;  // screen position
    wxRect m_dragRect;

    wxDECLARE_EVENT_TABLE();
};
