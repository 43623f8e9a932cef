// CEventSocket: one IPv4 stream socket with a thread of its own. The thread
// waits in one poll() on the socket, a stop event and a wake event, and turns
// what happened into calls of the virtual handlers below, always on that
// thread. The server's listening socket and every connection derive from it.
#pragma once

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "network/socket_address.h"
#include "platform/event.h"
#include "platform/win_types.h"

// Network event bits of the event selection (the numbers of the Windows
// sockets, so that masks read alike in both worlds).
inline constexpr long FD_READ = 0x01;
inline constexpr long FD_WRITE = 0x02;
inline constexpr long FD_OOB = 0x04;
inline constexpr long FD_ACCEPT = 0x08;
inline constexpr long FD_CONNECT = 0x10;
inline constexpr long FD_CLOSE = 0x20;
inline constexpr long FD_ALL_EVENTS = 0x3FF;

// Resolve flags: look up the local (bit 0) or the peer's (bit 1) host name.
inline constexpr DWORD RESOLVE_LOCAL = 0x1;
inline constexpr DWORD RESOLVE_PEER = 0x2;

class CEventSocket {
public:
    // timeoutMs: OnTimeout after this long without an event (0 = never).
    CEventSocket(DWORD timeoutMs, DWORD resolveFlags, const char* threadName = "zv-socket");
    virtual ~CEventSocket();
    CEventSocket(const CEventSocket&) = delete;
    CEventSocket& operator=(const CEventSocket&) = delete;

    // The thread body: resolve names, OnStart, dispatch until told to stop,
    // then CloseSocket.
    virtual void Run();

    // Stops a running thread, creates a socket of the type (SOCK_STREAM),
    // selects the events, binds it to local and starts the thread.
    BOOL Create(int type, long events, const CSocketAddress& local);
    BOOL Bind(const CSocketAddress& local);
    // Replaces the socket; only on the socket's own thread while it runs.
    BOOL Recreate(int type, long events, const CSocketAddress& local);
    BOOL SelectEvents(long events);
    BOOL Listen(int backlog);
    // Takes an accepted socket and starts the thread on it.
    BOOL Attach(int fd, long events);
    // The accepted socket (-1 on failure, see GetLastError) and its peer.
    int Accept(CSocketAddress* peer);
    // On the socket's own thread a non-blocking connect: FALSE with
    // EINPROGRESS while it is under way, the result arrives as OnConnect.
    // From another thread the connect is queued to the socket's thread.
    BOOL Connect(const CSocketAddress& peer);
    // Starts one write of the bytes (copied); only one may be outstanding.
    // The result arrives as OnWriteComplete.
    BOOL Send(const void* data, DWORD length);
    BOOL ShutDown();
    BOOL IsConnected() const;
    BOOL HasSocket() const { return m_fd.load() >= 0; }

    BOOL StartThread();
    // From another thread: waits for the thread to end. On the socket's own
    // thread: only asks the loop to end after the running handler.
    void StopThread();
    // Closes the socket and calls OnTerminate.
    void CloseSocket();
    // One wait and dispatch on the socket's thread; from another thread a
    // wait for the next dispatch (FALSE when the thread stopped or ended).
    BOOL WaitAndDispatch();

    bool IsOwnThread() const { return m_threadId.load() == std::this_thread::get_id(); }
    bool IsThreadRunning() const;
    int GetLastError() const { return m_nLastError; }
    CSocketAddress GetLocalAddress() const;
    CSocketAddress GetPeerAddress() const;
    // The address the socket is bound to now (asks the system).
    CSocketAddress QueryLocalAddress() const;

protected:
    virtual void OnClose(int /*error*/) {}
    virtual void OnConnect(int /*error*/) {}
    virtual void OnAccept(int /*error*/) {}
    virtual void OnRead(int /*error*/) {}
    virtual void OnWrite(int /*error*/) {}
    virtual void OnStart() {}
    virtual void OnReadComplete(int /*error*/, DWORD /*bytes*/) {}
    virtual void OnWriteComplete(int /*error*/, DWORD /*bytes*/) {}
    virtual void OnTerminate() {}
    virtual void OnTimeout() {}

    int SocketFd() const { return m_fd.load(); }
    // Set when the thread is asked to stop; a handler that waits for another
    // thread watches it so that a stop is never held up.
    platform::Event& StopEvent() { return m_stop; }

private:
    enum class SockState { None, Created, Listening, Connecting, Connected, Closed };

    int NewSocket(int type);
    void CloseFd();
    void ResolveNames();
    BOOL DoConnect(const CSocketAddress& peer);
    short PollEvents();
    // Dispatches the socket's network events; false when a handler replaced
    // the socket or asked to stop, so that nothing more is dispatched.
    bool DispatchNetworkEvents(short revents);
    bool ProgressWrite();
    bool Unchanged(unsigned generation) const;

    std::atomic<int> m_fd{-1};
    platform::Event m_stop{platform::Event::ResetMode::Manual};
    platform::Event m_wake{platform::Event::ResetMode::Auto};
    platform::Event m_dispatchDone{platform::Event::ResetMode::Manual};
    platform::Event m_ended{platform::Event::ResetMode::Manual, true};
    std::atomic<long> m_nEvents{0};
    std::thread m_thread;
    std::atomic<std::thread::id> m_threadId{};
    DWORD m_nTimeout;
    DWORD m_nResolveFlags;
    const char* m_pszThreadName;
    std::atomic<SockState> m_state{SockState::None};
    std::atomic<unsigned> m_generation{0};
    int m_nLastError = 0;
    bool m_bWriteArmed = false;

    mutable std::mutex m_addrLock;
    CSocketAddress m_local;
    CSocketAddress m_peer;

    // The one outstanding write.
    std::mutex m_writeLock;
    std::vector<BYTE> m_writeData;
    std::size_t m_nWritten = 0;
    bool m_bWritePending = false;

    // A connect queued from another thread.
    std::mutex m_connectLock;
    bool m_bConnectQueued = false;
    CSocketAddress m_queuedPeer;
};
