// CNetSharing: the application's side of the TCP sharing. It owns the
// network object for the run, composes the ten messages and handles them on
// the user-interface thread, and carries out what peers ask of this PC.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "network/network.h"
#include "platform/win_types.h"

class CByteStream;
class CDataFileLists;
class CSetDocAdapter;
class wxDocManager;
class wxDocument;
struct Settings;

// What the sharing needs of the application (user-interface thread).
class INetSharingHost {
public:
    virtual ~INetSharingHost() = default;
    virtual wxDocManager* GetDocManager() const = 0;
    virtual Settings& GetSettings() = 0;
    virtual CDataFileLists& DataFiles() = 0;
    virtual std::string DataFolder() const = 0;
    // Opens a file as the user would (on a client: asks the server).
    virtual wxDocument* OpenDocumentFile(const std::string& path) = 0;
    // Tells every window to reload its data files.
    virtual void BroadcastReload() = 0;
    // Tells every document but `except` with a view update hint.
    virtual void UpdateAllDocuments(wxDocument* except, unsigned hint) = 0;
};

class CNetSharing : public INetHost {
public:
    explicit CNetSharing(INetSharingHost& host) : m_host(host) {}
    ~CNetSharing() override;
    CNetSharing(const CNetSharing&) = delete;
    CNetSharing& operator=(const CNetSharing&) = delete;

    // Opens the network in the run's role; a failure is posted as a warning.
    void Start();
    // Closes it: no socket thread reaches a document afterwards.
    void Stop();

    CNetwork* GetNetwork() const { return m_pNet.get(); }
    // The number of connection slots (0 without a network object).
    WORD GetClientCount() const;
    // Sends a message to the server; FALSE without a network object.
    BOOL SendToServer(WORD type, CByteStream* stream);
    // Deletes a monthly file: on a client by asking the server, else here.
    BOOL DeleteDataFile(int kind, const std::string& name, WORD year, WORD month);
    // A client's event with a source unit goes to the server (any thread).
    BOOL ForwardEvent(const std::string& name, WORD source, WORD code, WORD param);
    // A server marks its open configurations, or its data-file lists, to be
    // sent to every client again.
    void NotifyConfigurationsChanged();
    void NotifyFileListsChanged();
    // A new administrator password goes to every connected peer.
    void NotifyAdminPasswordChanged();

    // INetHost: the network's calls.
    void QueueToUiThread(std::function<void()> task) override;
    int HandleNetMessage(WORD connection, DWORD type, CByteStream* stream) override;
    int ComposeNetMessage(WORD connection, DWORD type, CByteStream* stream) override;
    void NotifyClientConnected(WORD index) override;
    void PostWarning(unsigned textId) override;
    void CloseAllDocuments() override;

private:
    wxDocManager* Docs() const { return m_host.GetDocManager(); }
    std::vector<CSetDocAdapter*> OpenSets();
    CSetDocAdapter* FindOpenSet(const std::string& path, const std::string& kind);
    std::vector<std::string> RecentFiles() const;

    // Composers.
    void WriteOpenConfigurations(CByteStream* stream);
    void WriteDataFileLists(CByteStream* stream);
    BOOL WriteDocumentChange(WORD connection, CByteStream* stream);
    void WriteAdminPassword(CByteStream* stream);
    // Handlers.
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
    // Logs a message that does not read as its type; the connection it came
    // on is then closed.
    void RefuseMalformed(WORD connection, const std::string& what);
    // Loads a configuration from its file bytes into the document.
    bool LoadSetFromBytes(CSetDocAdapter* set, const std::string& path, const BYTE* data, UINT length);

    INetSharingHost& m_host;
    std::unique_ptr<CNetwork> m_pNet;
    bool m_bMalformed = false;  // the message being handled did not read
};
