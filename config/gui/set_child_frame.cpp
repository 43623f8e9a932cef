/*
 * Builds the client area of a set window from three nested splitters and four panes, and keeps its
 * proportions in the shared settings. CreateClient calls the virtual factories, which the template
 * fills with the pane classes of a family, and then joins the panes. Until that has succeeded,
 * OnFrameSize only lays out the content. Later maximised resizes first read the divisors off the
 * old layout and then place the sashes for the new size; Destroy reads them once more.
 */
#include "config/gui/set_child_frame.h"

#include <wx/splitter.h>

#include <cmath>

#include "foundation/frame/app_host.h"
#include "foundation/settings/settings.h"
#include "views/group_lists.h"
#include "views/program_lists.h"
#include "views/room_lists.h"
#include "views/kavrel_set_views.h"
#include "views/set_drawing_pane.h"

namespace {

// The small minimum holds only until the first maximised sizing, which puts the other two in its
// place.
constexpr int kCreationMinimum = 20;
constexpr int kColumnMinimum = 30;
constexpr int kGroupRowMinimum = 50;

// Three divisors: [0] for the width of the room column, [1] for the width of the group and program
// column, [2] for the height of the group row.
float* FramePanes() { return AppSettingsOrDefaults().afSetFramePane; }

// A divisor of a pane: a pane dragged to nothing gets an infinite one and
// stays hidden. Rounded, not cut: the divisors are taken from the layout
// at every resize, and cutting would take a pixel off a pane each time.
int PaneSize(int total, float divisor) { return static_cast<int>(std::lround(static_cast<float>(total) / divisor)); }

}  // namespace

CSetChildFrameBase::CSetChildFrameBase(wxDocument* doc, wxView* view, CMainFrame* parent, const wxString& title)
    : CSetDocChildFrame(doc, view, parent, wxID_ANY, title) {
    // Bound after the child frame's own handler, so it runs first: the
    // content is laid out here before the panes get their sizes.
    Bind(wxEVT_SIZE, &CSetChildFrameBase::OnFrameSize, this);
    // The flag keeps its value until another child of the frame gets the focus, so it still names
    // the drawing pane when the focus leaves the frame altogether.
    Bind(wxEVT_CHILD_FOCUS, [this](wxChildFocusEvent& event) {
        event.Skip();
        wxWindow* focus = event.GetWindow();
        m_bDrawingActive = m_pDrawing && focus && (focus == m_pDrawing || m_pDrawing->IsDescendant(focus));
    });
}

bool CSetChildFrameBase::TryBefore(wxEvent& event) {
    const wxEventType type = event.GetEventType();
    // The pane handles the event locally, without passing it up to its parents, so a command it
    // does not know cannot come back here in a loop; it goes on to the base class.
    if (m_bDrawingActive && m_pDrawing && (type == wxEVT_MENU || type == wxEVT_UPDATE_UI) &&
        m_pDrawing->ProcessWindowEventLocally(event))
        return true;
    return CSetDocChildFrame::TryBefore(event);
}

CSetDrawingPane* CSetChildFrameBase::CreateDrawingPane(wxWindow* parent, ISetListDocument& doc) {
    return new CSetDrawingPane(parent, doc);
}

// Must be called on the finished object: during the base constructor the overrides of the derived
// class would not yet be in force.
bool CSetChildFrameBase::CreateClient(ISetListDocument& doc) {
    m_wndSplitter = new wxSplitterWindow(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxSP_3DSASH | wxSP_LIVE_UPDATE);
    m_wndSplitterRest = new wxSplitterWindow(m_wndSplitter, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                             wxSP_3DSASH | wxSP_LIVE_UPDATE);
    m_wndSplitter2 = new wxSplitterWindow(m_wndSplitterRest, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                          wxSP_3DSASH | wxSP_LIVE_UPDATE);
    m_pRooms = CreateRoomList(m_wndSplitter, doc);
    m_pDrawing = CreateDrawingPane(m_wndSplitterRest, doc);
    m_pGroups = CreateGroupList(m_wndSplitter2, doc);
    m_pPrograms = CreateProgramList(m_wndSplitter2, doc);
    // The chain stops at the first failure, so nothing is split unless all four panes exist. The
    // outer splitter is split first, the inner ones after it.
    m_bSplitterCreated = m_pRooms && m_pDrawing && m_pGroups && m_pPrograms &&
                         m_wndSplitter->SplitVertically(m_pRooms, m_wndSplitterRest) &&
                         m_wndSplitterRest->SplitVertically(m_wndSplitter2, m_pDrawing) &&
                         m_wndSplitter2->SplitHorizontally(m_pGroups, m_pPrograms);
    if (m_bSplitterCreated) {
        for (wxSplitterWindow* s : {m_wndSplitter, m_wndSplitterRest, m_wndSplitter2}) {
            s->SetMinimumPaneSize(kCreationMinimum);
            // Gravity 0 gives the whole change of a resize to the right or lower pane; the left or
            // upper one keeps its size.
            s->SetSashGravity(0.0);
        }
    }
    LayoutContent();
    return m_bSplitterCreated;
}

void CSetChildFrameBase::UpdatePanes(DWORD hint, const ISetPane* sender) {
    for (ISetPane* pane : std::initializer_list<ISetPane*>{m_pRooms, m_pGroups, m_pPrograms, m_pDrawing})
        if (pane && pane != sender) pane->OnSetUpdate(hint);
}

int CSetChildFrameBase::GetColumnWidth(int column) const {
    // Any column but 0 means the inner splitter, whose width groups and programs share.
    const wxWindow* pane = column == 0 ? static_cast<wxWindow*>(m_pRooms) : m_wndSplitter2;
    return pane ? pane->GetSize().x : 0;
}

int CSetChildFrameBase::GetGroupRowHeight() const { return m_pGroups ? m_pGroups->GetSize().y : 0; }

void CSetChildFrameBase::TakeProportions() const {
    float* panes = FramePanes();
    // The panes still have the sizes laid out for the last maximised size, so that size is the
    // dividend. With 1200 wide and rooms at 300 the divisor is 4, and a new width of 1600 gives
    // them 400.
    panes[0] = static_cast<float>(m_nLastCx) / static_cast<float>(GetColumnWidth(0));
    panes[1] = static_cast<float>(m_nLastCx) / static_cast<float>(GetColumnWidth(1));
    panes[2] = static_cast<float>(m_nLastCy) / static_cast<float>(GetGroupRowHeight());
    if (Settings* settings = GetAppSettings()) settings->bConfigDirty = true;
}

void CSetChildFrameBase::OnFrameSize(wxSizeEvent& event) {
    event.Skip();
    LayoutContent();
    const wxSize size = GetContentRect().GetSize();
    // Sizes of a window that is not maximised move no sash here and leave the stored divisors
    // alone.
    if (!IsMaximized() || size.x <= 0 || size.y <= 0 || !m_bSplitterCreated) return;
    // Has to come before the sashes move, or the user's layout would be lost. It is left out the
    // first time, when the panes still have their creation sizes and would overwrite the stored
    // divisors.
    if (m_bSized) TakeProportions();
    const float* panes = FramePanes();
    m_wndSplitter->SetMinimumPaneSize(kColumnMinimum);
    m_wndSplitterRest->SetMinimumPaneSize(kColumnMinimum);
    m_wndSplitter2->SetMinimumPaneSize(kGroupRowMinimum);
    // From the outside in: moving the outer sash changes the width that the next splitter has to
    // divide.
    m_wndSplitter->SetSashPosition(PaneSize(size.x, panes[0]));
    m_wndSplitterRest->SetSashPosition(PaneSize(size.x, panes[1]));
    m_wndSplitter2->SetSashPosition(PaneSize(size.y, panes[2]));
    m_bSized = true;
    m_nLastCx = size.x;
    m_nLastCy = size.y;
}

bool CSetChildFrameBase::Destroy() {
    // The panes are told while all of them still exist, and the proportions are read before the
    // base class starts to take the window down.
    for (ISetPane* pane : std::initializer_list<ISetPane*>{m_pRooms, m_pGroups, m_pPrograms, m_pDrawing})
        if (pane) pane->OnPaneClosing();
    if (m_bSized) TakeProportions();
    return CSetDocChildFrame::Destroy();
}

template <typename TDrawing, typename TRooms, typename TGroups, typename TPrograms>
CSetDrawingPane* CSetChildFrameOf<TDrawing, TRooms, TGroups, TPrograms>::CreateDrawingPane(wxWindow* parent,
                                                                                          ISetListDocument& doc) {
    return new TDrawing(parent, doc);
}
template <typename TDrawing, typename TRooms, typename TGroups, typename TPrograms>
CSetListView* CSetChildFrameOf<TDrawing, TRooms, TGroups, TPrograms>::CreateRoomList(wxWindow* parent,
                                                                                    ISetListDocument& doc) {
    return new TRooms(parent, doc);
}
template <typename TDrawing, typename TRooms, typename TGroups, typename TPrograms>
CSetListView* CSetChildFrameOf<TDrawing, TRooms, TGroups, TPrograms>::CreateGroupList(wxWindow* parent,
                                                                                     ISetListDocument& doc) {
    return new TGroups(parent, doc);
}
template <typename TDrawing, typename TRooms, typename TGroups, typename TPrograms>
CSetListView* CSetChildFrameOf<TDrawing, TRooms, TGroups, TPrograms>::CreateProgramList(wxWindow* parent,
                                                                                       ISetListDocument& doc) {
    return new TPrograms(parent, doc);
}

// The member templates are defined only in this source, so each family needs its instantiation
// here; a new alias in the header without one would not link.
template class CSetChildFrameOf<CGKavrelSetView, CListGRoomView, CListGGroupView, CListGProgramView>;
template class CSetChildFrameOf<CKavrelSetView, CListSetView, CListGroupView, CListProgramView>;
