/*
 * Runs one socket on a thread of its own: each pass of the loop polls the stop event, the wake
 * event and the socket, turns the results into handler calls, then pushes on the outstanding write
 * and starts a queued connect. Called from outside that thread, Create and Attach first end the
 * previous thread, then install a descriptor, select events and start the loop. Other threads
 * leave work under a lock (Send, Connect) or in an atomic (SelectEvents) and set the wake event so
 * that the poll returns. The connection state decides what is polled for and how a result is read.
 */
#include "network/event_socket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/thread.h"

namespace {

// How long a stop request from another thread waits for the thread. Every
// wait inside the thread is bounded, so it always ends; the limit only
// decides when a slow end is worth waiting for without limit.
constexpr int kStopWaitMs = 20000;

// Reading SO_ERROR also clears it, so a second call for the same failure would return 0. After a
// non-blocking connect, 0 means that it succeeded.
int SocketError(int fd) {
    int err = 0;
    socklen_t len = sizeof err;
    if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0) return errno;
    return err;
}

}  // namespace

CEventSocket::CEventSocket(DWORD timeoutMs, DWORD resolveFlags, const char* threadName)
    : m_nTimeout(timeoutMs), m_nResolveFlags(resolveFlags), m_pszThreadName(threadName) {}

// Handlers may still run until the join is done, and by then the derived part of the object is
// gone. A derived class whose handlers use its own members has to stop the thread in its own
// destructor.
CEventSocket::~CEventSocket() {
    StopThread();
    if (m_thread.joinable()) m_thread.join();
    CloseFd();
}

// A std::thread stays joinable after its function has returned, so m_ended is needed to tell a
// finished thread from a running one.
bool CEventSocket::IsThreadRunning() const { return m_thread.joinable() && !m_ended.IsSet(); }

CSocketAddress CEventSocket::GetLocalAddress() const {
    std::lock_guard lock(m_addrLock);
    return m_local;
}

CSocketAddress CEventSocket::GetPeerAddress() const {
    std::lock_guard lock(m_addrLock);
    return m_peer;
}

// A socket bound to port 0 gets its real port from the system. m_local keeps the requested address
// until ResolveNames runs, while this shows the assigned port at once.
CSocketAddress CEventSocket::QueryLocalAddress() const {
    sockaddr_in sa{};
    socklen_t len = sizeof sa;
    const int fd = m_fd.load();
    if (fd < 0 || ::getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len) != 0) return CSocketAddress();
    return CSocketAddress(sa);
}

// Non-blocking mode keeps connect and accept from stalling the loop, which must stay able to see
// the stop event. Close-on-exec keeps the descriptor out of started programs.
int CEventSocket::NewSocket(int type) {
    const int fd = ::socket(AF_INET, type | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_TCP);
    if (fd < 0) {
        m_nLastError = errno;
        return -1;
    }
    // A restarted server must be able to listen on its port again at once,
    // while connections of the previous run are still winding down.
    const int on = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    return fd;
}

void CEventSocket::CloseFd() {
    // The exchange hands the descriptor to exactly one caller, so two overlapping calls cannot
    // close the same number twice.
    const int fd = m_fd.exchange(-1);
    if (fd >= 0) {
        ::shutdown(fd, SHUT_RDWR);
        ::close(fd);
    }
    m_state = SockState::None;
    // An unfinished write is dropped here without a call of OnWriteComplete.
    std::lock_guard lock(m_writeLock);
    m_bWritePending = false;
    m_writeData.clear();
}

BOOL CEventSocket::Create(int type, long events, const CSocketAddress& local) {
    StopThread();
    CloseFd();
    const int fd = NewSocket(type);
    if (fd < 0) return FALSE;
    m_fd = fd;
    m_state = SockState::Created;
    m_bWriteArmed = false;
    {
        // Bind falls back to the stored address when it is given a default one, so without this
        // reset a default local would bind to the address of the previous socket.
        std::lock_guard lock(m_addrLock);
        m_local = CSocketAddress();
        m_peer = CSocketAddress();
    }
    if (!SelectEvents(events) || !Bind(local) || !StartThread()) {
        const int err = m_nLastError;
        CloseFd();
        m_nLastError = err;
        return FALSE;
    }
    return TRUE;
}

// A default address means "use the stored one". The raw address is copied out so that the lock is
// not held during the system call.
BOOL CEventSocket::Bind(const CSocketAddress& local) {
    sockaddr_in sa;
    {
        std::lock_guard lock(m_addrLock);
        if (local != CSocketAddress()) m_local = local;
        sa = m_local.Raw();
    }
    if (::bind(m_fd.load(), reinterpret_cast<const sockaddr*>(&sa), sizeof sa) != 0) {
        m_nLastError = errno;
        return FALSE;
    }
    return TRUE;
}

BOOL CEventSocket::Recreate(int type, long events, const CSocketAddress& local) {
    if (!IsOwnThread()) return FALSE;
    CloseFd();
    // The dispatcher compares this number after a handler returns. The change makes it drop the
    // remaining poll results, which belong to the closed descriptor, and it counts even if
    // creating the new socket fails below.
    ++m_generation;
    const int fd = NewSocket(type);
    if (fd < 0) return FALSE;
    m_fd = fd;
    m_state = SockState::Created;
    m_bWriteArmed = false;
    {
        // Only the local address is cleared. The peer stays, so a Connect with a default address
        // after Recreate goes to the same peer again.
        std::lock_guard lock(m_addrLock);
        m_local = CSocketAddress();
    }
    if (!SelectEvents(events) || !Bind(local)) {
        const int err = m_nLastError;
        CloseFd();
        m_nLastError = err;
        return FALSE;
    }
    return TRUE;
}

// The mask replaces the earlier one as a whole. It does not switch off watching for a finished
// connect or the peer's close; there it only decides whether OnConnect or OnClose is called.
BOOL CEventSocket::SelectEvents(long events) {
    if (m_fd.load() < 0) {
        m_nLastError = EBADF;
        return FALSE;
    }
    m_nEvents = events;
    m_wake.Set();  // the thread polls for the new selection
    return TRUE;
}

BOOL CEventSocket::Listen(int backlog) {
    if (::listen(m_fd.load(), backlog) != 0) {
        m_nLastError = errno;
        return FALSE;
    }
    m_state = SockState::Listening;
    // Until now the state was one for which PollEvents asks nothing, so a thread already waiting
    // in poll would not notice incoming connections without this wake.
    m_wake.Set();
    return TRUE;
}

// A negative descriptor is refused after the thread has been stopped but before the old socket is
// closed. From then on the object owns fd and closes it itself if a later step fails. The state
// starts as Connected, so OnConnect is not called for an attached socket.
BOOL CEventSocket::Attach(int fd, long events) {
    StopThread();
    if (fd < 0) {
        m_nLastError = EBADF;
        return FALSE;
    }
    CloseFd();
    m_fd = fd;
    m_state = SockState::Connected;
    m_bWriteArmed = true;
    if (!SelectEvents(events) || !StartThread()) {
        const int err = m_nLastError;
        CloseFd();
        m_nLastError = err;
        return FALSE;
    }
    return TRUE;
}

// The caller owns the returned descriptor. On Linux an accepted socket does not inherit the
// non-blocking flag of the listening one, so it is asked for here. On failure *peer is left
// untouched.
int CEventSocket::Accept(CSocketAddress* peer) {
    sockaddr_in sa{};
    socklen_t len = sizeof sa;
    const int fd = ::accept4(m_fd.load(), reinterpret_cast<sockaddr*>(&sa), &len, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) {
        m_nLastError = errno;
        return -1;
    }
    if (peer) *peer = CSocketAddress(sa);
    return fd;
}

// From another thread TRUE only means that the request was stored. There is one slot, so a second
// call before the loop takes the first replaces its peer.
BOOL CEventSocket::Connect(const CSocketAddress& peer) {
    if (IsOwnThread()) return DoConnect(peer);
    if (!IsThreadRunning()) {
        m_nLastError = ENOTCONN;
        return FALSE;
    }
    {
        std::lock_guard lock(m_connectLock);
        m_bConnectQueued = true;
        m_queuedPeer = peer;
    }
    m_wake.Set();
    return TRUE;
}

BOOL CEventSocket::DoConnect(const CSocketAddress& peer) {
    CSocketAddress target;
    {
        std::lock_guard lock(m_addrLock);
        // A peer with neither a host name nor an address means "connect to the stored peer";
        // anything else becomes the stored peer for later calls.
        if (!peer.GetHostName().empty() || !peer.IsAnyAddress()) m_peer = peer;
        target = m_peer;
    }
    if (!target.GetHostName().empty()) {
        addrinfo hints{};
        hints.ai_family = AF_INET;
        hints.ai_socktype = SOCK_STREAM;
        addrinfo* found = nullptr;
        // The lookup blocks the socket's thread until it is answered. It works on the copy in
        // target, outside the lock, so the address getters need not wait for it.
        if (getaddrinfo(target.GetHostName().c_str(), nullptr, &hints, &found) != 0 || !found) {
            m_nLastError = EHOSTUNREACH;
            return FALSE;
        }
        // No service was passed to getaddrinfo, so its answer carries no usable port. Only the
        // first address found is taken and the port remains that of the target.
        const WORD port = target.GetPort();
        target.Raw().sin_addr = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr;
        target.SetPort(port);
        freeaddrinfo(found);
    }
    const sockaddr_in sa = target.Raw();
    const int fd = m_fd.load();
    if (fd < 0) {
        m_nLastError = EBADF;
        return FALSE;
    }
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&sa), sizeof sa) == 0) {
        // Done at once (possible on loopback): the socket reports itself
        // writable and OnConnect follows as for a connect under way.
        m_state = SockState::Connecting;
        return TRUE;
    }
    m_nLastError = errno;
    // Connecting makes PollEvents ask for POLLOUT, which reports the end of the attempt whether it
    // succeeded or failed. A caller has to check GetLastError for EINPROGRESS before treating
    // FALSE as a failure.
    if (errno == EINPROGRESS) {
        m_state = SockState::Connecting;
        return FALSE;
    }
    return FALSE;
}

// Nothing is sent here; the wake makes the loop call ProgressWrite. Data given while a connect is
// under way waits until the state is Connected. A length of 0 is accepted and completes with 0
// bytes.
BOOL CEventSocket::Send(const void* data, DWORD length) {
    std::lock_guard lock(m_writeLock);
    if (m_bWritePending) {
        m_nLastError = EALREADY;
        return FALSE;
    }
    if (m_fd.load() < 0) {
        m_nLastError = ENOTCONN;
        return FALSE;
    }
    const BYTE* p = static_cast<const BYTE*>(data);
    m_writeData.assign(p, p + length);
    m_nWritten = 0;
    m_bWritePending = true;
    m_wake.Set();
    return TRUE;
}

// The descriptor stays open and the state is unchanged. On a connected socket the loop then sees
// the hang-up and takes the same path as for a close by the peer.
BOOL CEventSocket::ShutDown() {
    if (::shutdown(m_fd.load(), SHUT_RDWR) != 0) {
        m_nLastError = errno;
        return FALSE;
    }
    return TRUE;
}

BOOL CEventSocket::IsConnected() const {
    sockaddr_in sa{};
    socklen_t len = sizeof sa;
    const int fd = m_fd.load();
    return fd >= 0 && ::getpeername(fd, reinterpret_cast<sockaddr*>(&sa), &len) == 0;
}

BOOL CEventSocket::StartThread() {
    if (m_fd.load() < 0) {
        m_nLastError = EBADF;
        return FALSE;
    }
    if (m_thread.joinable()) {
        if (!m_ended.IsSet()) return TRUE;  // already running
        // Assigning to a std::thread that is still joinable terminates the process, so a finished
        // thread is joined before the new one is stored.
        m_thread.join();
    }
    // The events are reset before the thread exists; a reset afterwards could wipe out the m_ended
    // of a thread that finished quickly, and StopThread would wait forever.
    m_stop.Reset();
    m_ended.Reset();
    m_dispatchDone.Reset();
    // Socket threads run outside the thread exception filter: a failure in
    // one is left to the process-wide filter.
    m_thread = std::thread([this] {
        platform::SetCurrentThreadName(m_pszThreadName);
        // The id is set before Run so that all handlers pass IsOwnThread. It is cleared before
        // m_ended is set, because the system may give the id of an ended thread to a new one.
        m_threadId = std::this_thread::get_id();
        Run();
        m_threadId = std::thread::id();
        m_ended.Set();
    });
    return TRUE;
}

void CEventSocket::StopThread() {
    // A thread cannot join itself, so a handler only leaves the request. The loop sees it at its
    // next poll.
    if (IsOwnThread()) {
        m_stop.Set();
        return;
    }
    if (!m_thread.joinable()) return;
    m_stop.Set();
    // The thread's own waits are bounded and watch the stop event; a thread
    // that is slower than the limit is still waited for, never abandoned
    // while it can touch this object.
    if (!m_ended.Wait(kStopWaitMs)) m_ended.Wait(-1);
    m_thread.join();
}

// The thread is not ended by this, and OnTerminate runs even if there was no socket. After a call
// from a handler it runs again when Run finishes, so an override must tolerate repeated calls.
void CEventSocket::CloseSocket() {
    if (m_fd.load() >= 0) {
        m_nEvents = 0;
        CloseFd();
    }
    OnTerminate();
}

// Runs at thread start and after each finished connect attempt. A host name already known is kept,
// and a lookup is made only if there is none and its flag is set. On an unconnected socket
// getpeername fails and the stored peer survives as the target for Connect. The lock is held
// during the lookups, so the address getters wait for them.
void CEventSocket::ResolveNames() {
    const int fd = m_fd.load();
    if (fd < 0) return;
    sockaddr_in sa{};
    socklen_t len = sizeof sa;
    std::lock_guard lock(m_addrLock);
    if (::getpeername(fd, reinterpret_cast<sockaddr*>(&sa), &len) == 0) {
        const std::string host = m_peer.GetHostName();
        m_peer = CSocketAddress(sa);
        m_peer.SetHostName(host);
        if (host.empty() && (m_nResolveFlags & RESOLVE_PEER)) {
            char name[NI_MAXHOST];
            // NI_NAMEREQD makes the call fail when there is no name; otherwise the numeric address
            // would be stored as a host name.
            if (getnameinfo(reinterpret_cast<sockaddr*>(&sa), len, name, sizeof name, nullptr, 0, NI_NAMEREQD) == 0)
                m_peer.SetHostName(name);
        }
    }
    len = sizeof sa;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len) == 0) {
        const std::string host = m_local.GetHostName();
        m_local = CSocketAddress(sa);
        m_local.SetHostName(host);
        if (host.empty() && (m_nResolveFlags & RESOLVE_LOCAL)) {
            char name[NI_MAXHOST];
            if (gethostname(name, sizeof name) == 0) {
                // A name that was cut to fit the buffer need not be terminated.
                name[sizeof name - 1] = '\0';
                m_local.SetHostName(name);
            }
        }
    }
}

void CEventSocket::Run() {
    ResolveNames();
    OnStart();
    while (WaitAndDispatch()) {
    }
    CloseSocket();
}

short CEventSocket::PollEvents() {
    const long mask = m_nEvents.load();
    switch (m_state.load()) {
        case SockState::Listening: return (mask & FD_ACCEPT) ? POLLIN : 0;
        case SockState::Connecting: return POLLOUT;
        case SockState::Connected: {
            short ev = POLLRDHUP;
            if (mask & FD_READ) ev |= POLLIN;
            bool writing;
            {
                std::lock_guard lock(m_writeLock);
                writing = m_bWritePending;
            }
            // A socket with free send space is writable all the time, so POLLOUT is requested only
            // while it has a use; otherwise poll would return at once in every pass. With FD_READ
            // selected, no write outstanding and nothing armed, the result is POLLRDHUP | POLLIN.
            if (writing || (m_bWriteArmed && (mask & FD_WRITE))) ev |= POLLOUT;
            return ev;
        }
        default: return 0;  // an idle or closed socket has nothing to report
    }
}

bool CEventSocket::Unchanged(unsigned generation) const {
    return m_generation.load() == generation && !m_stop.IsSet();
}

bool CEventSocket::DispatchNetworkEvents(short revents) {
    // Mask and descriptor are read once for the whole pass, so a selection changed inside OnRead
    // takes effect at the next poll.
    const unsigned gen = m_generation.load();
    const long mask = m_nEvents.load();
    const int fd = m_fd.load();
    switch (m_state.load()) {
        case SockState::Listening:
            if ((revents & POLLIN) && (mask & FD_ACCEPT)) OnAccept(0);
            return Unchanged(gen);
        case SockState::Connecting: {
            if (!(revents & (POLLOUT | POLLERR | POLLHUP))) return true;
            const int err = SocketError(fd);
            if (err == 0) {
                m_state = SockState::Connected;
                m_bWriteArmed = true;
            } else {
                // Back in Created the socket is no longer polled, so a failed connect is reported
                // once and the loop rests until a handler or another thread acts.
                m_state = SockState::Created;
            }
            // Done before OnConnect so that the handler already finds the real addresses of both
            // ends.
            ResolveNames();
            if (mask & FD_CONNECT) OnConnect(err);
            return Unchanged(gen);
        }
        case SockState::Connected: {
            // The end of the stream also raises POLLIN, so the count of unread bytes tells data
            // from a close. If the peer sends 100 bytes and closes, and OnRead takes 60, the next
            // pass finds 40 and calls OnRead again; OnClose(0) follows once the count is 0.
            int avail = 0;
            if (::ioctl(fd, FIONREAD, &avail) != 0) avail = 0;
            const bool error = revents & POLLERR;
            const bool read = (revents & POLLIN) && avail > 0 && (mask & FD_READ);
            const bool write = (revents & POLLOUT) && m_bWriteArmed && (mask & FD_WRITE);
            // The peer's close is reported once all its data was read.
            const bool close = error || ((revents & (POLLRDHUP | POLLHUP)) && avail == 0);
            if (read) {
                OnRead(0);
                if (!Unchanged(gen)) return false;
            }
            if (write) {
                // Arming happens only when a connection is established or attached, so OnWrite
                // comes once per connection. Later writes report through OnWriteComplete.
                m_bWriteArmed = false;
                OnWrite(0);
                if (!Unchanged(gen)) return false;
            }
            if (close) {
                const int err = error ? SocketError(fd) : 0;
                // Set before the handler, because the hang-up stays pending and would be reported
                // in every pass, and because a socket that OnClose creates must not have its new
                // state overwritten.
                m_state = SockState::Closed;
                if (mask & FD_CLOSE) OnClose(err);
                if (!Unchanged(gen)) return false;
            }
            return true;
        }
        default: return true;
    }
}

// Writes what the socket takes of the outstanding write; true when the write
// completed (or failed) and OnWriteComplete was called.
bool CEventSocket::ProgressWrite() {
    int err = 0;
    DWORD bytes = 0;
    {
        std::lock_guard lock(m_writeLock);
        if (!m_bWritePending) return false;
        const int fd = m_fd.load();
        while (m_nWritten < m_writeData.size()) {
            // MSG_NOSIGNAL turns a write to a closed connection into EPIPE instead of a signal
            // that would end the process. If 10000 bytes are outstanding and the socket takes
            // 6000, the next try gives EAGAIN; a later pass goes on at offset 6000 and reports
            // 10000 in total.
            const ssize_t n = ::send(fd, m_writeData.data() + m_nWritten, m_writeData.size() - m_nWritten,
                                     MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n > 0) {
                m_nWritten += static_cast<std::size_t>(n);
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return false;  // wait for POLLOUT
            err = n < 0 ? errno : EPIPE;
            break;
        }
        // A failed write reports 0 bytes even if part of the data has already gone out.
        bytes = err ? 0 : static_cast<DWORD>(m_nWritten);
        m_bWritePending = false;
        m_writeData.clear();
    }
    // Called after the lock is released and the pending flag cleared, so the handler may call Send
    // for the next block; m_writeLock is not recursive.
    OnWriteComplete(err, bytes);
    return true;
}

BOOL CEventSocket::WaitAndDispatch() {
    const int timeout = m_nTimeout ? static_cast<int>(m_nTimeout) : -1;
    if (!IsOwnThread()) {
        // Cleared first so that only a dispatch finishing after this point counts. Stop and end,
        // the first two in the list, give FALSE.
        m_dispatchDone.Reset();
        const int r = platform::WaitAny({&m_stop, &m_ended, &m_dispatchDone}, timeout);
        return r == 0 || r == 1 ? FALSE : TRUE;
    }

    pollfd fds[3] = {{m_stop.fd(), POLLIN, 0}, {m_wake.fd(), POLLIN, 0}, {-1, 0, 0}};
    nfds_t n = 2;
    // With nothing to ask for, the socket is left out of the poll altogether. Poll reports POLLHUP
    // even when it was not requested, and on Linux a fresh TCP socket has it set, so the loop
    // would spin.
    const short want = m_fd.load() >= 0 ? PollEvents() : 0;
    if (want) {
        fds[2] = pollfd{m_fd.load(), want, 0};
        n = 3;
    }
    int r;
    do {
        r = ::poll(fds, n, timeout);
    } while (r < 0 && errno == EINTR);
    if (r < 0) return FALSE;
    // Stop comes before everything else: socket events reported by the same poll are not
    // dispatched any more.
    if (fds[0].revents & POLLIN) return FALSE;

    // Every return of poll starts the period anew, a wake included. With a timeout of 1000 ms and
    // a wake after 900 ms, OnTimeout comes no earlier than 1900 ms.
    if (r == 0) {
        OnTimeout();
        m_dispatchDone.Set();
        return TRUE;
    }
    bool go = true;
    if (n == 3 && fds[2].revents) go = DispatchNetworkEvents(fds[2].revents);
    // Tried in every pass, not just on POLLOUT, so the wake from Send is enough to start writing.
    // The state is read again because a handler may have changed it.
    if (go && m_state.load() == SockState::Connected) ProgressWrite();
    if (fds[1].revents & POLLIN) {
        // Consumed before the slot is read: a Connect that arrives afterwards sets the event again
        // and gets its own pass. In the opposite order its wake could be lost.
        m_wake.Consume();
        CSocketAddress peer;
        bool queued;
        {
            std::lock_guard lock(m_connectLock);
            queued = m_bConnectQueued;
            m_bConnectQueued = false;
            peer = m_queuedPeer;
        }
        if (queued && !m_stop.IsSet()) DoConnect(peer);
    }
    m_dispatchDone.Set();
    return TRUE;
}
