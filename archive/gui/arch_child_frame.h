// CArchChildFrm: the frame of an archive window. The series list stands on
// the left; the right is split into graph pane 1 above graph pane 2. The
// proportions of the panes (frame width / list width, frame height / first
// graph height) are kept in the settings: taken from the layout the user
// left at every later maximised resize and at closing, and applied to the
// new size. Either graph can be hidden and given back its height.
#pragma once

#include <wx/docview.h>

#include "foundation/frame/main_frame.h"
#include "foundation/frame/mdi_child.h"
#include "platform/win_types.h"

class CArchDocAdapter;
class CArchSelectView;
class CArchView;
class IArchPane;
class wxSplitterWindow;
struct CPosition;

using CArchDocChildFrame = wxDocChildFrameAny<CMDIChildFrame, CMainFrame>;

class CArchChildFrm : public CArchDocChildFrame {
public:
    CArchChildFrm(CArchDocAdapter* doc, wxView* view, CMainFrame* parent, const wxString& title);

    // Creates the splitters and the three panes; false when one failed.
    bool CreateClient();
    // A view hint to every pane but the sender.
    void UpdatePanes(DWORD hint, const IArchPane* sender, const CPosition* position);

    CArchSelectView* GetSeriesList() const { return m_pList; }
    CArchView* GetGraph(int index) const { return index == 0 ? m_pGraph1 : m_pGraph2; }
    // The graph pane the graph commands work on: the focused one, the first
    // before any pane had the focus, none while the list has it.
    CArchView* GetCommandGraph() const;
    int GetListWidth() const;
    int GetGraph1Height() const;
    int GetGraph2Height() const;

    bool Destroy() override;

private:
    void OnFrameSize(wxSizeEvent& event);
    void TakeProportions() const;
    void SetGraph1Height(int height);
    void OnHideGraph1();
    void OnHideGraph2();

    CArchDocAdapter* m_pDoc;
    wxSplitterWindow* m_wndSplitter = nullptr;
    wxSplitterWindow* m_wndSplitter2 = nullptr;
    CArchSelectView* m_pList = nullptr;
    CArchView* m_pGraph1 = nullptr;
    CArchView* m_pGraph2 = nullptr;
    bool m_bPanesCreated = false;
    bool m_bSized = false;
    int m_nLastCx = 0;
    int m_nLastCy = 0;
    int m_nRememberedHeight = 0;
};
