/*
 * Joins the archive data held in m_pCore to the document and view classes of wxWidgets. Menu
 * commands arrive at the adapter, which asks the window host for files and other windows, changes
 * the core and calls UpdateAllViews(); CArchFrameView::OnUpdate() passes that on to the panes of
 * the child frame. The display settings are read from the program settings when a document is
 * created and written back after the settings dialog is confirmed.
 */
#include "archive/gui/arch_document.h"

#include <wx/print.h>

#include "archive/archive_window_values.h"
#include "archive/gui/arch_child_frame.h"
#include "archive/gui/arch_dialogs.h"
#include "archive/gui/arch_graph_view.h"
#include "archive/gui/arch_window_host.h"
#include "archive/gui/archive_window_bars.h"
#include "foundation/frame/app_host.h"
#include "foundation/frame/frame_ids.h"
#include "foundation/frame/window_doc_template.h"
#include "foundation/gui/view_hint.h"
#include "foundation/settings/settings.h"
#include "platform/program_folder.h"

// The document template creates both classes through their CLASSINFO, which needs these entries
// and a default constructor in each class.
wxIMPLEMENT_DYNAMIC_CLASS(CArchDocAdapter, wxDocument);
wxIMPLEMENT_DYNAMIC_CLASS(CArchFrameView, wxView);

namespace {

// The display settings an archive window starts with.
ArchDisplay DisplayOfSettings() {
    ArchDisplay d;
    // Without program settings the defaults of ArchDisplay stand.
    if (const Settings* s = GetAppSettings()) {
        d.timeWindow = s->nArchWindow;
        d.paneKind = {s->nArchGraph1Kind, s->nArchGraph2Kind};
        d.autoRange = s->bArchAutoRange != FALSE;
        d.thickLines = s->bArchThickLines != FALSE;
        d.syncScroll = s->bArchSyncScroll != FALSE;
        d.consumptionMode = s->nArchConsumptionMode;
        d.unitNames = s->bArchUnitNames != FALSE;
    }
    return d;
}

// Makes the display of this window the starting display of archive windows opened later. Windows
// already open keep theirs, because DisplayOfSettings() is called only when a document is
// constructed.
void StoreDisplayInSettings(const ArchDisplay& d) {
    Settings* s = GetAppSettings();
    if (!s) return;
    s->nArchWindow = d.timeWindow;
    s->nArchGraph1Kind = d.paneKind[0];
    s->nArchGraph2Kind = d.paneKind[1];
    s->bArchAutoRange = d.autoRange;
    s->bArchThickLines = d.thickLines;
    s->bArchSyncScroll = d.syncScroll;
    s->nArchConsumptionMode = d.consumptionMode;
    s->bArchUnitNames = d.unitNames;
    s->bConfigDirty = true;
}

// Converts with UTF-8 whatever the system locale is, so accented letters in file names survive on
// the way to the core.
std::string Utf8(const wxString& s) { return s.ToStdString(wxConvUTF8); }

}  // namespace

CArchDocAdapter::CArchDocAdapter() {
    IArchWindowHost* host = GetArchWindowHost();
    // The core is created before any handler is bound, since the handlers use it without a check.
    // Without a host it gets no unit names object.
    m_pCore = std::make_unique<CArchDoc>(host ? host->UnitNames() : nullptr, DisplayOfSettings());
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { Reload(); }, WxId(ID_FILE_RELOAD));
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { OnMonth(-1); }, WxId(ID_MONTH_PREV));
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { OnMonth(+1); }, WxId(ID_MONTH_NEXT));
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { OnSettingsArchiveView(); }, WxId(ID_SETTINGS_ARCHIVE_VIEW));
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { OnFileOpenEvents(); }, WxId(ID_FILE_OPEN_EVENTS));
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { OnFileOpenConfiguration(); }, WxId(ID_FILE_OPEN_CONFIGURATION));
    // Greyed while printing. OnMonth() and OnSettingsArchiveView() test the flag again, as a
    // command can arrive before the menu state is refreshed.
    for (int id : {ID_MONTH_PREV, ID_MONTH_NEXT, ID_SETTINGS_ARCHIVE_VIEW})
        Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& e) { e.Enable(!m_pCore->printing); }, WxId(id));
    // The graph commands go to the pane that had the focus last.
    Bind(wxEVT_MENU, [this](wxCommandEvent&) {
        if (CArchChildFrm* f = GetFrame())
            if (CArchView* g = f->GetCommandGraph()) g->OnFileExport();
    }, WxId(ID_FILE_EXPORT));
    Bind(wxEVT_MENU, [this](wxCommandEvent&) {
        if (CArchChildFrm* f = GetFrame())
            if (CArchView* g = f->GetCommandGraph()) g->OnSettingsGraphRange();
    }, WxId(ID_SETTINGS_GRAPH_RANGE));
    // Greyed while the series list has the focus, when GetCommandGraph() returns null, and also
    // when the graph itself says its range cannot be set.
    Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& e) {
        CArchChildFrm* f = GetFrame();
        CArchView* g = f ? f->GetCommandGraph() : nullptr;
        e.Enable(g && g->CanSetGraphRange());
    }, WxId(ID_SETTINGS_GRAPH_RANGE));
    Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& e) {
        CArchChildFrm* f = GetFrame();
        e.Enable(f && f->GetCommandGraph());
    }, WxId(ID_FILE_EXPORT));
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { OnFilePrint(); }, WxId(ID_FILE_PRINT));
    Bind(wxEVT_UPDATE_UI, &CArchDocAdapter::OnUpdateOperation, this, WxId(ID_INDICATOR_OPERATION));
    Bind(wxEVT_UPDATE_UI, &CArchDocAdapter::OnUpdateCounts, this, WxId(ID_INDICATOR_COUNTS));
    Bind(wxEVT_UPDATE_UI, &CArchDocAdapter::OnUpdateData, this, WxId(ID_INDICATOR_DATA));
}

CArchDocAdapter::~CArchDocAdapter() = default;

// Null when there is no view yet, when the view is of another class or when it has no frame, so
// callers test the result.
CArchChildFrm* CArchDocAdapter::GetFrame() const {
    auto* view = dynamic_cast<CArchFrameView*>(GetFirstView());
    return view ? view->GetArchFrame() : nullptr;
}

bool CArchDocAdapter::OnNewDocument() { return wxDocument::OnNewDocument(); }

bool CArchDocAdapter::OnOpenDocument(const wxString& filename) {
    // The core reads the file first. If that fails, the document keeps its old file name and the
    // views are not updated.
    if (!m_pCore->Open(Utf8(filename))) return false;
    SetFilename(filename, true);
    // A freshly read archive counts as unmodified, so closing the window raises no question about
    // saving.
    Modify(false);
    UpdateAllViews();
    return true;
}

bool CArchDocAdapter::OnCloseDocument() {
    // A failed write is not shown: the window closes all the same.
    if (!m_pCore->Path().empty()) m_pCore->SaveViewSettings();
    return wxDocument::OnCloseDocument();
}

void CArchDocAdapter::UpdatePanes(DWORD hint, const IArchPane* sender, const CPosition* position) {
    if (CArchChildFrm* f = GetFrame()) f->UpdatePanes(hint, sender, position);
}

// Passes a scroll position to the graph panes other than the sender. Addresses are compared as
// plain pointers, so a graph must pass its own CArchView pointer; a pointer to one of its base
// classes may have a different address, and the graph would then be sent its own position. A null
// sender reaches both graphs.
void CArchDocAdapter::SyncGraphViews(const void* sender, const CPosition* position) {
    CArchChildFrm* f = GetFrame();
    if (!f) return;
    for (int i = 0; i < 2; ++i) {
        CArchView* g = f->GetGraph(i);
        if (g && static_cast<const void*>(g) != sender) g->OnArchUpdate(HINT_SCROLLPOS, position);
    }
}

void CArchDocAdapter::Reload() {
    IArchWindowHost* host = GetArchWindowHost();
    // Nothing is read again unless the core finds that the data-file list calls for it.
    if (!host || !m_pCore->NeedsReload(host->DataFiles())) return;
    if (host->IsNetworkClient()) {
        // The server sends the file again, and the document reloads then.
        host->OpenDocumentOfType(m_pCore->Path(), "KavrelArchive", {}, true);
        return;
    }
    // On a machine with the file at hand the core reads it again in place, and the panes are then
    // told to redraw from it.
    m_pCore->Refresh();
    UpdateAllViews();
}

// A delta of -1 is the previous month and +1 the next. An empty path means that month is not
// listed, and the window stays on its current one.
void CArchDocAdapter::OnMonth(int delta) {
    IArchWindowHost* host = GetArchWindowHost();
    if (!host || m_pCore->printing) return;
    const std::string path = m_pCore->MonthPath(delta, host->DataFiles());
    if (path.empty()) return;
    // The current file name goes along as the third argument, while Reload() and the open commands
    // leave it empty.
    if (!host->OpenDocumentOfType(path, "KavrelArchive", Utf8(GetFilename()), false)) return;
    // As in Reload(), a network client does not update its views at this point.
    if (!host->IsNetworkClient()) UpdateAllViews();
}

void CArchDocAdapter::OnSettingsArchiveView() {
    if (m_pCore->printing) return;
    // The dialog works on a copy, so Cancel leaves the core and the settings untouched.
    ArchDisplay d = m_pCore->Display();
    CArchChildFrm* frame = GetFrame();
    CArchSettingsDlg dlg(frame);
    dlg.m_nWindow = d.timeWindow;
    dlg.m_nGraph1Kind = d.paneKind[0];
    dlg.m_nGraph2Kind = d.paneKind[1];
    dlg.m_bAutoRange = d.autoRange;
    dlg.m_bThickLines = d.thickLines;
    dlg.m_bSyncScroll = d.syncScroll;
    dlg.m_nConsumptionMode = d.consumptionMode;
    dlg.m_bUnitNames = d.unitNames;
    dlg.m_wDaysOfMonth = static_cast<WORD>(m_pCore->DaysOfMonth());
    if (dlg.ShowModal() != wxID_OK) return;
    d.timeWindow = dlg.m_nWindow;
    d.paneKind = {dlg.m_nGraph1Kind, dlg.m_nGraph2Kind};
    d.autoRange = dlg.m_bAutoRange != FALSE;
    d.thickLines = dlg.m_bThickLines != FALSE;
    d.syncScroll = dlg.m_bSyncScroll != FALSE;
    d.consumptionMode = dlg.m_nConsumptionMode;
    d.unitNames = dlg.m_bUnitNames != FALSE;
    m_pCore->SetDisplay(d);
    StoreDisplayInSettings(d);
    // With scrolling in step switched on, the second graph takes over the position of the first.
    // SetDisplay() has already run, so the position is read with the new display in force.
    if (d.syncScroll && frame && frame->GetGraph(0) && frame->GetGraph(1)) {
        const CPosition position = frame->GetGraph(0)->GetScrollPosition();
        frame->GetGraph(1)->OnArchUpdate(HINT_SCROLLPOS, &position);
    }
    UpdateAllViews();
}

void CArchDocAdapter::OnFileOpenEvents() {
    IArchWindowHost* host = GetArchWindowHost();
    // The event file is found by configuration name, so without one there is nothing to list.
    if (!host || m_pCore->ConfigName().empty()) return;
    COpenDataDlg dlg(GetFrame(), 1);
    dlg.m_strConfigName = m_pCore->ConfigName();
    // The month of this window is offered as the selected row.
    dlg.m_wYear = m_pCore->Year();
    dlg.m_wMonth = m_pCore->Month();
    // OK can also return year 0, when no month was selected or the selected one was just deleted
    // in the dialog.
    if (dlg.ShowModal() != wxID_OK || dlg.m_wYear == 0) return;
    host->OpenDocumentOfType(m_pCore->EventFilePath(dlg.m_wYear, dlg.m_wMonth), "KavrelEvent", {}, false);
}

void CArchDocAdapter::OnFileOpenConfiguration() {
    IArchWindowHost* host = GetArchWindowHost();
    const std::string& name = m_pCore->ConfigName();
    if (!host || name.empty()) return;
    const std::string base = platform::ProgramFolder() + "/" + name;
    // The .ksf file is tried first and the .gsf file of the same name only if that could not be
    // opened; a failure of both is not reported here.
    if (!host->OpenDocumentOfType(base + ".ksf", "KavrelSet", {}, false))
        host->OpenDocumentOfType(base + ".gsf", "GKavrelSet", {}, false);
}

void CArchDocAdapter::OnFilePrint() {
    CArchChildFrm* frame = GetFrame();
    CArchView* graph = frame ? frame->GetCommandGraph() : nullptr;
    if (!graph) return;
    // wxPrinter does not take ownership of the printout, so the pointer frees it after printing.
    std::unique_ptr<wxPrintout> printout(graph->CreatePrintout());
    wxPrinter printer;
    // The last argument asks for the print dialog before printing.
    printer.Print(frame, printout.get(), true);
}

// Shows which graph pane has the focus. Before any pane had it, the indicator is left alone. The
// text is kept in m_strOperation, so when the focus moves from a graph to the list, the name of
// that graph stays visible but greyed.
void CArchDocAdapter::OnUpdateOperation(wxUpdateUIEvent& event) {
    const CArchDoc& doc = *m_pCore;
    if (!doc.focusSeen) return;
    if (doc.focusedPane == 1 || doc.focusedPane == 2) {
        m_strOperation = wxString::FromUTF8(ArchGraphPaneText(doc.focusedPane));
        event.Enable(true);
    } else {
        event.Enable(false);
    }
    if (CMainFrame* main = CMainFrame::Get())
        main->SetPaneTextFitted(event, m_strOperation);
    else
        event.SetText(m_strOperation);
    // The fitted text enables the pane; the list's focus keeps it greyed.
    if (doc.focusedPane == 0) event.Enable(false);
}

// The text is built from the current display at each update, so a change made in the settings
// dialog appears without a separate refresh.
void CArchDocAdapter::OnUpdateCounts(wxUpdateUIEvent& event) {
    const wxString text = wxString::FromUTF8(ArchCountsPaneText(m_pCore->Display()));
    if (CMainFrame* main = CMainFrame::Get())
        main->SetPaneTextFitted(event, text);
    else
        event.SetText(text);
}

void CArchDocAdapter::OnUpdateData(wxUpdateUIEvent& event) {
    const wxString text = wxString::FromUTF8(ArchWindowPaneText(m_pCore->Display().timeWindow));
    if (CMainFrame* main = CMainFrame::Get())
        main->SetPaneTextFitted(event, text);
    else
        event.SetText(text);
}

// ---- The view ----------------------------------------------------------------

bool CArchFrameView::OnCreate(wxDocument* doc, long flags) {
    if (!wxView::OnCreate(doc, flags)) return false;
    auto* arch = dynamic_cast<CArchDocAdapter*>(doc);
    CMainFrame* main = CMainFrame::Get();
    // The child frame needs the adapter as its document and the main frame as its parent; without
    // either, creation fails.
    if (!arch || !main) return false;
    m_pFrame = new CArchChildFrm(arch, this, main, doc->GetUserReadableName());
    CWindowDocTemplate::ApplyBars(doc, m_pFrame);
    SetFrame(m_pFrame);
    if (!m_pFrame->CreateClient()) return false;
    // Maximised only after CreateClient(), because the frame's size handler sets the pane
    // proportions only in a maximised window whose panes exist. In the other order that size event
    // would pass without effect.
    m_pFrame->Maximize();
    m_pFrame->Show();
    return true;
}

void CArchFrameView::OnUpdate(wxView* sender, wxObject* hint) {
    (void)sender;
    // The null sender means that no pane is left out. Panes that must skip themselves go through
    // CArchDocAdapter::UpdatePanes() instead.
    if (m_pFrame) m_pFrame->UpdatePanes(CViewHint::Of(hint), nullptr, nullptr);
}

// Null while the list has the focus, as there is then no graph to print. The caller owns the
// printout it gets.
wxPrintout* CArchFrameView::OnCreatePrintout() {
    CArchView* graph = m_pFrame ? m_pFrame->GetCommandGraph() : nullptr;
    return graph ? graph->CreatePrintout() : nullptr;
}

void RegisterArchiveDocumentTemplate(wxDocManager& manager) {
    // The manager takes ownership of the template, so it is not deleted here. The type name is the
    // same one that Reload() and OnMonth() pass to the host.
    auto* archive = new CWindowDocTemplate(&manager, "Kavrel Archive Files (*.kaf)", "*.kaf", wxEmptyString, "kaf", "KavrelArchive",
                           "KavrelArchive", CLASSINFO(CArchDocAdapter), CLASSINFO(CArchFrameView),
                           ArchiveWindowBars());
    // A month is opened from the list of its configuration's months, not
    // offered by File New or among the kinds of File Open.
    archive->SetFlags(wxTEMPLATE_INVISIBLE);
}
