// The application object: single instance, start-up and shutdown in their
// order, the once-a-second idle pass, the Data-folder watch and the services
// that documents and the network call on the application.
#pragma once

#include <wx/app.h>
#include <wx/docview.h>
#include <wx/snglinst.h>
#include <wx/timer.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/frame/app_host.h"
#include "foundation/settings/settings.h"
#include "network/network.h"
#include "platform/instance_channel.h"
#include "shell/command_line.h"
#include "archive/data_files.h"
#include "foundation/frame/app_message.h"

class CMainFrame;
class wxFileConfig;

// Kind names of the documents (compared without regard to case).
inline constexpr const char* kKindGSet = "GKavrelSet";
inline constexpr const char* kKindSet = "KavrelSet";
inline constexpr const char* kKindEvent = "KavrelEvent";
inline constexpr const char* kKindArchive = "KavrelArchive";

class CSetDocAdapter;

class CZolvantaApp : public wxApp, public IAppHost, public INetHost {
public:
    CZolvantaApp();
    ~CZolvantaApp() override;

    bool OnInit() override;
    int OnExit() override;
    // An exception that escapes the main loop goes on to the thread guard of
    // the main loop instead of ending in wxWidgets' own message.
    void OnUnhandledException() override;
    bool OnCmdLineParsed(wxCmdLineParser&) override { return true; }
    void OnInitCmdLine(wxCmdLineParser&) override {}

    // Opens path as a document of the kind, or reloads an open document in
    // place (replacePath names the one to replace); nullptr when nothing was
    // opened.
    wxDocument* OpenDocumentOfType(const std::string& path, const std::string& kind,
                                   const std::string& replacePath = {}, bool noActivate = false);
    wxDocument* OpenDocumentFile(const std::string& path);
    // The document manager opened a document from a file (File Open, the
    // recent files, OpenDocumentFile).
    void OnDocumentOpened(wxDocument* doc);
    // The name of the unit with the bus address in the open configuration
    // called configName (compared without regard to case), with its 28 room
    // or device names; false when there is none.
    bool FindUnitName(const std::string& configName, WORD address, std::string* name,
                      std::vector<std::string>* roomNames = nullptr);
    // Tells every document but `except` with a view update hint.
    void UpdateAllDocuments(wxDocument* except, unsigned hint);

    // The monthly data files of the Data folder.
    CDataFileLists& DataFiles() { return m_dataFolder.Lists(); }
    void ScanDataFolder();
    std::string DataFolder() const;

    // The settings record of the run (user-interface thread).
    Settings& GetSettings() override { return m_settings; }

    wxDocManager* GetDocManager() const { return m_pDocManager; }
    CMainFrame* GetMainFrame() const { return m_pMainFrame; }

    // ---- Network sharing (user-interface thread unless noted) ----------------
    CNetwork* GetNetwork() const { return m_pNet.get(); }
    // The number of connection slots (0 without a network object).
    WORD GetNetClientCount() const;
    // Sends a message to the server; FALSE without a network object.
    BOOL SendNetMessage(WORD type, CByteStream* stream);
    // Deletes a monthly file: on a client by asking the server, else here.
    BOOL DeleteDataFile(int kind, const std::string& name, WORD year, WORD month);
    // A client's event with a source unit goes to the server (any thread).
    BOOL ForwardEvent(const std::string& name, WORD source, WORD code, WORD param);

    // INetHost: the network's calls.
    void QueueToUiThread(std::function<void()> task) override;
    int HandleNetMessage(WORD connection, DWORD type, CByteStream* stream) override;
    int ComposeNetMessage(WORD connection, DWORD type, CByteStream* stream) override;
    void NotifyClientConnected(WORD index) override;
    void PostWarning(unsigned textId) override;
    void CloseAllDocuments() override;

    // Folder change seen (tests drive the watch through this too).
    void CheckDataFolder();
    // The once-a-second pass: automatic saves of the unit-set documents.
    void IdlePass();

private:
    void StartNetwork();
    void StopNetwork();
    // Marks the open configurations to be sent to every client again.
    void NotifyConfigurationsChanged();

    std::vector<CSetDocAdapter*> OpenSets();
    CSetDocAdapter* FindOpenSet(const std::string& path, const std::string& kind);
    std::vector<std::string> RecentFiles() const;

    // Composers and handlers of the messages.
    void WriteOpenConfigurations(CByteStream* stream);
    void WriteDataFileLists(CByteStream* stream);
    BOOL WriteDocumentChange(WORD connection, CByteStream* stream);
    void WriteAdminPassword(CByteStream* stream);
    void ReadOpenConfigurations(CByteStream* stream);
    void ReadDataFileLists(CByteStream* stream);
    void SendRequestedFile(WORD connection, CByteStream* stream);
    void ReceiveFile(CByteStream* stream);
    void OnNetDeleteFile(WORD connection, CByteStream* stream);
    void ReadDocumentChange(WORD connection, CByteStream* stream);
    void ReadAdminPassword(WORD connection, CByteStream* stream);
    void OnNetEvent(WORD connection, CByteStream* stream);
    void OnNetOpenFile(WORD connection, CByteStream* stream);
    void OnNetWriteAll(CByteStream* stream);
    // Loads a configuration from its file bytes into the document.
    bool LoadSetFromBytes(CSetDocAdapter* set, const std::string& path, const BYTE* data, UINT length);

    bool EnsureSingleInstance();
    void ReopenLastConfiguration(const CZolvantaCommandLineInfo& info);
    void BroadcastReload();
    void OnTick(wxTimerEvent& event);

    std::unique_ptr<wxSingleInstanceChecker> m_pInstanceChecker;
    platform::InstanceChannel m_instanceChannel;
    wxDocManager* m_pDocManager = nullptr;
    std::unique_ptr<wxFileConfig> m_pConfig;
    CMainFrame* m_pMainFrame = nullptr;
    CDataFolderMonitor m_dataFolder;
    wxTimer m_tick;
    unsigned m_dwLastIdleTick = 0;
    bool m_bStarted = false;
    std::unique_ptr<CNetwork> m_pNet;
    Settings m_settings;
};

wxDECLARE_APP(CZolvantaApp);
