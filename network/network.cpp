/*
 * Carries framed messages between one server and its clients over TCP. CNetwork owns the
 * connection slots, a client having one, and on a server the listener that attaches accepted
 * sockets to free slots. Outgoing messages are copied into a slot's queue and written chunk by
 * chunk, each completed write starting the next. Incoming bytes are gathered into an eight-byte
 * head and then a body, and a whole message goes to the host through CallUi. Pending bits mark
 * what a slot still has to send, and OnTimeout works them off, reconnects a client and keeps an
 * idle link alive. Locks are taken in the order receive, pending, queue.
 */
#include "network/network.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include "network/net_log.h"
#include "platform/clock.h"

// Writes byte by byte with the low byte first, so the layout depends neither on the machine's byte
// order nor on structure padding. A length of 0x12345 goes out as 45 23 01 00.
void WriteNetHead(const NETHEAD& h, BYTE out[kNetHeadSize]) {
    out[0] = static_cast<BYTE>(h.nLength);
    out[1] = static_cast<BYTE>(h.nLength >> 8);
    out[2] = static_cast<BYTE>(h.nLength >> 16);
    out[3] = static_cast<BYTE>(h.nLength >> 24);
    out[4] = static_cast<BYTE>(h.nSequence);
    out[5] = static_cast<BYTE>(h.nSequence >> 8);
    out[6] = static_cast<BYTE>(h.nType);
    out[7] = static_cast<BYTE>(h.nType >> 8);
}

NETHEAD ReadNetHead(const BYTE in[kNetHeadSize]) {
    NETHEAD h;
    // Each byte is widened to DWORD before the shift; as a plain int, a top byte of 0x80 or more
    // would be shifted into the sign bit.
    h.nLength = DWORD{in[0]} | DWORD{in[1]} << 8 | DWORD{in[2]} << 16 | DWORD{in[3]} << 24;
    h.nSequence = static_cast<WORD>(in[4] | in[5] << 8);
    h.nType = static_cast<WORD>(in[6] | in[7] << 8);
    return h;
}

// Gives the largest body a type can have, so that OnRead can refuse a head before it allocates. A
// counted string takes up to 65537 bytes, so a file request may have 3 * 65537 + 1 = 196612. Zero
// means that no message with data has this type; a keep-alive falls there too. A field added to a
// message must be added here as well.
DWORD NetMessageLengthLimit(WORD type) {
    constexpr DWORD text = 2 + 0xFFFF;  // a counted string
    switch (type) {
    case NETMSG_CONFIGURATIONS:
    case NETMSG_FILE_LISTS:
    case NETMSG_FILE_DATA:
    case NETMSG_DOC_SECTION: return kMaxNetMessage;
    case NETMSG_FILE_REQUEST: return 3 * text + 1;
    case NETMSG_DELETE_FILE: return 2 + text + 2 + 2;
    case NETMSG_ADMIN_PASSWORD: return text;
    case NETMSG_EVENT: return text + 3 * 2;
    case NETMSG_OPEN_REQUEST: return 2 * text;
    case NETMSG_WRITE_ALL: return 1 + 2 * text;
    default: return 0;
    }
}

WORD NetClientSlotsFromSetting(double value) {
    if (!(value >= 1.0)) return 0;  // also not-a-number
    // The cap is applied before the cast, because converting a double beyond the range of WORD is
    // undefined. In range the fraction is dropped: 2.9 gives 2.
    if (value >= kMaxClientSlots) return kMaxClientSlots;
    return static_cast<WORD>(value);
}

namespace {

// Serves as the time-out given to each connection's socket and as the lower bound of the
// keep-alive interval.
constexpr DWORD kSocketTimeoutMs = 500;
constexpr auto kRecvLockWait = std::chrono::milliseconds(500);

DWORD Now() { return platform::GetTickCount(); }

}  // namespace

// ---------------------------------------------------------------------------
// CNetConnection

CNetConnection::CNetConnection(CNetwork* owner, WORD index)
    : CEventSocket(kSocketTimeoutMs, 0, "zv-net-conn"), m_pOwner(owner), m_nIndex(index) {}

CNetConnection::~CNetConnection() {
    // The thread is stopped here, while the queue, locks and buffers that its handlers use still
    // exist.
    StopThread();
    ClearQueue();
}

bool CNetConnection::IsClient() const { return !m_pOwner->IsServer(); }

void CNetConnection::SetPendingBits(WORD bits, BOOL set) {
    std::lock_guard lock(m_pendingLock);
    if (set)
        m_nPending = static_cast<WORD>(m_nPending | bits);
    else
        m_nPending = static_cast<WORD>(m_nPending & ~bits);
}

WORD CNetConnection::GetPendingBits() {
    std::lock_guard lock(m_pendingLock);
    return m_nPending;
}

// Runs the host's compose or handle function on the user-interface thread and waits for its
// result. Zero comes back when there is no host, when the call was cancelled, or when the
// connection is stopping, even if the host did its work. SendPending takes zero as nothing to
// send.
int CNetConnection::CallUi(bool compose, DWORD type, CByteStream* stream) {
    INetHost* host = m_pOwner->Host();
    CUiThreadCalls* calls = m_pOwner->UiCalls();
    if (!host || !calls || StopEvent().IsSet()) return 0;
    int result = 0;
    const WORD index = m_nIndex;
    // The work uses the caller's stream: a call cancelled before it began
    // never runs, one that began is waited for.
    if (!calls->Run([&] {
            result = compose ? host->ComposeNetMessage(index, type, stream) : host->HandleNetMessage(index, type, stream);
        }))
        return 0;
    return StopEvent().IsSet() ? 0 : result;
}

void CNetConnection::ClearQueue() {
    std::lock_guard lock(m_queueLock);
    m_queue.clear();
    m_nBytesSent = 0;
    m_bWriting = false;
    // A write may still be under way when the queue is emptied. The new epoch lets OnWriteComplete
    // see that the finished bytes belonged to a message that is gone.
    ++m_nQueueEpoch;
}

// The callers hold the receive lock. A zero m_nExpected together with zero m_nHeadBytes means that
// the next byte is the first of a new head.
void CNetConnection::ResetReceive() {
    m_nRecvSequence = 0;
    m_nExpected = 0;
    m_nReceived = 0;
    m_nHeadTime = 0;
    m_nRecvType = 0;
    m_nHeadBytes = 0;
    m_recvBuffer.reset();
}

void CNetConnection::ConnInit(WORD pendingBits) {
    {
        std::lock_guard recv(m_recvLock);
        std::lock_guard pend(m_pendingLock);
        std::lock_guard queue(m_queueLock);
        // ClearQueue() takes the queue lock again on this same thread, so that lock has to be a
        // recursive one.
        ClearQueue();
        m_nPending = pendingBits;
        ResetReceive();
        m_nSendSequence = 0;
        m_nBytesSent = 0;
        const DWORD now = Now();
        m_nConnectTime = now;
        m_nLastActivity = now;
        m_nLastSend = now;
    }
    // Set only after queue, counters and times are fresh, because SendPending, SendTo and
    // SendToServer go ahead as soon as they see this state.
    m_nState = CONN_CONNECTED;
    // A connection that worked allows ConnectFailed to warn the user again the next time.
    m_bReportConnectErrors = TRUE;
    NetLogText(m_nIndex, "ConnInit()");
}

// A client gets a new socket and goes idle, and OnTimeout then connects it again. A server slot,
// or a client whose socket cannot be made anew, stops its thread instead. Callers that held the
// receive or queue lock release it first.
void CNetConnection::Restart() {
    if (IsClient() && Recreate(SOCK_STREAM, FD_READ | FD_CONNECT | FD_CLOSE, CSocketAddress())) {
        m_nState = CONN_IDLE;
        // The bits described what the lost connection still owed; ConnInit sets those of the next
        // one.
        SetPendingBits(0xFFFF, FALSE);
        return;
    }
    StopThread();
}

// TRUE means queued, not delivered. The data is copied behind room left for the head, so the
// caller's stream is no longer needed after the return.
BOOL CNetConnection::Send(WORD type, CByteStream* stream) {
    const DWORD length = stream ? stream->GetLength() : 0;
    // Only a keep-alive travels without data: a receiver drops the
    // connection on any other empty message, and on one beyond the cap.
    if (length > kMaxNetMessage || (length == 0 && type != NETMSG_KEEPALIVE)) return FALSE;
    const BYTE* data = length ? stream->GetBuffer() : nullptr;
    if (length && !data) return FALSE;
    std::vector<BYTE> message;
    try {
        message.resize(kNetHeadSize + length);
    } catch (const std::bad_alloc&) {
        return FALSE;
    }
    if (length) std::memcpy(message.data() + kNetHeadSize, data, length);
    std::lock_guard lock(m_queueLock);
    // The number is given and the message queued under one lock, so sequence numbers leave in the
    // order of the queue even when several threads send.
    ++m_nSendSequence;
    WriteNetHead(NETHEAD{length, m_nSendSequence, type}, message.data());
    m_queue.push_back(std::move(message));
    m_nLastSend = Now();
    // With a write under way nothing is started here; OnWriteComplete moves on to this message
    // when its turn comes.
    if (!m_bWriting) SendNext();
    return TRUE;
}

// Under the queue lock: writes the next chunk of the head message.
void CNetConnection::SendChunk() {
    const std::vector<BYTE>& m = m_queue.front();
    const DWORD rest = static_cast<DWORD>(m.size()) - m_nBytesSent;
    if (CEventSocket::Send(m.data() + m_nBytesSent, std::min(rest, kNetChunkSize))) {
        m_bWriting = true;
        m_nWriteEpoch = m_nQueueEpoch;
    }
}

void CNetConnection::SendNext() {
    std::lock_guard lock(m_queueLock);
    // Only one write runs at a time. Starting another would reset m_nBytesSent in the middle of a
    // message.
    if (m_queue.empty() || m_bWriting) return;
    m_nBytesSent = 0;
    SendChunk();
}

BOOL CNetConnection::SendKeepAlive() { return Send(NETMSG_KEEPALIVE, nullptr); }

void CNetConnection::OnWriteComplete(int error, DWORD bytes) {
    if (error) {
        NetLogError(m_nIndex, static_cast<DWORD>(error), "OnWriteComplete() -> Restart()");
        Restart();
        return;
    }
    std::unique_lock lock(m_queueLock);
    m_bWriting = false;
    if (m_nWriteEpoch != m_nQueueEpoch) {  // the queue was emptied under the write
        // The bytes just written are not counted against the new head message, which starts from
        // its first byte.
        if (!m_queue.empty()) {
            m_nBytesSent = 0;
            SendChunk();
        }
        return;
    }
    if (m_queue.empty()) return;
    m_nBytesSent += bytes;
    const DWORD total = static_cast<DWORD>(m_queue.front().size());
    // The total includes the head: a body of 100 bytes makes 108. Less than that sends the next
    // chunk, exactly that drops the message and starts the next one.
    if (m_nBytesSent < total) {
        SendChunk();
    } else if (m_nBytesSent == total) {
        m_queue.pop_front();
        m_nBytesSent = 0;
        if (!m_queue.empty()) SendChunk();
    } else {
        // More bytes reported than the message has means the count no longer fits the queue, so
        // the connection starts over, with the lock released first.
        lock.unlock();
        Restart();
    }
}

// Sends one message per round and reads the bits anew each time, in the order configurations, file
// lists, password. With none of these bits set it asks the host for document sections until the
// host has no more.
void CNetConnection::SendPending() {
    for (;;) {
        if (StopEvent().IsSet() || m_nState.load() != CONN_CONNECTED) return;
        const WORD pending = GetPendingBits();
        WORD type = NETMSG_DOC_SECTION;
        WORD bit = 0;
        if (pending & NETPEND_CONFIGURATIONS) {
            type = NETMSG_CONFIGURATIONS;
            bit = NETPEND_CONFIGURATIONS;
        } else if (pending & NETPEND_FILE_LISTS) {
            type = NETMSG_FILE_LISTS;
            bit = NETPEND_FILE_LISTS;
        } else if (pending & NETPEND_ADMIN_PASSWORD) {
            type = NETMSG_ADMIN_PASSWORD;
            bit = NETPEND_ADMIN_PASSWORD;
        }
        CByteStream stream(TRUE, FALSE, 8000);
        // When nothing was composed the bit stays set, so the same message is tried at the next
        // time-out and those after it in the order wait.
        if (!CallUi(true, type, &stream)) return;
        if (!Send(type, &stream)) return;
        // Cleared only once the message is queued, so a failed Send() is tried again later.
        if (bit) SetPendingBits(bit, FALSE);
    }
}

void CNetConnection::OnStart() {
    // A slot that the listener filled is already connected when its thread starts, and owes the
    // new client everything. A client's fresh socket is not connected yet and is set up from
    // OnConnect.
    if (IsConnected())
        ConnInit(NETPEND_CONNECTED | NETPEND_CONFIGURATIONS | NETPEND_FILE_LISTS | NETPEND_ADMIN_PASSWORD);
}

void CNetConnection::OnConnect(int error) {
    if (!error) {
        ConnInit(NETPEND_CONNECTED);
        return;
    }
    ConnectFailed(error);
}

void CNetConnection::ConnectFailed(int error) {
    // Attempts repeat as long as the server is away, so the log entry, the warning and the closing
    // of documents happen only for the first failure after a connection.
    if (m_bReportConnectErrors) {
        NetLogError(m_nIndex, static_cast<DWORD>(error), "OnConnect() - errcode -> Restart()");
        if (INetHost* host = m_pOwner->Host()) {
            host->PostWarning(IDS_NET_CONNECT_FAILED);
            host->CloseAllDocuments();
        }
        m_bReportConnectErrors = FALSE;
    }
    Restart();
}

void CNetConnection::OnTimeout() {
    // A call that comes while another is still inside returns at once. The Release object clears
    // the guard on every way out, early returns included.
    if (m_nTimeoutGuard.exchange(1)) return;
    struct Release {
        std::atomic<LONG>& g;
        ~Release() { g = 0; }
    } release{m_nTimeoutGuard};

    const DWORD state = m_nState.load();
    if (state == CONN_CONNECTED) {
        const DWORD dead = m_pOwner->GetDeadPeerTimeout();
        // The unsigned difference stays right when the tick counter wraps: from 0xFFFFFF00 to
        // 0x00000100 it gives 512.
        if (IsClient() && Now() - m_nLastActivity.load() > dead) {
            NetLogText(m_nIndex, "OnTimeout() - death -> restart");
            Restart();
            return;
        }
        SendPending();
        // The client restarts a connection on which nothing arrived for the
        // dead-peer time; an idle server speaks up well before that.
        if (!IsClient() && !StopEvent().IsSet()) {
            // A quarter of the dead-peer time leaves room for several tries. 20000 ms gives 5000;
            // 1000 ms would give 250 and is raised to 500.
            const DWORD interval = std::max<DWORD>(m_pOwner->GetDeadPeerTimeout() / 4, kSocketTimeoutMs);
            bool idle;
            {
                std::lock_guard lock(m_queueLock);
                idle = m_queue.empty();
            }
            // A message still in the queue will reach the client by itself, so only an empty queue
            // calls for a keep-alive.
            if (idle && Now() - m_nLastSend.load() >= interval) SendKeepAlive();
        }
    } else if (state == CONN_IDLE && IsClient()) {
        // Set before Connect(), so that the following time-outs do not start a second attempt
        // while this one is open.
        m_nState = CONN_CONNECTING;
        if (!Connect(m_serverAddress)) {
            const int err = GetLastError();
            // A connect that fails at once (no route, unknown host name) is
            // told to the user like one that fails later, then retried.
            if (err != EINPROGRESS && err != EWOULDBLOCK) {
                // An attempt merely in progress keeps the connecting state and ends in OnConnect;
                // here there will be no such call, so the state goes back to idle for the next
                // try.
                m_nState = CONN_IDLE;
                ConnectFailed(err);
            }
        }
    }
}

// Each call reads at most the rest of one head and then part of one body, limited to the bytes
// that were waiting at the start. What is left over, such as the next message, is taken when the
// socket signals again.
void CNetConnection::OnRead(int error) {
    if (error) {
        NetLogError(m_nIndex, static_cast<DWORD>(error), "OnRead() - errcode -> Restart()");
        Restart();
        return;
    }
    const int fd = SocketFd();
    int waiting = 0;
    if (::ioctl(fd, FIONREAD, &waiting) != 0) {
        NetLogError(m_nIndex, static_cast<DWORD>(errno), "OnRead() - ioctlsocket -> Restart()");
        Restart();
        return;
    }
    if (waiting <= 0) return;
    const DWORD now = Now();
    // Any bytes count as a sign of life, even part of a head, so a long message that arrives
    // slowly does not trip the client's dead-peer check.
    m_nLastActivity = now;
    std::unique_lock lock(m_recvLock, std::defer_lock);
    if (!lock.try_lock_for(kRecvLockWait)) return;  // the socket signals again

    DWORD left = static_cast<DWORD>(waiting);
    if (m_nExpected == 0) {
        // A head may arrive in pieces: keep what came and wait for the rest,
        // so that the socket is drained and does not signal in a loop.
        if (m_nHeadBytes == 0) m_nHeadTime = now ? now : 1;
        // Asks only for what the head lacks: with 3 bytes already kept, at most 5 more, so no body
        // byte lands in the head buffer.
        const DWORD want = std::min<DWORD>(kNetHeadSize - m_nHeadBytes, left);
        const ssize_t n = ::recv(fd, m_head + m_nHeadBytes, want, MSG_DONTWAIT);
        if (n < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return;
            NetLogError(m_nIndex, static_cast<DWORD>(errno), "OnRead() - recv head -> Restart()");
            lock.unlock();
            Restart();
            return;
        }
        if (n == 0) {
            NetLogText(m_nIndex, "OnRead() - rlen<sizeof(head) -> Restart()");
            lock.unlock();
            Restart();
            return;
        }
        m_nHeadBytes += static_cast<DWORD>(n);
        left -= static_cast<DWORD>(n);
        if (m_nHeadBytes < kNetHeadSize) return;
        // The head is whole, so the counter starts again for the message after this one.
        m_nHeadBytes = 0;
        const NETHEAD head = ReadNetHead(m_head);
        m_nRecvSequence = head.nSequence;
        m_nRecvType = head.nType;
        // A keep-alive has done its work by updating m_nLastActivity; no body follows and the next
        // byte begins a new head.
        if (head.nLength == 0 && head.nType == NETMSG_KEEPALIVE) return;
        // A type that no message has (a keep-alive that carries data among
        // them) would hand bytes to the application under a type nobody
        // reads: the peer is not one of ours, or the stream is out of step.
        if (NetMessageLengthLimit(head.nType) == 0) {
            NetLogText(m_nIndex, "OnRead() - message type -> Restart()");
            ResetReceive();
            lock.unlock();
            Restart();
            return;
        }
        // A head of no data or of more than its type carries is refused
        // before a buffer is grown for it.
        bool grown = head.nLength != 0 && head.nLength <= NetMessageLengthLimit(head.nType);
        if (grown) {
            try {
                // Not cleared: every byte is received before it is read, and
                // pages are taken only as the data arrives.
                m_recvBuffer = std::make_unique_for_overwrite<BYTE[]>(head.nLength);
            } catch (const std::bad_alloc&) {
                grown = false;
            }
        }
        if (!grown) {
            NetLogText(m_nIndex, "OnRead() - realloc()");
            ResetReceive();
            lock.unlock();
            Restart();
            return;
        }
        // A value other than zero switches the following calls to reading the body, which is why a
        // zero length must not get this far.
        m_nExpected = head.nLength;
        m_nReceived = 0;
    }
    if (left == 0) return;

    // Stops at the end of this message: with 100 expected, 60 received and 200 waiting it takes
    // 40, and the other 160 stay in the socket.
    const DWORD want = std::min(m_nExpected - m_nReceived, left);
    const ssize_t n = ::recv(fd, m_recvBuffer.get() + m_nReceived, want, MSG_DONTWAIT);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return;
    // Zero means that the peer closed in the middle of a message. That sets no errno, so
    // ECONNRESET is logged in its place.
    if (n <= 0) {
        NetLogError(m_nIndex, static_cast<DWORD>(n < 0 ? errno : ECONNRESET), "OnRead() - recv data");
        lock.unlock();
        Restart();
        return;
    }
    m_nReceived += static_cast<DWORD>(n);
    if (m_nReceived < m_nExpected) return;

    // Complete: take the message out of the receive state and hand it over
    // without holding the lock, so that nobody waits on the user's thread.
    const std::unique_ptr<BYTE[]> data = std::move(m_recvBuffer);
    const DWORD length = m_nExpected;
    const WORD type = m_nRecvType;
    // Back to waiting for a head before the lock is released, so the receive state is consistent
    // while the host handles the message.
    m_nExpected = 0;
    m_nReceived = 0;
    lock.unlock();
    CByteStream stream(data.get(), static_cast<UINT>(length), FALSE);
    // Only a message the host calls malformed ends the connection; a call that was cancelled or
    // stopped does not.
    if (CallUi(false, type, &stream) == kNetMessageMalformed) {
        NetLogText(m_nIndex, "OnRead() - malformed message -> Restart()");
        Restart();
    }
}

void CNetConnection::OnClose(int error) {
    if (error)
        NetLogError(m_nIndex, static_cast<DWORD>(error), "OnClose() - errcode ->Restart()");
    else
        NetLogText(m_nIndex, "OnClose()");
    // Set first, so that no new message is accepted for sending while the queue and the bits are
    // cleared.
    m_nState = CONN_CLOSED;
    {
        std::lock_guard recv(m_recvLock);
        std::lock_guard pend(m_pendingLock);
        ClearQueue();
        m_nPending = 0;
    }
    if (IsClient()) {
        if (INetHost* host = m_pOwner->Host()) host->CloseAllDocuments();
        // The client makes a new socket and tries again, while a server slot ends its thread and
        // can take another client once it has no socket.
        Restart();
    } else {
        StopThread();
    }
}

void CNetConnection::OnTerminate() {
    ClearQueue();
    if (!IsClient()) m_nState = CONN_CLOSED;
    NetLogText(m_nIndex, "Terminate");
}

// ---------------------------------------------------------------------------
// CNetListener

// The listening socket has nothing to do without an event: no time-out wakes
// its thread.
CNetListener::CNetListener(CNetwork* owner) : CEventSocket(0, 0, "zv-net-listen"), m_pOwner(owner) {}

CNetListener::~CNetListener() { StopThread(); }

void CNetListener::OnStart() { NetLogText(-1, "Listening start"); }

void CNetListener::OnTerminate() { NetLogText(-1, "Listening stop"); }

void CNetListener::OnClose(int error) {
    // An error is logged and the listener stays; only a regular close stops its thread.
    if (error) {
        NetLogError(-1, static_cast<DWORD>(error), "OnClose() - errcode");
        return;
    }
    if (!ShutDown()) NetLogError(-1, static_cast<DWORD>(GetLastError()), "OnClose() - ShutDown()");
    StopThread();
}

void CNetListener::OnAccept(int error) {
    if (error) {
        NetLogError(-1, static_cast<DWORD>(error), "OnAccept() - errcode");
        return;
    }
    CSocketAddress peer;
    const int fd = Accept(&peer);
    if (fd < 0) {
        NetLogError(-1, static_cast<DWORD>(GetLastError()), "OnAccept() - Accept()");
        return;
    }
    // The address is checked before a slot is looked for, so a refused peer cannot take one up.
    // Until a slot has taken over the descriptor, each way out has to close it here.
    if (!m_pOwner->m_permitted.IsPermitted(peer.GetIpv4())) {
        const std::string text = "OnAccept() - refused " + peer.ToString();
        NetLogText(-1, text.c_str());
        ::close(fd);
        return;
    }
    CNetConnection* slot = nullptr;
    for (auto& s : m_pOwner->m_slots)
        if (!s->HasSocket()) {
            slot = s.get();
            break;
        }
    if (!slot) {
        NetLogText(-1, "OnAccept() - closesocket()");
        ::close(fd);
        return;
    }
    BOOL attached;
    {
        // ConnInit on the slot's own thread needs these two locks, so it waits until Attach() is
        // done. Its connected state therefore comes after the idle state set below and is not
        // overwritten by it.
        std::lock_guard recv(slot->m_recvLock);
        std::lock_guard pend(slot->m_pendingLock);
        slot->m_nState = CONN_IDLE;
        attached = slot->Attach(fd, FD_READ | FD_WRITE | FD_CLOSE);
    }
    if (!attached) {
        NetLogError(-1, static_cast<DWORD>(slot->GetLastError()), "OnAccept() - Accept()");
        return;
    }
    if (INetHost* host = m_pOwner->Host()) host->NotifyClientConnected(slot->GetIndex());
}

// ---------------------------------------------------------------------------
// CNetwork

CNetwork::CNetwork(INetHost* host) : m_pHost(host) {}

CNetwork::~CNetwork() { Close(); }

BOOL CNetwork::Open(const NetSettings* s) {
    // Anything open goes first, so opening again replaces the old network, and a null settings
    // pointer simply closes it.
    Close();
    if (!s) return FALSE;
    if (m_pHost)
        m_pUiCalls = std::make_unique<CUiThreadCalls>(
            [host = m_pHost](std::function<void()> work) { host->QueueToUiThread(std::move(work)); });
    m_nMode = s->nFlags;
    m_nDeadPeerTimeout = s->nDeadPeerTimeout ? s->nDeadPeerTimeout : kDefaultDeadPeerMs;

    if (IsServer()) {
        std::string bad;
        // One unreadable entry keeps the server from opening at all, rather than running with part
        // of the list.
        if (!m_permitted.Parse(s->strPermittedClients, &bad)) {
            const std::string text = "Open() - Server - permitted client address " + bad;
            NetLogText(-1, text.c_str());
            return FALSE;
        }
        m_nSlots = std::min<DWORD>(s->nClientSlots, kMaxClientSlots);
        for (DWORD i = 0; i < m_nSlots; ++i)
            m_slots.push_back(std::make_unique<CNetConnection>(this, static_cast<WORD>(i)));
        // Created after the slots, because OnAccept searches m_slots from the listener's thread as
        // soon as clients can arrive.
        m_pListener = std::make_unique<CNetListener>(this);
        if (!m_pListener->Create(SOCK_STREAM, FD_ACCEPT | FD_CLOSE, CSocketAddress(0, 0, 0, 0, s->nPort)) ||
            !m_pListener->Listen(SOMAXCONN)) {
            NetLogError(-1, static_cast<DWORD>(m_pListener->GetLastError()), "Open() - Server");
            Close();
            return FALSE;
        }
        return TRUE;
    }

    CSocketAddress server;
    if (s->strServerAddress.empty()) return FALSE;
    if (!server.Parse(s->strServerAddress.c_str())) {
        NetLogError(-1, EINVAL, "Open() - Client");
        return FALSE;
    }
    // A port written in the server address wins; the general port setting only fills in for a
    // missing one.
    if (server.GetPort() == 0) server.SetPort(s->nPort);
    m_nSlots = 1;
    m_slots.push_back(std::make_unique<CNetConnection>(this, 0));
    // Must come before Create(), since OnTimeout connects to this address from the socket's
    // thread.
    m_slots[0]->SetServerAddress(server);
    if (!m_slots[0]->Create(SOCK_STREAM, FD_ALL_EVENTS, CSocketAddress())) {
        NetLogError(-1, static_cast<DWORD>(m_slots[0]->GetLastError()), "Open() - Client");
        Close();
        return FALSE;
    }
    return TRUE;
}

void CNetwork::Close() {
    // A socket thread waiting for the user-interface thread returns at once,
    // so that the threads can be stopped from there.
    if (m_pUiCalls) m_pUiCalls->CancelAll();
    // The listener first, so that no client is attached to a slot that is
    // going away; each destructor stops its thread.
    m_pListener.reset();
    m_slots.clear();
    m_nSlots = 0;
    // Released last, because connection threads use it in CallUi until clearing the slots has
    // stopped them.
    m_pUiCalls.reset();
}

// Asks the socket itself for the port it is bound to, not the settings; 0 when nothing is
// listening.
WORD CNetwork::GetListenPort() const {
    return m_pListener ? m_pListener->QueryLocalAddress().GetPort() : 0;
}

// Marks either the one slot or all except it: with four slots, index 2 and allOthers, the slots 0,
// 1 and 3. An index that no slot has then chooses all of them. Nothing is sent here; SendPending
// does that at a later time-out.
void CNetwork::SetPending(WORD index, WORD bits, BOOL set, BOOL allOthers) {
    for (std::size_t i = 0; i < m_slots.size(); ++i) {
        const bool chosen = allOthers ? i != index : i == index;
        if (chosen && m_slots[i]->HasSocket()) m_slots[i]->SetPendingBits(bits, set);
    }
}

void CNetwork::NotifyAll(WORD bits) {
    for (auto& slot : m_slots)
        if (slot->HasSocket()) slot->SetPendingBits(bits, TRUE);
}

BOOL CNetwork::SendToServer(WORD type, CByteStream* stream) {
    // Works only for a client, whose single slot is the link to the server; before Open() or after
    // Close() there is none and the call fails.
    if (IsServer() || m_slots.size() != 1) return FALSE;
    CNetConnection& c = *m_slots[0];
    if (c.GetState() != CONN_CONNECTED) return FALSE;
    return c.Send(type, stream);
}

BOOL CNetwork::SendTo(WORD index, WORD type, CByteStream* stream) {
    if (index >= m_slots.size()) return FALSE;
    CNetConnection& c = *m_slots[index];
    // A slot can have a socket before ConnInit has run on it, so the state is tested too; a
    // message queued earlier would be cleared there.
    if (!c.HasSocket() || c.GetState() != CONN_CONNECTED) return FALSE;
    return c.Send(type, stream);
}
