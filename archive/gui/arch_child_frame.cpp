#include "archive/gui/arch_child_frame.h"

#include <wx/splitter.h>

#include <algorithm>
#include <cmath>

#include "archive/gui/arch_document.h"
#include "archive/gui/arch_graph_view.h"
#include "archive/gui/arch_select_view.h"
#include "foundation/frame/app_host.h"
#include "foundation/frame/frame_ids.h"
#include "foundation/settings/settings.h"

namespace {

constexpr int kListCreationWidth = 180;
constexpr int kColumnMinimum = 30;
constexpr int kGraphRowMinimum = 50;

float* FramePanes() { return AppSettingsOrDefaults().afArchFramePane; }

// The ideal size of a pane from its divisor. Rounded, not cut: the divisors are taken
// again at every resize, and cutting would take a pixel off each time.
int IdealSize(int total, float divisor) {
    const float size = static_cast<float>(total) / divisor;
    return std::isfinite(size) ? static_cast<int>(std::lround(size)) : 0;
}

// The first pane's size as a static splitter gives it: none when its ideal
// size is below the minimum; all when the rest is below the minimum.
int FirstPaneSize(int total, int ideal, int minimum, int sash) {
    const int first = ideal < minimum ? 0 : ideal;
    return total - first - sash < minimum ? total : first;
}

// A hidden pane gets the largest divisor the settings file keeps, which
// gives it an ideal size below its minimum at any window size, so that it
// stays hidden in the next window, also after a restart.
constexpr float kHiddenPaneDivisor = 1000.0f;

float Divisor(int total, int pane) {
    const float divisor = pane > 0 ? static_cast<float>(total) / static_cast<float>(pane) : kHiddenPaneDivisor;
    return std::min(divisor, kHiddenPaneDivisor);
}

}  // namespace

CArchChildFrm::CArchChildFrm(CArchDocAdapter* doc, wxView* view, CMainFrame* parent, const wxString& title)
    : CArchDocChildFrame(doc, view, parent, wxID_ANY, title), m_pDoc(doc) {
    // Bound after the child frame's own handler, so it runs first: the
    // content is laid out here before the panes get their sizes.
    Bind(wxEVT_SIZE, &CArchChildFrm::OnFrameSize, this);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { OnHideGraph1(); }, WxId(ID_WINDOW_HIDE_GRAPH1));
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { OnHideGraph2(); }, WxId(ID_WINDOW_HIDE_GRAPH2));
    Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& e) { e.Check(m_bPanesCreated && GetGraph1Height() == 0); },
         WxId(ID_WINDOW_HIDE_GRAPH1));
    Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& e) { e.Check(m_bPanesCreated && GetGraph2Height() == 0); },
         WxId(ID_WINDOW_HIDE_GRAPH2));
}

bool CArchChildFrm::CreateClient() {
    m_wndSplitter = new wxSplitterWindow(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxSP_3DSASH | wxSP_LIVE_UPDATE);
    m_wndSplitter2 = new wxSplitterWindow(m_wndSplitter, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                          wxSP_3DSASH | wxSP_LIVE_UPDATE);
    m_pList = new CArchSelectView(m_wndSplitter, *m_pDoc);
    m_pGraph1 = new CArchView(m_wndSplitter2, *m_pDoc, 0);
    m_pGraph2 = new CArchView(m_wndSplitter2, *m_pDoc, 1);
    m_bPanesCreated = m_wndSplitter->SplitVertically(m_pList, m_wndSplitter2, kListCreationWidth) &&
                      m_wndSplitter2->SplitHorizontally(m_pGraph1, m_pGraph2);
    if (m_bPanesCreated) {
        for (wxSplitterWindow* s : {m_wndSplitter, m_wndSplitter2}) {
            // The frame sets the sizes, hiding a pane below its minimum; a
            // splitter that enforced a minimum could not hide one.
            s->SetMinimumPaneSize(0);
            s->SetSashGravity(0.0);
            s->Bind(wxEVT_SPLITTER_DOUBLECLICKED, [](wxSplitterEvent& e) { e.Veto(); });
        }
    }
    LayoutContent();
    return m_bPanesCreated;
}

void CArchChildFrm::UpdatePanes(DWORD hint, const IArchPane* sender, const CPosition* position) {
    for (IArchPane* pane : std::initializer_list<IArchPane*>{m_pList, m_pGraph1, m_pGraph2})
        if (pane && pane != sender) pane->OnArchUpdate(hint, position);
}

CArchView* CArchChildFrm::GetCommandGraph() const {
    const CArchDoc& doc = m_pDoc->Core();
    if (!doc.focusSeen) return m_pGraph1;
    if (doc.focusedPane == 1) return m_pGraph1;
    if (doc.focusedPane == 2) return m_pGraph2;
    return nullptr;
}

int CArchChildFrm::GetListWidth() const { return m_pList && m_pList->IsShown() ? m_pList->GetSize().x : 0; }
int CArchChildFrm::GetGraph1Height() const { return m_pGraph1 && m_pGraph1->IsShown() ? m_pGraph1->GetSize().y : 0; }
int CArchChildFrm::GetGraph2Height() const { return m_pGraph2 && m_pGraph2->IsShown() ? m_pGraph2->GetSize().y : 0; }

void CArchChildFrm::TakeProportions() const {
    if (m_nLastCx <= 0 || m_nLastCy <= 0) return;
    float* panes = FramePanes();
    panes[0] = Divisor(m_nLastCx, GetListWidth());
    panes[1] = Divisor(m_nLastCy, GetGraph1Height());
    if (Settings* settings = GetAppSettings()) settings->bConfigDirty = true;
}

void CArchChildFrm::SetGraph1Height(int height) {
    if (!m_bPanesCreated) return;
    const int total = m_wndSplitter2->GetClientSize().y;
    m_wndSplitter2->SetSashPosition(std::clamp(height, 0, total));
    m_pGraph1->Show(height > 0);
    m_pGraph2->Show(height < total);
    m_wndSplitter2->UpdateSize();
}

void CArchChildFrm::OnFrameSize(wxSizeEvent& event) {
    event.Skip();
    LayoutContent();
    const wxSize size = GetContentRect().GetSize();
    if (!IsMaximized() || size.x <= 0 || size.y <= 0 || !m_bPanesCreated) return;
    if (m_bSized) TakeProportions();
    const float* panes = FramePanes();
    const int listWidth =
        FirstPaneSize(size.x, IdealSize(size.x, panes[0]), kColumnMinimum, m_wndSplitter->GetSashSize());
    const int graphHeight =
        FirstPaneSize(size.y, IdealSize(size.y, panes[1]), kGraphRowMinimum, m_wndSplitter2->GetSashSize());
    m_wndSplitter->SetSashPosition(listWidth);
    m_pList->Show(listWidth > 0);
    m_wndSplitter2->Show(listWidth < size.x);
    m_wndSplitter->UpdateSize();
    SetGraph1Height(graphHeight);
    m_nRememberedHeight = graphHeight;
    m_bSized = true;
    m_nLastCx = size.x;
    m_nLastCy = size.y;
}

void CArchChildFrm::OnHideGraph1() {
    const int height = GetGraph1Height();
    if (height > 0) {
        m_nRememberedHeight = height;
        SetGraph1Height(0);
    } else {
        SetGraph1Height(m_nRememberedHeight);
    }
}

void CArchChildFrm::OnHideGraph2() {
    if (GetGraph2Height() > 0) {
        m_nRememberedHeight = GetGraph1Height();
        SetGraph1Height(m_wndSplitter2->GetClientSize().y);
    } else {
        SetGraph1Height(m_nRememberedHeight);
    }
}

bool CArchChildFrm::Destroy() {
    if (m_bSized) TakeProportions();
    return CArchDocChildFrame::Destroy();
}
