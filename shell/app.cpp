#include "shell/app.h"

#include <wx/config.h>
#include <wx/dataobj.h>
#include <wx/evtloop.h>
#include <wx/fileconf.h>
#include <wx/translation.h>
#include <wx/filename.h>
#include <wx/stdpaths.h>
#include <wx/utils.h>
#include <wx/wx.h>

#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "archive/data_archiver.h"
#include "config/gui/set_document.h"
#include "foundation/gui/message_box_timed.h"
#include "foundation/gui/modal_dialogs.h"
#include "foundation/gui/view_hint.h"
#include "platform/clock.h"
#include "platform/end_when_shown.h"
#include "platform/locale_setup.h"
#include "platform/program_folder.h"
#include "res/string_table.h"
#include "shell/app_state.h"
#include "shell/document_lookup.h"
#include "shell/document_templates.h"
#include "shell/settings_commands.h"
#include "views/list_drag_drop.h"
#include "foundation/gui/program_font.h"
#include "foundation/gui/toolkit_translations.h"
#include "foundation/frame/app_message.h"
#include "foundation/frame/dib.h"
#include "foundation/frame/frame_ids.h"
#include "foundation/frame/main_frame.h"
#include "foundation/frame/recent_file_list.h"
#include "foundation/frame/splash_wnd.h"
#include "network/net_messages.h"
#include "foundation/frame/app_host.h"
#include "foundation/settings/settings.h"
#include "units/unit_host.h"

bool g_bClientMode = false;

namespace {
// The rescan runs once the Data folder has been quiet for more than a second.
constexpr int kQuietSecondMs = 1010;
}  // namespace

// The folder watch has news: the Data folder is looked at at once.
class CZolvantaApp::DataWatchHandler : public wxEventLoopSourceHandler {
public:
    explicit DataWatchHandler(CZolvantaApp& app) : app_(app) {}
    void OnReadWaiting() override { app_.CheckDataFolder(); }
    void OnWriteWaiting() override {}
    void OnExceptionWaiting() override {}

private:
    CZolvantaApp& app_;
};

namespace {

constexpr unsigned kIdsSettingsReadFailed = 58033;
constexpr unsigned kIdsError = 58023;
constexpr unsigned kIdsOpenFailed = 59101;
constexpr int kRecentFiles = 6;

// The unit objects reach the application through this.
class AppUnitHost : public units::UnitHost {
public:
    bool IsNetClientMode() override { return g_bClientMode; }
    WORD GetNetClientCount() override { return wxGetApp().GetNetClientCount(); }
    void PostToMainFrame(unsigned message, WPARAM wParam, LPARAM lParam) override {
        ::PostToMainFrame(message, wParam, lParam);
    }
    WORD GetDefaultProgramTemp() override { return wxGetApp().GetSettings().nDefaultProgramTemp; }
};
AppUnitHost g_unitHost;

// A document manager whose recent-file list has six entries. On a network
// client a file chosen by the user (File Open, recent files) is asked of
// the server instead of opened here.
class CZolvantaDocManager : public wxDocManager {
public:
    CZolvantaDocManager() : wxDocManager(0, false) {
        Initialize();
        // A saved file comes to the top of the recent files, as an opened one.
        Bind(
            wxEVT_MENU,
            [this](wxCommandEvent&) {
                wxDocument* doc = GetCurrentDocument();
                if (doc && doc->Save() && !doc->GetFilename().empty()) AddFileToHistory(doc->GetFilename());
            },
            wxID_SAVE);
        // The printer set-up needs no document.
        Bind(wxEVT_UPDATE_UI, [](wxUpdateUIEvent& e) { e.Enable(true); }, wxID_PRINT_SETUP);
    }
    wxFileHistory* OnCreateFileHistory() override { return new CRecentFileList(kRecentFiles); }
    // A recent file that is not here: a network client asks the server, whose
    // file it is; otherwise it cannot be opened and leaves the list.
    void OnMRUFileNotExist(unsigned n, const wxString& filename) override {
        if (g_bClientMode) {
            wxGetApp().OpenDocumentFile(filename.ToStdString(wxConvUTF8));
            return;
        }
        RemoveFileFromHistory(n);
        const std::string text = res::FormatString(kIdsOpenFailed, filename.utf8_str().data());
        const std::string caption(res::LoadString(kIdsError));
        MessageBoxTimedText(wxGetApp().GetMainFrame(), text.c_str(), caption.c_str(), MB_ICONEXCLAMATION, 0);
    }
    wxDocument* CreateDocument(const wxString& path, long flags) override {
        if (g_bClientMode && !(flags & wxDOC_NEW) && !path.empty())
            return wxGetApp().OpenDocumentFile(path.ToStdString(wxConvUTF8));
        wxDocument* doc = wxDocManager::CreateDocument(path, flags);
        // A configuration opened on a server goes to every client.
        if (doc && !(flags & wxDOC_NEW)) wxGetApp().OnDocumentOpened(doc);
        return doc;
    }
    // File New offers the unit-set kinds only.
    wxDocTemplate* SelectDocumentType(wxDocTemplate** templates, int noTemplates, bool sort) override {
        std::vector<wxDocTemplate*> sets;
        for (int i = 0; i < noTemplates; ++i)
            if (IsSetKind(templates[i]->GetDocumentName().ToStdString(wxConvUTF8))) sets.push_back(templates[i]);
        return wxDocManager::SelectDocumentType(sets.data(), static_cast<int>(sets.size()), sort);
    }
    wxDocTemplate* SelectDocumentPath(wxDocTemplate** templates, int noTemplates, wxString& path, long flags,
                                      bool save) override {
        wxDocTemplate* t = wxDocManager::SelectDocumentPath(templates, noTemplates, path, flags, save);
        if (!t || save || !g_bClientMode || path.empty()) return t;
        wxGetApp().OpenDocumentFile(path.ToStdString(wxConvUTF8));
        return nullptr;
    }
};

std::string RecentConfigPath() {
    const wxString folder = wxStandardPaths::Get().GetUserConfigDir();
    return (folder + "/.zolvanta").ToStdString(wxConvUTF8);
}

}  // namespace

CZolvantaApp::CZolvantaApp() : m_quietTimer(this), m_endTimer(this) {
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) { CheckDataFolder(); }, m_quietTimer.GetId());
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) { ServeEndRequest(); }, m_endTimer.GetId());
    Bind(wxEVT_IDLE, &CZolvantaApp::OnIdleEvent, this);
}

CZolvantaApp::~CZolvantaApp() = default;

void CZolvantaApp::OnUnhandledException() { throw; }

bool CZolvantaApp::EnsureSingleInstance(const std::string& fileToOpen) {
    const wxString name = wxString::Format("Zolvanta-%s", wxGetUserId());
    m_pInstanceChecker = std::make_unique<wxSingleInstanceChecker>();
    if (!m_pInstanceChecker->Create(name)) return false;
    const std::string channel = platform::DefaultInstanceSocketPath();
    if (m_pInstanceChecker->IsAnotherRunning()) {
        // The running instance comes to the front and opens the file named
        // here; this one ends quietly.
        const std::string file =
            fileToOpen.empty() ? std::string()
                               : wxFileName(wxString::FromUTF8(fileToOpen)).GetAbsolutePath().ToStdString(wxConvUTF8);
        platform::InstanceChannel::SendRaise(channel, file);
        return false;
    }
    m_instanceChannel.Listen(channel, [this](const std::string& file) {
        CallAfter([this, file] {
            if (!m_pMainFrame) return;
            if (m_pMainFrame->IsIconized()) m_pMainFrame->Iconize(false);
            m_pMainFrame->Show();
            m_pMainFrame->Raise();
            m_pMainFrame->RequestUserAttention();
            if (!file.empty()) OpenRequestedFiles({file});
        });
    });
    return true;
}

bool CZolvantaApp::OnInit() {
    CZolvantaCommandLineInfo info;
    info.Parse(ProgramArguments());
    if (!EnsureSingleInstance(info.fileToOpen)) return false;
    // From here on a termination request ends the program in order: every
    // modal loop ends, also one of start-up, and then the main window closes
    // from the main loop.
    TrackModalDialogs();
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) SetSignalHandler(sig, &CZolvantaApp::OnEndSignal);
    platform::SetUpProcessLocale();

    CSplashWnd::EnableSplashScreen(true);

    // Recent-file list and the document templates.
    m_pConfig = std::make_unique<wxFileConfig>("Zolvanta", wxEmptyString, wxString::FromUTF8(RecentConfigPath()),
                                               wxEmptyString, wxCONFIG_USE_LOCAL_FILE);
    m_pDocManager = new CZolvantaDocManager;
    m_pConfig->SetPath("/RecentFiles");
    m_pDocManager->FileHistoryLoad(*m_pConfig);

    if (ReadConfig(m_settings) == ConfigReadResult::Missing)
        MessageBoxTimed(nullptr, kIdsSettingsReadFailed, kIdsError, MB_ICONHAND, 0);
    m_programFont = FontFromLogFont(m_settings.logFont);
    LoadDib(m_settings.strBackgroundFile.c_str(), &g_dibBackground);

    RegisterDocumentTemplates(*m_pDocManager);
    mkdir(DataFolder().c_str(), 0777);

    SetAppHost(this);
    m_pMainFrame = new CMainFrame;
    m_pMainFrame->SetBackgroundFile(m_settings.strBackgroundFile);
    if (!m_pMainFrame->Create("Zolvanta")) return false;
    m_pMainFrame->SetCommandHandler(m_pDocManager);
    BindSettingsCommands(*m_pMainFrame, {[this]() -> Settings& { return m_settings; },
                                         [this](unsigned hint) { UpdateAllDocuments(nullptr, hint); },
                                         [this] { m_net.NotifyAdminPasswordChanged(); }});
    m_pMainFrame->SetRecentFileList(static_cast<CRecentFileList*>(m_pDocManager->GetFileHistory()));
    BindApplicationCommands();
    // The documents close, in order, before their windows go with the frame.
    m_pMainFrame->Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent& event) {
        // No network thread may reach a document that is going.
        m_net.Stop();
        if (m_pDocManager) m_pDocManager->CloseDocuments(true);
        event.Skip();
    });
    SetTopWindow(m_pMainFrame);

    g_bClientMode = ResolveClientMode(m_settings.nNetFunction, info);
    units::SetUnitHost(&g_unitHost);
    g_dataArchiver.SetClientMode(g_bClientMode);
    g_dataArchiver.Start();

    RegisterListDragFormats();

    m_dataFolder.Start(DataFolder(), g_bClientMode);
    if (m_dataFolder.WatchFd() >= 0) {
        m_pWatchHandler = std::make_unique<DataWatchHandler>(*this);
        m_pWatchSource =
            wxEventLoopBase::AddSourceForFD(m_dataFolder.WatchFd(), m_pWatchHandler.get(), wxEVENT_SOURCE_INPUT);
    }

    ReopenLastConfiguration(info);

    m_pMainFrame->Maximize();
    m_pMainFrame->Show();
    // The start-up measurement ends the run here (tools/startup_bench.sh).
    if (platform::EndWhenShownRequested()) CallAfter([] { platform::EndNowShown(); });
    // wxWidgets' own dialogs (the kind of a new document, the file and
    // printer dialogs) speak Czech too; their catalogue loads once the main
    // window is up, or earlier for a dialog or a document of start-up.
    CallAfter([] { EnsureToolkitTranslations(); });
    m_bStarted = true;
    if (m_bEnding) CallAfter([this] { ServeEndRequest(); });
    m_net.Start();
    return true;
}

void CZolvantaApp::ReopenLastConfiguration(const CZolvantaCommandLineInfo& info) {
    if (g_bClientMode) return;
    std::string path = info.fileToOpen;
    if (path.empty()) {
        std::vector<std::string> recent;
        wxFileHistory* history = m_pDocManager->GetFileHistory();
        for (size_t i = 0; history && i < history->GetCount(); ++i)
            recent.push_back(history->GetHistoryFile(i).ToStdString(wxConvUTF8));
        path = ChooseConfigurationToReopen(recent);
    }
    if (path.empty()) return;
    EnsureToolkitTranslations();
    OpenDocumentFile(path);
}

int CZolvantaApp::OnExit() {
    m_quietTimer.Stop();
    m_endTimer.Stop();
    m_net.Stop();
    if (m_bStarted) {
        // Documents still open save a pending change before they go.
        if (m_pDocManager) m_pDocManager->CloseDocuments(true);
        g_dataArchiver.Stop();
        FreeDib(&g_dibBackground);
        if (!WriteConfig(m_settings)) MessageBoxTimed(nullptr, kIdsSettingsReadFailed, kIdsError, MB_ICONHAND, 0);
        if (m_pDocManager && m_pConfig) {
            m_pDocManager->FileHistorySave(*m_pConfig);
            m_pConfig->Flush();
        }
    }
    delete m_pWatchSource;
    m_pWatchSource = nullptr;
    m_dataFolder.Stop();
    m_instanceChannel.Stop();
    delete m_pDocManager;
    m_pDocManager = nullptr;
    units::SetUnitHost(nullptr);
    SetAppHost(nullptr);
    return wxApp::OnExit();
}

int CZolvantaApp::OnRun() {
    const int result = wxApp::OnRun();
    return m_nExitCode ? m_nExitCode : result;
}

void CZolvantaApp::RequestExit(int exitCode) {
    m_nExitCode = exitCode;
    if (m_pMainFrame) m_pMainFrame->Close();
}

void CZolvantaApp::SendWriteAllRequest(const std::string& path, const std::string& kindName) {
    if (!m_net.GetNetwork()) return;
    CByteStream stream(TRUE, FALSE, 1024);
    netmsg::WriteWriteAll(stream, {path, kindName});
    m_net.SendToServer(NETMSG_WRITE_ALL, &stream);
}

std::string CZolvantaApp::DataFolder() const { return platform::ProgramPath("Data"); }

void CZolvantaApp::ScanDataFolder() { m_dataFolder.Rescan(); }

wxDocument* CZolvantaApp::OpenDocumentFile(const std::string& path) {
    if (!m_pDocManager) return nullptr;
    if (g_bClientMode) {
        // The server opens it; its documents come back to this client.
        wxDocTemplate* t = m_pDocManager->FindTemplateForPath(wxString::FromUTF8(path));
        if (!t) return nullptr;
        if (wxDocument* open = FindOpenDocument(m_pDocManager, t, path)) return open;
        if (!m_net.GetNetwork()) return nullptr;
        const std::string kind = t->GetDocumentName().ToStdString(wxConvUTF8);
        CByteStream stream(TRUE, FALSE, 512);
        if (IsSetKind(kind)) {
            netmsg::WriteOpenRequest(stream, {path, kind});
            m_net.SendToServer(NETMSG_OPEN_REQUEST, &stream);
        } else {
            netmsg::WriteFileRequest(stream, {path, kind, "", 0});
            m_net.SendToServer(NETMSG_FILE_REQUEST, &stream);
        }
        return nullptr;
    }
    return m_pDocManager->CreateDocument(wxString::FromUTF8(path), wxDOC_SILENT);
}

wxDocument* CZolvantaApp::OpenDocumentOfType(const std::string& path, const std::string& kind,
                                             const std::string& replacePath, bool noActivate) {
    wxDocTemplate* t = TemplateOfKind(m_pDocManager, kind);
    if (!t) return nullptr;
    if (g_bClientMode) {
        // The file is on the server, which sends it back.
        wxDocument* open = FindOpenDocument(m_pDocManager, t, path);
        if (open && !noActivate) {
            ActivateDocument(open);
            return open;
        }
        CByteStream stream(TRUE, FALSE, 512);
        netmsg::WriteFileRequest(stream, {path, kind, replacePath, static_cast<BYTE>(noActivate ? 1 : 0)});
        m_net.SendToServer(NETMSG_FILE_REQUEST, &stream);
        return open;
    }
    struct stat st{};
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return nullptr;
    const std::string full = wxFileName(wxString::FromUTF8(path)).GetAbsolutePath().ToStdString(wxConvUTF8);
    wxDocument* open = FindOpenDocument(m_pDocManager, t, full);
    if (open && !noActivate) {
        ActivateDocument(open);
        return open;
    }
    wxDocument* reload = replacePath.empty() ? open : FindOpenDocument(m_pDocManager, t, replacePath);
    if (reload) {
        reload->OnOpenDocument(wxString::FromUTF8(full));
        reload->SetFilename(wxString::FromUTF8(full), true);
        m_pDocManager->AddFileToHistory(wxString::FromUTF8(full));
        reload->UpdateAllViews();
        reload->Modify(false);
        if (!noActivate) ActivateDocument(reload);
        return reload;
    }
    wxDocument* doc = t->CreateDocument(wxString::FromUTF8(full), wxDOC_SILENT);
    if (!doc) return nullptr;
    if (!doc->OnOpenDocument(wxString::FromUTF8(full))) {
        doc->DeleteAllViews();
        return nullptr;
    }
    m_pDocManager->AddFileToHistory(wxString::FromUTF8(full));
    if (IsSetKind(kind)) m_net.NotifyConfigurationsChanged();
    if (!noActivate) ActivateDocument(doc);
    return doc;
}

void CZolvantaApp::UpdateAllDocuments(wxDocument* except, unsigned hint) {
    if (!m_pDocManager) return;
    wxBusyCursor wait;
    for (auto node = m_pDocManager->GetDocuments().GetFirst(); node; node = node->GetNext()) {
        auto* doc = static_cast<wxDocument*>(node->GetData());
        if (doc == except) continue;
        CViewHint h(hint);
        doc->UpdateAllViews(nullptr, &h);
    }
}

bool CZolvantaApp::FindUnitName(const std::string& configName, WORD address, std::string* name,
                                std::vector<std::string>* roomNames) {
    if (!m_pDocManager) return false;
    for (auto node = m_pDocManager->GetDocuments().GetFirst(); node; node = node->GetNext()) {
        CSetDocumentServices* set = SetDocumentServices(static_cast<wxDocument*>(node->GetData()));
        if (set && SameConfigurationName(set->ConfigurationName(), configName) &&
            set->FindUnitName(address, name, roomNames))
            return true;
    }
    return false;
}

void CZolvantaApp::CheckDataFolder() {
    if (m_dataFolder.Poll(platform::GetTickCount())) {
        BroadcastReload();
        m_net.NotifyFileListsChanged();
    }
    // Each change pushes the rescan a quiet second further.
    if (m_dataFolder.RescanPending()) m_quietTimer.StartOnce(kQuietSecondMs);
}

void CZolvantaApp::BroadcastReload() {
    if (!m_pMainFrame) return;
    // Every window below the main frame gets the reload command.
    std::vector<wxWindow*> pending(m_pMainFrame->GetChildren().begin(), m_pMainFrame->GetChildren().end());
    while (!pending.empty()) {
        wxWindow* w = pending.back();
        pending.pop_back();
        wxCommandEvent reload(wxEVT_MENU, WxId(ID_FILE_RELOAD));
        reload.SetEventObject(w);
        reload.StopPropagation();  // each window once, not its parents again
        w->GetEventHandler()->ProcessEvent(reload);
        for (wxWindow* child : w->GetChildren()) pending.push_back(child);
    }
}

void CZolvantaApp::OnDocumentOpened(wxDocument* doc) {
    if (!doc->GetDocumentTemplate()) return;
    const std::string kind = doc->GetDocumentTemplate()->GetDocumentName().ToStdString(wxConvUTF8);
    if (IsSetKind(kind)) m_net.NotifyConfigurationsChanged();
}

void CZolvantaApp::IdlePass() {
    if (!m_pDocManager) return;
    for (auto node = m_pDocManager->GetDocuments().GetFirst(); node; node = node->GetNext())
        if (CSetDocumentServices* set = SetDocumentServices(static_cast<wxDocument*>(node->GetData())))
            set->DoPendingAutoSave();
}

void CZolvantaApp::OnEndSignal(int) { wxGetApp().BeginEnding(); }

void CZolvantaApp::BeginEnding() {
    m_bEnding = true;
    // Dialogs opened on the way out (a question while closing) are ended
    // too, until the program is gone.
    if (!m_endTimer.IsRunning()) m_endTimer.Start(250);
    ServeEndRequest();
}

void CZolvantaApp::ServeEndRequest() {
    // One dialog at a time, from the innermost out; the end timer brings the
    // next once control is back in the loop below.
    EndInnermostModalDialog(wxID_CANCEL);
    // Whoever opened a dialog must get back before the documents go: the
    // window closes only from the main loop itself. Before the main window
    // is up, start-up goes on and closes it once it is.
    if (m_bClosing || !m_bStarted || !m_pMainFrame) return;
    if (wxEventLoopBase::GetActive() != GetMainLoop()) return;
    m_bClosing = true;
    m_pMainFrame->Close(true);
}

void CZolvantaApp::OnIdleEvent(wxIdleEvent& event) {
    event.Skip();
    const DWORD now = platform::GetTickCount();
    if (now - m_dwLastIdleTick > 1000) {
        m_dwLastIdleTick = now;
        IdlePass();
    }
}
