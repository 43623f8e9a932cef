// CMDIClientWnd: the MDI area of the main frame: the child windows, the
// tiled background picture behind them, and the window tab bar at its side.
#pragma once

#include <wx/bitmap.h>
#include <wx/scrolwin.h>

#include <vector>

#include "platform/win_types.h"

class CMainFrame;
class CMDIChildFrame;
class CWindowTabBar;

class CMDIClientWnd : public wxScrolled<wxWindow> {
public:
    explicit CMDIClientWnd(CMainFrame* frame);
    ~CMDIClientWnd() override;

    // Creates the tab bar (child IDC_WINDOW_TABBAR of the frame) with the
    // given tab styles; false when attached already or the bar cannot be
    // created.
    bool Attach(CMainFrame* frame, long tabStyle);
    void Detach();
    bool IsAttached() const { return m_pFrame != nullptr; }
    CMainFrame* GetFrame() const { return m_pFrame; }
    CWindowTabBar* GetTabBar() const { return m_pTabBar; }

    // The tiled background: a compiled-in bitmap; a missing one leaves the
    // workspace colour.
    void SetBackgroundBitmap(UINT id);
    const wxBitmap& GetBackgroundBitmap() const { return m_bmpBackground; }

    // Takes the tab bar's room out of rect (the frame's client rectangle),
    // places the bar there and returns what is left for the area.
    wxRect CalcWindowRect(const wxRect& rect);

    // The children, topmost first.
    const std::vector<CMDIChildFrame*>& GetChildren() const { return m_children; }
    // The same in the order they were opened: new tabs go at the end.
    const std::vector<CMDIChildFrame*>& GetChildrenInOpeningOrder() const { return m_opened; }
    CMDIChildFrame* GetActiveChild() const { return m_pActive; }
    void ActivateChild(CMDIChildFrame* child);
    void ActivateNext();
    void MaximizeChild(CMDIChildFrame* child);
    void RestoreChild(CMDIChildFrame* child);
    // Whether new and activated children come up maximised.
    bool AreChildrenMaximized() const { return m_bChildrenMaximized; }

    // Tab synchronisation at the next turn of the event loop.
    void PostSyncTabs();
    bool WasResized() const { return m_bResized; }
    void ClearResized() { m_bResized = false; }

    // The rectangle a maximised child takes (the visible area).
    wxRect MaximizedRect() const;
    void UpdateScrollRange();

    // Draws the tiled background into dc over rect (device coordinates of
    // this window), aligned to the area's scrolled origin.
    void DrawBackground(wxDC& dc, const wxRect& rect);

private:
    friend class CMDIChildFrame;
    void AddChildFrame(CMDIChildFrame* child);
    void RemoveChildFrame(CMDIChildFrame* child);
    void ChildPlacementChanged(CMDIChildFrame* child);
    void SetActive(CMDIChildFrame* child);
    void BringToTop(CMDIChildFrame* child);
    void ScrollToOrigin();

    void OnPaint(wxPaintEvent& event);
    void OnEraseBackground(wxEraseEvent& event);
    void OnSize(wxSizeEvent& event);

    CMainFrame* m_pFrame = nullptr;
    CWindowTabBar* m_pTabBar = nullptr;
    wxBitmap m_bmpBackground;
    bool m_bResized = false;
    bool m_bSyncPosted = false;
    bool m_bChildrenMaximized = true;
    bool m_bDestroying = false;
    std::vector<CMDIChildFrame*> m_children;
    std::vector<CMDIChildFrame*> m_opened;
    CMDIChildFrame* m_pActive = nullptr;
};
