/*
 * Carries out the event window's commands on its event document. The constructor binds each
 * command id to OnCommand and OnUpdateCommand, and whatever needs the application goes through
 * GetEventAppServices, looked up at each use and skipped when nothing is installed. A month step
 * leaves through OpenDocumentOfType and comes back through OnOpenDocument, with m_bMonthChange
 * telling that load from an ordinary one. Changed content or filters reach the views as a HINT_ALL
 * update.
 */
#include "archive/gui/event_document.h"

#include <unistd.h>

#include "archive/gui/event_app_services.h"
#include "archive/gui/event_filter_dlg.h"
#include "foundation/frame/frame_ids.h"
#include "foundation/frame/main_frame.h"
#include "foundation/gui/view_hint.h"
#include "platform/program_folder.h"

wxIMPLEMENT_DYNAMIC_CLASS(CUdalDocAdapter, wxDocument);

namespace {

constexpr const char* kKindEvents = "KavrelEvent";
constexpr const char* kKindArchive = "KavrelArchive";

// Names the sources from the application's open configurations, when there
// is an application.
class CAppUnitNames : public IUnitNames {
public:
    // Looks the application up at each call, so this object may exist before the services are
    // installed. Until then it returns false and leaves the outputs untouched.
    bool FindUnitName(const std::string& configName, WORD address, std::string* name,
                      std::vector<std::string>* roomNames) override {
        IEventAppServices* app = GetEventAppServices();
        return app && app->FindUnitName(configName, address, name, roomNames);
    }
};

// Each document's m_doc is given this address. One object can serve them all because it has no
// state.
CAppUnitNames g_unitNames;

// An id added here also needs a case in OnCommand, or its event is just skipped.
constexpr int kCommands[] = {ID_MONTH_PREV, ID_MONTH_NEXT, ID_FILTER, ID_FILE_OPEN_ARCHIVE,
                             ID_FILE_OPEN_CONFIGURATION, ID_FILE_RELOAD};

}  // namespace

CUdalDocAdapter::CUdalDocAdapter() : m_doc(&g_unitNames) {
    for (int id : kCommands) {
        Bind(wxEVT_MENU, &CUdalDocAdapter::OnCommand, this, WxId(id));
        Bind(wxEVT_UPDATE_UI, &CUdalDocAdapter::OnUpdateCommand, this, WxId(id));
    }
    // The pane has no command to run, so only its update event is bound, to supply its text.
    Bind(wxEVT_UPDATE_UI, &CUdalDocAdapter::OnUpdateCommand, this, WxId(ID_INDICATOR_OPERATION));
}

bool CUdalDocAdapter::OnOpenDocument(const wxString& filename) {
    const std::string path = filename.ToStdString(wxConvUTF8);
    // The flag is taken and cleared before loading, so a load that fails cannot leave it set for a
    // later ordinary open.
    const bool monthChange = m_bMonthChange;
    m_bMonthChange = false;
    if (!(monthChange ? m_doc.OpenOtherMonth(path) : m_doc.Open(path))) return false;
    SetFilename(filename, true);
    Modify(false);
    // As the framework's own loading does: the views show the new content.
    CViewHint hint(HINT_ALL);
    UpdateAllViews(nullptr, &hint);
    return true;
}

wxWindow* CUdalDocAdapter::FrameWindow() {
    // Falls back to the main frame while no view has a frame; that may be nullptr too.
    wxView* view = GetFirstView();
    return view && view->GetFrame() ? view->GetFrame() : static_cast<wxWindow*>(CMainFrame::Get());
}

void CUdalDocAdapter::UpdateViews() {
    IEventAppServices* app = GetEventAppServices();
    // A network client gets no update from here. OnOpenDocument sends its own in either mode.
    if (app && app->IsClientMode()) return;
    CViewHint hint(HINT_ALL);
    UpdateAllViews(nullptr, &hint);
}

void CUdalDocAdapter::Reload() {
    IEventAppServices* app = GetEventAppServices();
    if (!app || !m_doc.NeedsReload(app->DataFiles())) return;
    app->OpenDocumentOfType(m_doc.Path(), kKindEvents, std::string(), true);
    UpdateViews();
}

void CUdalDocAdapter::StepMonth(int delta) {
    IEventAppServices* app = GetEventAppServices();
    if (!app) return;
    const std::string path = m_doc.MonthPath(delta, app->DataFiles());
    // An empty path means there is no month to step to, and the current one stays.
    if (path.empty()) return;
    // The flag must be set before the call, since OnOpenDocument reads it during the load. It is
    // cleared afterwards for the case where the load never got that far.
    m_bMonthChange = true;
    app->OpenDocumentOfType(path, kKindEvents, m_doc.Path(), false);
    m_bMonthChange = false;
    UpdateViews();
}

void CUdalDocAdapter::OnCommand(wxCommandEvent& event) {
    IEventAppServices* app = GetEventAppServices();
    switch (FromWxId(event.GetId())) {
        case ID_MONTH_PREV: StepMonth(-1); break;
        case ID_MONTH_NEXT: StepMonth(+1); break;
        case ID_FILTER:
            // The dialog writes to m_doc itself, so only the redraw is left. UpdateViews would not
            // do here, as it returns early on a network client.
            if (RunEventFilterDialog(FrameWindow(), m_doc)) {
                CViewHint hint(HINT_ALL);
                UpdateAllViews(nullptr, &hint);
            }
            break;
        case ID_FILE_OPEN_ARCHIVE: {
            if (!app || m_doc.ConfigName().empty()) break;
            // Relative paths used from here on resolve against the program folder. If it cannot be
            // entered, the dialog is not shown.
            if (chdir(platform::ProgramFolder().c_str()) != 0) break;
            // The shown month goes in and the chosen one comes back in the same variables.
            WORD year = m_doc.Year(), month = m_doc.Month();
            if (app->ChooseDataMonth(FrameWindow(), CDataFileLists::kArchive, m_doc.ConfigName(), &year, &month) &&
                year != 0)
                app->OpenDocumentOfType(m_doc.ArchiveFilePath(year, month), kKindArchive, std::string(), false);
            break;
        }
        case ID_FILE_OPEN_CONFIGURATION: {
            if (!app || m_doc.ConfigName().empty()) break;
            // The ksf configuration is tried first; the gsf one is opened only when that returns
            // nullptr.
            if (!app->OpenDocumentOfType(ConfigurationFilePath(m_doc.ConfigName(), "ksf"), "KavrelSet", std::string(),
                                         false))
                app->OpenDocumentOfType(ConfigurationFilePath(m_doc.ConfigName(), "gsf"), "GKavrelSet",
                                        std::string(), false);
            break;
        }
        case ID_FILE_RELOAD: Reload(); break;
        default: event.Skip(); break;
    }
}

void CUdalDocAdapter::OnUpdateCommand(wxUpdateUIEvent& event) {
    switch (FromWxId(event.GetId())) {
        case ID_MONTH_PREV:
        // Stepping replaces the loaded content, so it is disabled while the document is printing.
        case ID_MONTH_NEXT: event.Enable(!m_doc.printing); break;
        case ID_INDICATOR_OPERATION: {
            const std::string text = m_doc.FilterStatusText();
            if (CMainFrame* frame = CMainFrame::Get())
                frame->SetPaneTextFitted(event, wxString::FromUTF8(text));
            else
                event.SetText(wxString::FromUTF8(text));
            // A text of exactly one blank leaves the pane disabled.
            event.Enable(text != " ");
            break;
        }
        default: event.Enable(true); break;
    }
}
