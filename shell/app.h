// The application object: single instance, start-up and shutdown in their
// order, the once-a-second idle pass, the Data-folder watch, the settings
// record and the network sharing of the run, and the services that
// documents call on the application.
#pragma once

#include <wx/app.h>
#include <wx/docview.h>
#include <wx/font.h>
#include <wx/snglinst.h>
#include <wx/evtloop.h>
#include <wx/evtloopsrc.h>
#include <wx/timer.h>

#include <memory>
#include <string>
#include <vector>

#include "archive/data_files.h"
#include "foundation/frame/app_host.h"
#include "foundation/settings/settings.h"
#include "platform/instance_channel.h"
#include "shell/command_line.h"
#include "shell/net_sharing.h"

class CMainFrame;
class wxFileConfig;

class CZolvantaApp : public wxApp, public IAppHost, public INetSharingHost {
public:
    CZolvantaApp();
    ~CZolvantaApp() override;

    bool OnInit() override;
    int OnExit() override;
    // The main loop's end gives the exit code that a RequestExit asked for.
    int OnRun() override;
    // An exception that escapes the main loop goes on to the thread guard of
    // the main loop instead of ending in wxWidgets' own message.
    void OnUnhandledException() override;
    // The program speaks Czech only, written left to right; asking the
    // locale database for it would build that database at start-up.
    wxLayoutDirection GetLayoutDirection() const override { return wxLayout_LeftToRight; }
    bool OnCmdLineParsed(wxCmdLineParser&) override { return true; }
    void OnInitCmdLine(wxCmdLineParser&) override {}

    // Opens path as a document of the kind, or reloads an open document in
    // place (replacePath names the one to replace); nullptr when nothing was
    // opened.
    wxDocument* OpenDocumentOfType(const std::string& path, const std::string& kind,
                                   const std::string& replacePath = {}, bool noActivate = false);
    wxDocument* OpenDocumentFile(const std::string& path) override;
    // The document manager opened a document from a file (File Open, the
    // recent files, OpenDocumentFile).
    void OnDocumentOpened(wxDocument* doc);
    // The name of the unit with the bus address in the open configuration
    // called configName (compared without regard to case), with its 28 room
    // or device names; false when there is none.
    bool FindUnitName(const std::string& configName, WORD address, std::string* name,
                      std::vector<std::string>* roomNames = nullptr);
    // Tells every document but `except` with a view update hint.
    void UpdateAllDocuments(wxDocument* except, unsigned hint) override;

    // The monthly data files of the Data folder are scanned again.
    void ScanDataFolder();

    // The settings record of the run (user-interface thread).
    Settings& GetSettings() override { return m_settings; }
    void RequestExit(int exitCode) override;
    void SendWriteAllRequest(const std::string& path, const std::string& kindName) override;

    CMainFrame* GetMainFrame() const { return m_pMainFrame; }

    // ---- Commands of the main menu (app_commands.cpp) ------------------------
    // ID_APP_ABOUT: the About dialog, modal.
    void OnAppAbout();
    // ID_SETTINGS_FONT: the font choice for the program font and text colour.
    void OnSettingsFont();
    // The program font of the settings.
    const wxFont& GetProgramFont() const { return m_programFont; }
    // Files from outside (dropped, named to a second start): each one that a
    // kind of document claims opens as from File Open.
    void OpenRequestedFiles(const std::vector<std::string>& files);

    // ---- Network sharing (user-interface thread unless noted) ----------------
    CNetSharing& Net() { return m_net; }
    // The number of connection slots (0 without a network object).
    WORD GetNetClientCount() const { return m_net.GetClientCount(); }

    // INetSharingHost
    wxDocManager* GetDocManager() const override { return m_pDocManager; }
    CDataFileLists& DataFiles() override { return m_dataFolder.Lists(); }
    std::string DataFolder() const override;
    void BroadcastReload() override;

    // Folder change seen (tests drive the watch through this too).
    void CheckDataFolder();
    // The once-a-second pass: automatic saves of the unit-set documents.
    void IdlePass();

private:
    bool EnsureSingleInstance(const std::string& fileToOpen);
    void BindApplicationCommands();
    // A termination signal came: the modal loops end, then the main window
    // closes from the main loop, which ends the program in order.
    void ServeEndRequest();
    void ReopenLastConfiguration(const CZolvantaCommandLineInfo& info);
    class DataWatchHandler;
    // The once-a-second pass rides on the idle passes that the main frame's
    // one-second timers bring.
    void OnIdleEvent(wxIdleEvent& event);
    // SIGTERM, SIGINT, SIGHUP: the program ends in order once it is up.
    // SIGTERM, SIGINT and SIGHUP, from the event loop.
    static void OnEndSignal(int signal);
    void BeginEnding();

    std::unique_ptr<wxSingleInstanceChecker> m_pInstanceChecker;
    platform::InstanceChannel m_instanceChannel;
    wxDocManager* m_pDocManager = nullptr;
    std::unique_ptr<wxFileConfig> m_pConfig;
    CMainFrame* m_pMainFrame = nullptr;
    CDataFolderMonitor m_dataFolder;
    // The folder watch wakes the loop; the rescan waits for this timer, which
    // every change starts again, to end the quiet second.
    std::unique_ptr<DataWatchHandler> m_pWatchHandler;
    wxEventLoopSource* m_pWatchSource = nullptr;
    wxTimer m_quietTimer;
    wxTimer m_endTimer;  // runs only once the program is to end
    unsigned m_dwLastIdleTick = 0;
    bool m_bStarted = false;
    bool m_bEnding = false;
    bool m_bClosing = false;
    wxFont m_programFont;
    Settings m_settings;
    CNetSharing m_net{*this};
    int m_nExitCode = 0;
};

wxDECLARE_APP(CZolvantaApp);
