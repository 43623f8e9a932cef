// The child frames of the unit sets: CGSetChildFrame (G family) and
// CSetChildFrame (older family). The client area is split into three
// columns: the room or device list, the group list above the program list,
// and the drawing pane. The proportions of the panes are three divisors of
// the settings shared by all set frames: taken from the layout the user
// left at every later maximised resize and at closing, and applied to the
// new size.
#pragma once

#include <wx/docview.h>

#include "foundation/frame/main_frame.h"
#include "foundation/frame/mdi_child.h"
#include "platform/win_types.h"

class CSetDrawingPane;
class CSetListView;
class ISetListDocument;
class ISetPane;
class wxSplitterWindow;

using CSetDocChildFrame = wxDocChildFrameAny<CMDIChildFrame, CMainFrame>;

class CSetChildFrameBase : public CSetDocChildFrame {
public:
    CSetChildFrameBase(wxDocument* doc, wxView* view, CMainFrame* parent, const wxString& title);

    // Creates the splitters and the four panes; false when one failed.
    bool CreateClient(ISetListDocument& doc);

    // The document's view hint to every pane but the sender.
    void UpdatePanes(DWORD hint, const ISetPane* sender);

    CSetListView* GetRoomList() const { return m_pRooms; }
    CSetListView* GetGroupList() const { return m_pGroups; }
    CSetListView* GetProgramList() const { return m_pPrograms; }
    CSetDrawingPane* GetDrawingPane() const { return m_pDrawing; }
    // The widths of the first two columns and the height of the group row.
    int GetColumnWidth(int column) const;
    int GetGroupRowHeight() const;

    bool Destroy() override;

protected:
    // Commands go to the drawing pane while it is the pane last focused, as
    // to the window's active view.
    bool TryBefore(wxEvent& event) override;

    virtual CSetListView* CreateRoomList(wxWindow* parent, ISetListDocument& doc) = 0;
    virtual CSetListView* CreateGroupList(wxWindow* parent, ISetListDocument& doc) = 0;
    virtual CSetListView* CreateProgramList(wxWindow* parent, ISetListDocument& doc) = 0;
    virtual CSetDrawingPane* CreateDrawingPane(wxWindow* parent, ISetListDocument& doc);

private:
    void OnFrameSize(wxSizeEvent& event);
    // The divisors of the present layout, for the last maximised size.
    void TakeProportions() const;

    // Outer splitter: the room list | the rest; the rest: the inner
    // splitter (groups over programs) | the drawing pane.
    wxSplitterWindow* m_wndSplitter = nullptr;
    wxSplitterWindow* m_wndSplitterRest = nullptr;
    wxSplitterWindow* m_wndSplitter2 = nullptr;
    CSetListView* m_pRooms = nullptr;
    CSetListView* m_pGroups = nullptr;
    CSetListView* m_pPrograms = nullptr;
    CSetDrawingPane* m_pDrawing = nullptr;

    bool m_bDrawingActive = false;
    bool m_bSplitterCreated = false;
    bool m_bSized = false;
    int m_nLastCx = 0;
    int m_nLastCy = 0;
};

// The frame of a family: its drawing pane and its three list classes.
template <typename TDrawing, typename TRooms, typename TGroups, typename TPrograms>
class CSetChildFrameOf : public CSetChildFrameBase {
public:
    using CSetChildFrameBase::CSetChildFrameBase;

protected:
    CSetDrawingPane* CreateDrawingPane(wxWindow* parent, ISetListDocument& doc) override;
    CSetListView* CreateRoomList(wxWindow* parent, ISetListDocument& doc) override;
    CSetListView* CreateGroupList(wxWindow* parent, ISetListDocument& doc) override;
    CSetListView* CreateProgramList(wxWindow* parent, ISetListDocument& doc) override;
};

class CGKavrelSetView;
class CKavrelSetView;
class CListGRoomView;
class CListGGroupView;
class CListGProgramView;
class CListSetView;
class CListGroupView;
class CListProgramView;

using CGSetChildFrame = CSetChildFrameOf<CGKavrelSetView, CListGRoomView, CListGGroupView, CListGProgramView>;
using CSetChildFrame = CSetChildFrameOf<CKavrelSetView, CListSetView, CListGroupView, CListProgramView>;
