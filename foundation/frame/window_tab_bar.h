// CWindowTabBar: the strip of tabs beside the MDI area, one tab per open
// child window. Clicking a tab activates its window, a double click
// maximises or restores it, a right click offers the File commands, and
// dragging something over a tab activates its window so that the drag can go
// on into it.
#pragma once

#include <wx/bitmap.h>
#include <wx/dnd.h>
#include <wx/window.h>

#include <vector>

#include "platform/win_types.h"

class CMainFrame;
class CMDIClientWnd;
class CMDIChildFrame;
class wxMenu;

// Tab styles.
enum : long {
    TCS_RIGHT = 0x0002,
    TCS_HOTTRACK = 0x0040,
    TCS_VERTICAL = 0x0080,
    TCS_MULTILINE = 0x0200,
};

class CWindowTabBar;

class CWindowTabDropTarget : public wxDropTarget {
public:
    explicit CWindowTabDropTarget(CWindowTabBar* bar);
    wxDragResult OnEnter(wxCoord x, wxCoord y, wxDragResult def) override;
    wxDragResult OnDragOver(wxCoord x, wxCoord y, wxDragResult def) override;
    bool OnDrop(wxCoord x, wxCoord y) override;
    wxDragResult OnData(wxCoord x, wxCoord y, wxDragResult def) override;

private:
    CWindowTabBar* m_pBar;
};

class CWindowTabBar : public wxWindow {
public:
    struct TabEntry {
        wxString strTitle;
        wxString strClassName;
        CMDIChildFrame* pChild;
        DWORD dwValue;
        wxBitmap icon;
    };

    CWindowTabBar(CMainFrame* frame, CMDIClientWnd* client, long tabStyle);
    ~CWindowTabBar() override;

    void SyncTabs(bool bAddNew);
    bool AddTab(CMDIChildFrame* child, bool bRecalc);
    void RemoveTab(CMDIChildFrame* child, bool bRecalc);
    int FindTab(const CMDIChildFrame* child) const;

    int GetTabCount() const { return static_cast<int>(m_tabs.size()); }
    const TabEntry& GetTab(int index) const { return m_tabs[index]; }
    int GetSelection() const { return m_nSelected; }
    void SetSelection(int index);
    bool IsStripHidden() const { return m_bHidden; }
    long GetTabStyle() const { return m_nStyle; }

    // The width (vertical strip) or height the strip needs for the given
    // length of its side.
    int GetNeededThickness(int sideLength);
    // Tab rectangles in this window's coordinates; -1 when no tab is there.
    wxRect GetTabRect(int index) const;
    int HitTest(const wxPoint& pt) const;

    // The user's actions, also called by tests.
    void OnTabSelected(int index);
    void OnTabDoubleClicked(int index);
    // The context menu for a right click on a tab (index >= 0) or beside the
    // tabs (-1); the caller owns it.
    wxMenu* BuildContextMenu(int index);
    void ShowContextMenu(const wxPoint& pt);
    void OnDragOverPoint(const wxPoint& pt);

private:
    void LayoutTabs();
    int ItemThickness() const;
    int ItemLength(int index) const;

    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnLeftDClick(wxMouseEvent& event);
    void OnRightUp(wxMouseEvent& event);
    void OnMotion(wxMouseEvent& event);
    void OnLeave(wxMouseEvent& event);

    CMainFrame* m_pFrame;
    CMDIClientWnd* m_pClient;
    long m_nStyle;
    std::vector<TabEntry> m_tabs;
    std::vector<wxRect> m_rects;
    int m_nRows = 1;
    int m_nSelected = -1;
    int m_nHot = -1;
    bool m_bHidden = false;
};
