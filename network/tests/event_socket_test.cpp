/*
 * Exercises CEventSocket over real loopback connections by recording the name of each handler call
 * and checking which came and in what order. Handlers run on the socket's own thread while the
 * tests poll the record through WaitFor, so the list of calls is guarded by a lock. Handlers store
 * their results before they note their name, so a test that has seen the name can read the result.
 */
#include "network/event_socket.h"

#include <atomic>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <mutex>
#include <sys/socket.h>

#include "network/tests/test_util.h"

namespace {

using nettest::WaitFor;

// Records every handler call by name.
class Recorder : public CEventSocket {
public:
    explicit Recorder(DWORD timeout = 500) : CEventSocket(timeout, 0, "zv-test-sock") {}
    // The thread must end here, while the handlers and the members they use still exist; by the
    // base destructor they would be gone.
    ~Recorder() override { StopThread(); }

    std::vector<std::string> Calls() {
        std::lock_guard g(lock_);
        // Returns a copy, so a test can walk it while the socket thread goes on appending.
        return calls_;
    }
    bool Has(const std::string& c) {
        auto v = Calls();
        return std::find(v.begin(), v.end(), c) != v.end();
    }
    int Count(const std::string& c) {
        auto v = Calls();
        return static_cast<int>(std::count(v.begin(), v.end(), c));
    }

    // Small kernel buffers, so that a large write cannot be taken whole at
    // once (on loopback the buffers grow to several megabytes).
    void ShrinkBuffers() {
        const int size = 64 * 1024;
        setsockopt(SocketFd(), SOL_SOCKET, SO_SNDBUF, &size, sizeof size);
        setsockopt(SocketFd(), SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
    }

    std::atomic<bool> stopInTimeout{false};
    std::atomic<int> acceptedFd{-1};
    // Starts at -1 so that a reported 0, meaning success, differs from no report yet.
    std::atomic<int> connectError{-1};
    std::atomic<DWORD> written{0};
    std::string received;

protected:
    void Note(const std::string& c) {
        std::lock_guard g(lock_);
        calls_.push_back(c);
    }
    void OnRead(int) override {
        char buf[4096];
        // Takes at most 4096 bytes per event and does not block the socket thread when nothing is
        // waiting.
        const ssize_t n = recv(SocketFd(), buf, sizeof buf, MSG_DONTWAIT);
        // The string has no lock of its own; Note's lock, taken afterwards, makes the bytes
        // visible to a test that has seen a later call.
        if (n > 0) received.append(buf, static_cast<std::size_t>(n));
        Note("read");
    }
    void OnWrite(int) override { Note("write"); }
    void OnClose(int) override { Note("close"); }
    void OnConnect(int error) override {
        connectError = error;
        Note("connect");
    }
    void OnAccept(int) override {
        acceptedFd = Accept(nullptr);
        Note("accept");
    }
    void OnStart() override { Note("start"); }
    void OnWriteComplete(int error, DWORD bytes) override {
        if (!error) written = bytes;
        Note("writecomplete");
    }
    void OnTerminate() override { Note("terminate"); }
    void OnTimeout() override {
        Note("timeout");
        // Runs on the socket's own thread, which is the case where stopping must not wait for that
        // thread to end.
        if (stopInTimeout) StopThread();
    }

private:
    std::mutex lock_;
    std::vector<std::string> calls_;
};

// A connected loopback pair: returns the accepted end, *other gets the
// connecting end.
int ConnectedPair(int* other) {
    unsigned short port = 0;
    const int l = nettest::RawListen(&port);
    *other = nettest::RawConnect(port);
    // Connecting before accepting works on one thread because the kernel completes the handshake
    // in the listen queue. The accepted connection outlives the listening socket closed next.
    const int a = nettest::RawAccept(l);
    close(l);
    return a;
}

TEST(EventSocket, EventsArrivingTogetherAreHandledReadWriteClose) {
    int peer = -1;
    const int fd = ConnectedPair(&peer);
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(nettest::WriteAll(peer, "hello", 5));
    close(peer);  // data and the close wait together

    Recorder s;
    ASSERT_TRUE(s.Attach(fd, FD_READ | FD_WRITE | FD_CLOSE));
    ASSERT_TRUE(WaitFor([&] { return s.Has("close"); }));
    const auto calls = s.Calls();
    // At least four, because "terminate" may already follow; it also protects the indexing below.
    ASSERT_GE(calls.size(), 4u);
    EXPECT_EQ(calls[0], "start");
    EXPECT_EQ(calls[1], "read");
    EXPECT_EQ(calls[2], "write");
    EXPECT_EQ(calls[3], "close");
    EXPECT_EQ(s.received, "hello");
    EXPECT_EQ(s.Count("close"), 1);
}

TEST(EventSocket, ConnectQueuedFromAnotherThreadAndAccept) {
    Recorder listener;
    // Port 0 lets the system choose a free port, which is why it is queried after Listen.
    ASSERT_TRUE(listener.Create(SOCK_STREAM, FD_ACCEPT, CSocketAddress(127, 0, 0, 1, 0)));
    listener.ShrinkBuffers();  // the accepted socket takes them over
    ASSERT_TRUE(listener.Listen(8));
    const WORD port = listener.QueryLocalAddress().GetPort();
    ASSERT_NE(port, 0);

    Recorder client;
    ASSERT_TRUE(client.Create(SOCK_STREAM, FD_CONNECT | FD_READ | FD_CLOSE, CSocketAddress()));
    client.ShrinkBuffers();
    ASSERT_FALSE(client.IsOwnThread());
    // Called from the test thread, so the request has to reach the socket's thread; the outcome
    // arrives later in OnConnect.
    EXPECT_TRUE(client.Connect(CSocketAddress(127, 0, 0, 1, port)));
    ASSERT_TRUE(WaitFor([&] { return client.Has("connect") && listener.Has("accept"); }));
    EXPECT_EQ(client.connectError.load(), 0);
    EXPECT_TRUE(client.IsConnected());
    EXPECT_EQ(client.GetPeerAddress(), CSocketAddress(127, 0, 0, 1, port));
    ASSERT_GE(listener.acceptedFd.load(), 0);
    // Accepted sockets are non-blocking; the test reads this one blocking.
    fcntl(listener.acceptedFd, F_SETFL, fcntl(listener.acceptedFd, F_GETFL) & ~O_NONBLOCK);

    // One large write completes whole while the peer reads it.
    std::vector<char> big(1 << 20, 'x');
    ASSERT_TRUE(client.Send(big.data(), static_cast<DWORD>(big.size())));
    // Nobody has read from the other end yet, and one megabyte exceeds the shrunken buffers, so
    // the first write is still under way.
    EXPECT_FALSE(client.Send("y", 1));  // only one write at a time
    std::vector<char> got(big.size());
    ASSERT_TRUE(nettest::ReadExact(listener.acceptedFd, got.data(), got.size()));
    ASSERT_TRUE(WaitFor([&] { return client.Has("writecomplete"); }));
    EXPECT_EQ(client.written.load(), big.size());
    // Accept handed over a plain descriptor that no Recorder owns, so the test closes it.
    close(listener.acceptedFd);
}

TEST(EventSocket, RefusedConnectReportsItsError) {
    unsigned short port = 0;
    close(nettest::RawListen(&port));  // a port nobody listens on
    Recorder client;
    ASSERT_TRUE(client.Create(SOCK_STREAM, FD_CONNECT | FD_CLOSE, CSocketAddress()));
    // The return value is not checked, since the refusal is expected through OnConnect.
    client.Connect(CSocketAddress(127, 0, 0, 1, port));
    ASSERT_TRUE(WaitFor([&] { return client.Has("connect"); }));
    EXPECT_EQ(client.connectError.load(), ECONNREFUSED);
}

TEST(EventSocket, TimeoutsWithoutTrafficAndStopFromOwnHandler) {
    Recorder s(100);
    ASSERT_TRUE(s.Create(SOCK_STREAM, FD_READ, CSocketAddress()));
    // Three timeouts show that the wait starts anew after each one, not just once.
    ASSERT_TRUE(WaitFor([&] { return s.Count("timeout") >= 3; }));
    EXPECT_TRUE(s.WaitAndDispatch());  // from another thread: the next dispatch

    // Stopping from a handler does not wait for itself; the thread ends after
    // the handler returns and closes its socket.
    s.stopInTimeout = true;
    ASSERT_TRUE(WaitFor([&] { return !s.IsThreadRunning(); }));
    EXPECT_FALSE(s.HasSocket());
    EXPECT_EQ(s.Calls().back(), "terminate");
    // With the thread gone no further dispatch can come, so the wait reports failure.
    EXPECT_FALSE(s.WaitAndDispatch());
}

TEST(EventSocket, RecreateOnlyOnOwnThreadAndStartNeedsSocket) {
    Recorder s;
    // No socket exists yet, so neither starting the thread nor connecting can succeed.
    EXPECT_FALSE(s.StartThread());
    EXPECT_FALSE(s.Connect(CSocketAddress(127, 0, 0, 1, 1)));
    ASSERT_TRUE(s.Create(SOCK_STREAM, FD_READ, CSocketAddress()));
    // Refused because the test thread calls it, even though the socket itself exists and its
    // thread runs.
    EXPECT_FALSE(s.Recreate(SOCK_STREAM, FD_READ, CSocketAddress()));
    s.StopThread();
    EXPECT_FALSE(s.IsThreadRunning());
    EXPECT_TRUE(s.Has("terminate"));
}

}  // namespace
