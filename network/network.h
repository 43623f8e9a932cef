// CNetwork: the TCP sharing between one server PC and its clients. The
// server listens (CNetListener) and keeps a fixed array of connection slots;
// a client keeps one connection to the server and reconnects whenever it is
// lost. Every message is an 8-byte NETHEAD and its data. Received messages,
// and requests to compose pending ones, are handed to the user-interface
// thread and waited for there (INetHost); no connection lock is held while
// the socket thread waits, and a shutdown cancels the wait.
#pragma once

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/byte_stream.h"
#include "network/event_socket.h"
#include "network/socket_address.h"
#include "platform/ui_thread_calls.h"
#include "platform/win_types.h"

// The head of every message on the wire: little-endian, 8 bytes.
struct NETHEAD {
    DWORD nLength;     // data bytes that follow the head
    WORD nSequence;    // per connection and direction, 1 after (re)initialisation
    WORD nType;        // NETMSG_*
};
inline constexpr DWORD kNetHeadSize = 8;
void WriteNetHead(const NETHEAD& head, BYTE out[kNetHeadSize]);
NETHEAD ReadNetHead(const BYTE in[kNetHeadSize]);

// Message types.
inline constexpr WORD NETMSG_CONFIGURATIONS = 0;
inline constexpr WORD NETMSG_FILE_LISTS = 1;
inline constexpr WORD NETMSG_FILE_REQUEST = 2;
inline constexpr WORD NETMSG_FILE_DATA = 3;
inline constexpr WORD NETMSG_DELETE_FILE = 4;
inline constexpr WORD NETMSG_DOC_SECTION = 5;
inline constexpr WORD NETMSG_ADMIN_PASSWORD = 6;
inline constexpr WORD NETMSG_EVENT = 7;
inline constexpr WORD NETMSG_OPEN_REQUEST = 8;
inline constexpr WORD NETMSG_WRITE_ALL = 9;
// A head without data that a server sends to an idle client so that the
// client's dead-peer watch sees it alive; receivers drop it.
inline constexpr WORD NETMSG_KEEPALIVE = 0xFFFF;

// Pending bits: whole-state messages that a peer still needs.
inline constexpr WORD NETPEND_CONNECTED = 0x001;
inline constexpr WORD NETPEND_CONFIGURATIONS = 0x100;
inline constexpr WORD NETPEND_FILE_LISTS = 0x200;
inline constexpr WORD NETPEND_ADMIN_PASSWORD = 0x400;

// Connection states.
inline constexpr DWORD CONN_IDLE = 0;
inline constexpr DWORD CONN_CONNECTING = 1;
inline constexpr DWORD CONN_CONNECTED = 2;
inline constexpr DWORD CONN_CLOSED = 3;

inline constexpr WORD NETFLAG_SERVER = 0x0001;

inline constexpr WORD kDefaultNetPort = 34567;
inline constexpr DWORD kDefaultDeadPeerMs = 120000;
inline constexpr DWORD kNetChunkSize = 16384;
// The largest message data a peer may announce; a bigger head closes the
// connection rather than growing the buffer.
inline constexpr DWORD kMaxNetMessage = 64u * 1024 * 1024;
inline constexpr WORD kMaxClientSlots = 64;
// The most data a message of the type can carry: its layout's largest for
// the messages of a few fields, the cap for those of documents and files;
// 0 for a type that no message has.
DWORD NetMessageLengthLimit(WORD type);

// Text shown when a client cannot reach its server.
inline constexpr unsigned IDS_NET_CONNECT_FAILED = 58212;

// What the network takes from the settings; the application fills it.
struct NetSettings {
    WORD nPort = kDefaultNetPort;
    WORD nFlags = NETFLAG_SERVER;       // bit 0: server
    WORD nClientSlots = 1;              // server: connection slots (clamped)
    DWORD nProtocol = 0;                // 0 = TCP/IP, the only one
    std::string strServerAddress;       // client: "a.b.c.d[:port]" or "host[:port]"
    std::string strPermittedClients = CPermittedAddresses::kDefault;  // server
    DWORD nDeadPeerTimeout = kDefaultDeadPeerMs;                      // client
};

// The number of client slots from the stored setting (a double): truncated
// and clamped to 0..kMaxClientSlots; not-a-number gives 0.
WORD NetClientSlotsFromSetting(double value);

// What HandleNetMessage returns for a message whose body does not fit its
// type: the connection it came on is closed, as for a head that does not.
inline constexpr int kNetMessageMalformed = -1;

// The application side of the network.
class INetHost {
public:
    virtual ~INetHost() = default;
    // Queues a task to the user-interface thread and returns at once.
    virtual void QueueToUiThread(std::function<void()> task) = 0;
    // Run on the user-interface thread while the socket thread waits;
    // kNetMessageMalformed when the message did not read as its type.
    virtual int HandleNetMessage(WORD connection, DWORD type, CByteStream* stream) = 0;
    virtual BOOL ComposeNetMessage(WORD connection, DWORD type, CByteStream* stream) = 0;
    // Called on socket threads; must not wait for the user-interface thread.
    virtual void NotifyClientConnected(WORD index) = 0;
    virtual void PostWarning(unsigned textId) = 0;
    virtual void CloseAllDocuments() = 0;
};

class CNetwork;

class CNetConnection : public CEventSocket {
public:
    CNetConnection(CNetwork* owner, WORD index);
    ~CNetConnection() override;

    BOOL Send(WORD type, CByteStream* stream);
    void SendPending();
    void ConnInit(WORD pendingBits);
    void Restart();
    void ClearQueue();

    void SetPendingBits(WORD bits, BOOL set);
    WORD GetPendingBits();
    DWORD GetState() const { return m_nState.load(); }
    WORD GetIndex() const { return m_nIndex; }
    void SetServerAddress(const CSocketAddress& a) { m_serverAddress = a; }

protected:
    void OnClose(int error) override;
    void OnConnect(int error) override;
    void OnRead(int error) override;
    void OnStart() override;
    void OnWriteComplete(int error, DWORD bytes) override;
    void OnTerminate() override;
    void OnTimeout() override;

private:
    friend class CNetListener;
    friend class CNetwork;

    bool IsClient() const;
    void SendNext();
    void SendChunk();
    void ConnectFailed(int error);
    void ResetReceive();
    BOOL SendKeepAlive();
    // Hands one call to the user-interface thread and waits for its result;
    // 0 when the thread is asked to stop first.
    int CallUi(bool compose, DWORD type, CByteStream* stream);

    CNetwork* m_pOwner;
    WORD m_nIndex;
    WORD m_nPending = 0;
    DWORD m_nConnectTime = 0;
    WORD m_nRecvSequence = 0;
    DWORD m_nExpected = 0;
    DWORD m_nReceived = 0;
    DWORD m_nHeadTime = 0;
    std::unique_ptr<BYTE[]> m_recvBuffer;  // m_nExpected bytes
    BYTE m_head[kNetHeadSize] = {};
    DWORD m_nHeadBytes = 0;  // bytes of a head that arrived in pieces
    std::recursive_timed_mutex m_recvLock;
    WORD m_nSendSequence = 0;
    DWORD m_nBytesSent = 0;
    WORD m_nRecvType = 0;
    std::recursive_mutex m_pendingLock;
    std::deque<std::vector<BYTE>> m_queue;
    std::recursive_mutex m_queueLock;
    bool m_bWriting = false;     // a chunk of the head message is being written
    unsigned m_nQueueEpoch = 0;  // counts emptyings of the queue
    unsigned m_nWriteEpoch = 0;  // the epoch of the chunk being written
    BOOL m_bReportConnectErrors = TRUE;
    std::atomic<DWORD> m_nLastActivity{0};
    std::atomic<DWORD> m_nLastSend{0};
    std::atomic<DWORD> m_nState{CONN_IDLE};
    CSocketAddress m_serverAddress;
    std::atomic<LONG> m_nTimeoutGuard{0};
};

class CNetListener : public CEventSocket {
public:
    explicit CNetListener(CNetwork* owner);
    ~CNetListener() override;

protected:
    void OnClose(int error) override;
    void OnAccept(int error) override;
    void OnStart() override;
    void OnTerminate() override;

private:
    CNetwork* m_pOwner;
};

class CNetwork {
public:
    explicit CNetwork(INetHost* host);
    ~CNetwork();
    CNetwork(const CNetwork&) = delete;
    CNetwork& operator=(const CNetwork&) = delete;

    BOOL Open(const NetSettings* settings);
    void Close();

    void SetPending(WORD index, WORD bits, BOOL set, BOOL allOthers);
    void NotifyAll(WORD bits);
    BOOL SendToServer(WORD type, CByteStream* stream);
    BOOL SendTo(WORD index, WORD type, CByteStream* stream);

    BOOL IsServer() const { return (m_nMode & NETFLAG_SERVER) != 0; }
    DWORD GetSlotCount() const { return m_nSlots; }
    // The port the server listens on (0 when it does not).
    WORD GetListenPort() const;
    DWORD GetDeadPeerTimeout() const { return m_nDeadPeerTimeout; }
    INetHost* Host() const { return m_pHost; }
    // The hand-off of the socket threads to the user-interface thread, open
    // from Open to Close (nullptr outside).
    CUiThreadCalls* UiCalls() const { return m_pUiCalls.get(); }
    const CPermittedAddresses& PermittedClients() const { return m_permitted; }

private:
    friend class CNetListener;

    INetHost* m_pHost;
    WORD m_nMode = 0;
    DWORD m_nSlots = 0;
    std::unique_ptr<CNetListener> m_pListener;
    std::vector<std::unique_ptr<CNetConnection>> m_slots;
    DWORD m_nDeadPeerTimeout = kDefaultDeadPeerMs;
    CPermittedAddresses m_permitted;
    std::unique_ptr<CUiThreadCalls> m_pUiCalls;
};
