/*
 * Runs CNetwork over loopback sockets, against raw sockets or a second CNetwork, and checks what
 * arrives, what is logged and when a connection closes. A received message goes from the socket
 * thread through QueueToUiThread to the thread of FakeHost, whose HandleNetMessage records it;
 * messages to send come from its composer or straight from SendTo. The tests run beside those
 * threads, so they poll with WaitFor, often on the log: a line with Terminate there means that the
 * slot is free. The host must outlive its network and is therefore created first.
 */
#include "network/network.h"

#include <atomic>
#include <cmath>
#include <cstring>
#include <condition_variable>
#include <deque>
#include <gtest/gtest.h>
#include <mutex>
#include <regex>

#include "network/tests/test_util.h"
#include "testsupport/test_clock.h"

namespace {

using nettest::CountOf;
using nettest::ReadLog;
using nettest::WaitFor;

struct Received {
    WORD connection;
    DWORD type;
    std::string data;
};

// The application side: a thread of its own stands in for the user-interface
// thread; received messages are recorded, composing follows a script.
class FakeHost : public INetHost {
public:
    FakeHost() : ui_([this] { Loop(); }) {}
    ~FakeHost() override {
        {
            std::lock_guard g(lock_);
            quit_ = true;
            // With the pause lifted the loop runs what is still queued before it ends; while
            // paused it would return and leave those tasks undone.
            paused_ = false;
        }
        cv_.notify_all();
        ui_.join();
    }

    void QueueToUiThread(std::function<void()> task) override {
        {
            std::lock_guard g(lock_);
            tasks_.push_back(std::move(task));
        }
        cv_.notify_all();
    }
    int HandleNetMessage(WORD connection, DWORD type, CByteStream* s) override {
        std::string data(reinterpret_cast<const char*>(s->GetBuffer()), s->GetLength());
        // The message is recorded after the hook returns, so a test that sees the count grow knows
        // that the hook is done.
        if (onReceive) onReceive(connection, type, data);
        std::lock_guard g(lock_);
        received_.push_back({connection, type, data});
        return 0;
    }
    // Counts the call even when there is no composer. FALSE tells the connection that there is
    // nothing of this type to send. The composer runs with lock_ held, so it must not call methods
    // of the host that take it: the mutex is not recursive.
    BOOL ComposeNetMessage(WORD connection, DWORD type, CByteStream* s) override {
        std::lock_guard g(lock_);
        ++composeCalls_;
        return composer ? composer(connection, type, s) : FALSE;
    }
    // How often a connection asked for a message to send: once per time-out
    // tick of a connected peer.
    int ComposeCalls() {
        std::lock_guard g(lock_);
        return composeCalls_;
    }
    void NotifyClientConnected(WORD index) override {
        std::lock_guard g(lock_);
        connected_.push_back(index);
    }
    void PostWarning(unsigned id) override {
        std::lock_guard g(lock_);
        warnings_.push_back(id);
    }
    void CloseAllDocuments() override { ++closes; }

    void Pause(bool p) {
        {
            std::lock_guard g(lock_);
            paused_ = p;
        }
        cv_.notify_all();
    }
    std::vector<Received> ReceivedMessages() {
        std::lock_guard g(lock_);
        return received_;
    }
    std::size_t ReceivedCount() { return ReceivedMessages().size(); }
    std::vector<WORD> Connected() {
        std::lock_guard g(lock_);
        return connected_;
    }
    std::vector<unsigned> Warnings() {
        std::lock_guard g(lock_);
        return warnings_;
    }
    // A task leaves the queue before it runs, so zero means that the last one has been started,
    // not that it is done.
    std::size_t QueuedTasks() {
        std::lock_guard g(lock_);
        return tasks_.size();
    }

    // Called on the stand-in user-interface thread, under the host's lock.
    std::function<BOOL(WORD, DWORD, CByteStream*)> composer;
    // Called on the stand-in user-interface thread, without the host's lock.
    std::function<void(WORD, DWORD, const std::string&)> onReceive;
    std::atomic<int> closes{0};

private:
    void Loop() {
        std::unique_lock g(lock_);
        for (;;) {
            cv_.wait(g, [&] { return quit_ || (!paused_ && !tasks_.empty()); });
            if (quit_ && (paused_ || tasks_.empty())) return;
            auto task = std::move(tasks_.front());
            tasks_.pop_front();
            // The task calls back into HandleNetMessage or ComposeNetMessage, which take lock_
            // themselves; with the lock still held here the thread would block on itself.
            g.unlock();
            task();
            g.lock();
        }
    }

    std::mutex lock_;
    std::condition_variable cv_;
    std::deque<std::function<void()>> tasks_;
    bool paused_ = false;
    bool quit_ = false;
    std::vector<Received> received_;
    std::vector<WORD> connected_;
    std::vector<unsigned> warnings_;
    int composeCalls_ = 0;
    // Declared last so that the thread starts after the lock, the queue and the flags it uses have
    // been built.
    std::thread ui_;
};

// Port 0 lets the system choose a free one, which the test then asks for with GetListenPort().
NetSettings ServerSettings(WORD slots, WORD port = 0) {
    NetSettings s;
    s.nFlags = NETFLAG_SERVER;
    s.nPort = port;
    s.nClientSlots = slots;
    return s;
}

NetSettings ClientSettings(WORD port, DWORD deadMs = kDefaultDeadPeerMs) {
    NetSettings s;
    s.nFlags = 0;
    s.strServerAddress = "127.0.0.1:" + std::to_string(port);
    s.nDeadPeerTimeout = deadMs;
    return s;
}

// Fills a string with bytes that depend on their place. i * 7 alone would repeat every 256 bytes,
// so a lost or swapped block could go unseen; i / 251 shifts the pattern, making byte 0 a 0 and
// byte 256 a 1 (1792 + 1, cut to eight bits).
std::string Pattern(std::size_t n) {
    std::string s(n, '\0');
    for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>(i * 7 + i / 251);
    return s;
}

std::string HeadBytes(DWORD length, WORD seq, WORD type) {
    BYTE h[kNetHeadSize];
    WriteNetHead(NETHEAD{length, seq, type}, h);
    return std::string(reinterpret_cast<char*>(h), kNetHeadSize);
}

// Reads the next message from a raw peer, passing over keep-alives.
bool ReadMessage(int fd, NETHEAD* head, std::string* data) {
    for (;;) {
        BYTE h[kNetHeadSize];
        if (!nettest::ReadExact(fd, h, sizeof h)) return false;
        *head = ReadNetHead(h);
        data->assign(head->nLength, '\0');
        // False also comes after a head without its full data. The outputs are then partly filled,
        // so callers use them only after true.
        if (head->nLength && !nettest::ReadExact(fd, data->data(), head->nLength)) return false;
        if (head->nType != NETMSG_KEEPALIVE) return true;
    }
}

void Store(CByteStream* s, const std::string& text) { s->Write(text.data(), 1, static_cast<UINT>(text.size())); }

using NetworkTest = nettest::ProgramFolderTest;

TEST_F(NetworkTest, HeadInPiecesAndLargeMessageArriveWhole) {
    FakeHost host;
    CNetwork net(&host);
    NetSettings s = ServerSettings(2);
    ASSERT_TRUE(net.Open(&s));
    const WORD port = net.GetListenPort();
    ASSERT_NE(port, 0);

    const int fd = nettest::RawConnect(port);
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(WaitFor([&] { return host.Connected().size() == 1; }));
    EXPECT_EQ(host.Connected()[0], 0);

    const std::string data = Pattern(40000);
    const std::string head = HeadBytes(40000, 1, NETMSG_DOC_SECTION);
    // Five of the eight bytes: the length is complete and the sequence number is cut in half. The
    // sleep gives the server time to read this piece alone, so it must keep it until the rest
    // arrives.
    ASSERT_TRUE(nettest::WriteAll(fd, head.data(), 5));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_TRUE(nettest::WriteAll(fd, head.data() + 5, 3));
    ASSERT_TRUE(nettest::WriteAll(fd, data.data(), 20000));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_TRUE(nettest::WriteAll(fd, data.data() + 20000, 20000));
    // This head may arrive in the same read as the tail of the large message, so the server has to
    // stop at exactly 40000 bytes and begin anew.
    const std::string second = HeadBytes(2, 2, NETMSG_EVENT) + "ok";
    ASSERT_TRUE(nettest::WriteAll(fd, second.data(), second.size()));

    ASSERT_TRUE(WaitFor([&] { return host.ReceivedCount() == 2; }));
    const auto got = host.ReceivedMessages();
    EXPECT_EQ(got[0].connection, 0);
    EXPECT_EQ(got[0].type, NETMSG_DOC_SECTION);
    EXPECT_TRUE(got[0].data == data);
    EXPECT_EQ(got[1].type, NETMSG_EVENT);
    EXPECT_EQ(got[1].data, "ok");
    close(fd);
    ASSERT_TRUE(WaitFor([&] { return CountOf(ReadLog(), "00: Terminate") == 1; }));
    net.Close();

    const std::string log = ReadLog();
    // A line is date, time and text, parted by tabs and ended by CRLF, and this pattern must start
    // at the beginning of a line.
    const std::regex line("(^|\n)\\d\\d\\.\\d\\d\\.\\d{4}\t\\d\\d:\\d\\d:\\d\\d\tListening start\r\n");
    EXPECT_TRUE(std::regex_search(log, line)) << log;
    EXPECT_TRUE(std::regex_search(log, std::regex("\t00: ConnInit\\(\\)\r\n")));
    EXPECT_TRUE(std::regex_search(log, std::regex("\t00: OnClose\\(\\)\r\n")));
    EXPECT_TRUE(std::regex_search(log, std::regex("\tListening stop\r\n")));
}

TEST_F(NetworkTest, NewClientGetsWholeStateFirstThenSectionsAndQueueOrder) {
    FakeHost host;
    std::deque<std::string> sections = {"S1", "S2"};
    host.composer = [&](WORD, DWORD type, CByteStream* s) -> BOOL {
        switch (type) {
            case NETMSG_CONFIGURATIONS: Store(s, "configurations"); return TRUE;
            case NETMSG_FILE_LISTS: Store(s, "files"); return TRUE;
            case NETMSG_ADMIN_PASSWORD: Store(s, "password"); return TRUE;
            case NETMSG_DOC_SECTION:
                // Each section is popped as it is handed out, so it can be sent only once; FALSE
                // afterwards ends the series.
                if (sections.empty()) return FALSE;
                Store(s, sections.front());
                sections.pop_front();
                return TRUE;
            default: return FALSE;
        }
    };
    CNetwork net(&host);
    NetSettings s = ServerSettings(1);
    ASSERT_TRUE(net.Open(&s));
    const int fd = nettest::RawConnect(net.GetListenPort());
    ASSERT_GE(fd, 0);

    const std::pair<WORD, std::string> expected[] = {{NETMSG_CONFIGURATIONS, "configurations"},
                                                     {NETMSG_FILE_LISTS, "files"},
                                                     {NETMSG_ADMIN_PASSWORD, "password"},
                                                     {NETMSG_DOC_SECTION, "S1"},
                                                     {NETMSG_DOC_SECTION, "S2"}};
    WORD seq = 0;
    for (const auto& [type, text] : expected) {
        NETHEAD h;
        std::string data;
        ASSERT_TRUE(ReadMessage(fd, &h, &data));
        EXPECT_EQ(h.nType, type);
        EXPECT_EQ(data, text);
        // The numbers must grow, starting above 0, but need not be consecutive, as ReadMessage may
        // have passed over keep-alives in between.
        EXPECT_GT(h.nSequence, seq);
        seq = h.nSequence;
    }

    // Two messages queued together go out in order, the large one whole.
    CByteStream big(TRUE, FALSE, 1024);
    const std::string bigData = Pattern(40000);
    Store(&big, bigData);
    CByteStream small(TRUE, FALSE, 16);
    Store(&small, "x");
    // The small message is queued while much of the large one may still be unsent, as the peer has
    // not begun to read it. It must not be put in between.
    ASSERT_TRUE(net.SendTo(0, NETMSG_FILE_DATA, &big));
    ASSERT_TRUE(net.SendTo(0, NETMSG_DELETE_FILE, &small));
    EXPECT_FALSE(net.SendTo(1, NETMSG_DELETE_FILE, &small));  // no such slot
    CByteStream empty(TRUE, FALSE, 16);
    EXPECT_FALSE(net.SendTo(0, NETMSG_DELETE_FILE, &empty));  // the peer would drop the connection
    NETHEAD h;
    std::string data;
    ASSERT_TRUE(ReadMessage(fd, &h, &data));
    EXPECT_EQ(h.nType, NETMSG_FILE_DATA);
    EXPECT_EQ(h.nLength, 40000u);
    EXPECT_TRUE(data == bigData);
    const WORD bigSeq = h.nSequence;
    ASSERT_TRUE(ReadMessage(fd, &h, &data));
    EXPECT_EQ(h.nType, NETMSG_DELETE_FILE);
    EXPECT_EQ(data, "x");
    EXPECT_EQ(h.nSequence, bigSeq + 1);
    close(fd);
}

TEST_F(NetworkTest, HandlerAnswersWhileTheSocketThreadWaits) {
    // A request answered from its own handler (as a file request is): the
    // socket thread that waits for the handler holds no lock the reply needs.
    FakeHost host;
    CNetwork net(&host);
    host.onReceive = [&](WORD connection, DWORD, const std::string& data) {
        CByteStream reply(TRUE, FALSE, 64);
        Store(&reply, "re:" + data);
        // Both calls go back to the slot whose message is being handled; a lock held by the
        // waiting thread would stop them here, and ReadMessage below would get no answer.
        net.SetPending(connection, NETPEND_FILE_LISTS, FALSE, FALSE);
        EXPECT_TRUE(net.SendTo(connection, NETMSG_FILE_DATA, &reply));
    };
    NetSettings s = ServerSettings(1);
    ASSERT_TRUE(net.Open(&s));
    const int fd = nettest::RawConnect(net.GetListenPort());
    const std::string msg = HeadBytes(4, 1, NETMSG_FILE_REQUEST) + "file";
    ASSERT_TRUE(nettest::WriteAll(fd, msg.data(), msg.size()));
    NETHEAD h;
    std::string data;
    ASSERT_TRUE(ReadMessage(fd, &h, &data));
    EXPECT_EQ(h.nType, NETMSG_FILE_DATA);
    EXPECT_EQ(data, "re:file");
    close(fd);
}

TEST_F(NetworkTest, FullServerRefusesAndFreedSlotAcceptsAgain) {
    FakeHost host;
    CNetwork net(&host);
    NetSettings s = ServerSettings(1);
    ASSERT_TRUE(net.Open(&s));
    const WORD port = net.GetListenPort();
    const int a = nettest::RawConnect(port);
    ASSERT_TRUE(WaitFor([&] { return host.Connected().size() == 1; }));
    const int b = nettest::RawConnect(port);
    // Connecting succeeds even on a full server, as the system completes the handshake before the
    // server sees the peer; the refusal shows as a close.
    ASSERT_GE(b, 0);
    EXPECT_TRUE(nettest::PeerClosed(b));
    close(b);
    EXPECT_EQ(CountOf(ReadLog(), "\tOnAccept() - closesocket()\r\n"), 1);

    close(a);
    // A peer that connected before this line appears could still meet a full server.
    ASSERT_TRUE(WaitFor([&] { return CountOf(ReadLog(), "00: Terminate") == 1; }));
    const int c = nettest::RawConnect(port);
    ASSERT_TRUE(WaitFor([&] { return host.Connected().size() == 2; }));
    EXPECT_EQ(host.Connected()[1], 0);
    close(c);
}

TEST_F(NetworkTest, PeerOutsideThePermittedListIsClosed) {
    FakeHost host;
    CNetwork net(&host);
    NetSettings s = ServerSettings(2);
    s.strPermittedClients = "10.0.0.0/8";
    ASSERT_TRUE(net.Open(&s));
    const int fd = nettest::RawConnect(net.GetListenPort());
    ASSERT_GE(fd, 0);
    EXPECT_TRUE(nettest::PeerClosed(fd));
    close(fd);
    EXPECT_TRUE(host.Connected().empty());
    EXPECT_EQ(CountOf(ReadLog(), "\tOnAccept() - refused 127.0.0.1:"), 1);
    net.Close();

    // A list that does not read does not open a server at all.
    s.strPermittedClients = "127.0.0.300";
    EXPECT_FALSE(net.Open(&s));
    EXPECT_EQ(CountOf(ReadLog(), "Open() - Server - permitted client address 127.0.0.300"), 1);
}

TEST_F(NetworkTest, HeadsThatFitNoMessageCloseTheConnection) {
    FakeHost host;
    CNetwork net(&host);
    // A slot for each peer, so that none waits for the one before to be freed.
    NetSettings s = ServerSettings(6);
    ASSERT_TRUE(net.Open(&s));
    const struct {
        const char* what;
        DWORD length;
        WORD type;
    } heads[] = {
        {"longer than any message", kMaxNetMessage + 1, NETMSG_FILE_DATA},
        {"no data, configurations", 0, NETMSG_CONFIGURATIONS},
        {"no data, document section", 0, NETMSG_DOC_SECTION},
        {"no data, write all", 0, NETMSG_WRITE_ALL},
        {"no data, type below the keep-alive", 0, NETMSG_KEEPALIVE - 1},
    };
    // Refused for its length, or for a type that no message has.
    const auto refusals = [] {
        const std::string log = ReadLog();
        return CountOf(log, ": OnRead() - realloc()\r\n") + CountOf(log, ": OnRead() - message type -> Restart()\r\n");
    };
    int closed = 0;
    for (const auto& h : heads) {
        SCOPED_TRACE(h.what);
        const int fd = nettest::RawConnect(net.GetListenPort());
        ASSERT_GE(fd, 0);
        const std::string head = HeadBytes(h.length, 1, h.type);
        // Only the head is sent, so the refusal cannot depend on data that has yet to come.
        ASSERT_TRUE(nettest::WriteAll(fd, head.data(), head.size()));
        EXPECT_TRUE(nettest::PeerClosed(fd));
        close(fd);
        ++closed;
        // The total must equal the number of peers so far, which means exactly one refusal for
        // each head.
        EXPECT_TRUE(WaitFor([&] { return refusals() == closed; }));
        EXPECT_EQ(host.ReceivedCount(), 0u);
    }

    // A keep-alive is the one head without data: the connection stays and
    // the next message arrives.
    const int fd = nettest::RawConnect(net.GetListenPort());
    ASSERT_GE(fd, 0);
    // All in one write, so that the reader must go from a head without data straight to the next
    // head.
    const std::string message = HeadBytes(0, 1, NETMSG_KEEPALIVE) + HeadBytes(3, 2, NETMSG_DOC_SECTION) + "abc";
    ASSERT_TRUE(nettest::WriteAll(fd, message.data(), message.size()));
    ASSERT_TRUE(WaitFor([&] { return host.ReceivedCount() == 1; }));
    EXPECT_EQ(host.ReceivedMessages()[0].type, NETMSG_DOC_SECTION);
    EXPECT_EQ(host.ReceivedMessages()[0].data, "abc");
    close(fd);
    EXPECT_EQ(refusals(), closed);
}

TEST_F(NetworkTest, HeadThatDoesNotFitItsTypeClosesTheConnection) {
    // A head of type 0x0700 with 42 bytes (as a fuzzer sent it), a keep-alive
    // that carries data, and an event longer than its fields can be.
    const struct {
        // Read as a head, the first case is length 0x2A, sequence number 0 and type 0x0700. The
        // literal contains zero bytes, so its size is given explicitly; the string would otherwise
        // end after the first byte.
        std::string bytes;
        const char* log;
    } cases[] = {
        {std::string("\x2a\x00\x00\x00\x00\x00\x00\x07", kNetHeadSize) + std::string(42, 'x'),
         "00: OnRead() - message type -> Restart()\r\n"},
        {HeadBytes(3, 1, NETMSG_KEEPALIVE) + "abc", "00: OnRead() - message type -> Restart()\r\n"},
        {HeadBytes(2 + 0xFFFF + 6 + 1, 1, NETMSG_EVENT), "00: OnRead() - realloc()\r\n"},
    };
    FakeHost host;
    CNetwork net(&host);
    NetSettings s = ServerSettings(1);
    ASSERT_TRUE(net.Open(&s));
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(n);
        // The log grows over the cases, and the first two end in the same line, so the count is
        // compared with the one taken before.
        const std::string before = ReadLog();
        const int fd = nettest::RawConnect(net.GetListenPort());
        ASSERT_TRUE(nettest::WriteAll(fd, c.bytes.data(), c.bytes.size()));
        EXPECT_TRUE(nettest::PeerClosed(fd));
        close(fd);
        // The slot is free again before the next peer comes.
        ASSERT_TRUE(WaitFor([&] { return CountOf(ReadLog(), "00: Terminate") == n + 1; }));
        EXPECT_EQ(CountOf(ReadLog(), c.log), CountOf(before, c.log) + 1);
        ++n;
    }
    EXPECT_EQ(host.ReceivedCount(), 0u);
    // Two length bytes, a name of up to 65535 bytes and three 16-bit numbers make 65543; the third
    // case above announced one more.
    EXPECT_EQ(NetMessageLengthLimit(NETMSG_EVENT), 2u + 0xFFFF + 6);
    EXPECT_EQ(NetMessageLengthLimit(NETMSG_FILE_DATA), kMaxNetMessage);
}

TEST_F(NetworkTest, ClientAndServerExchangeAndClientReconnectsAfterServerRestart) {
    FakeHost serverHost, clientHost;
    auto server = std::make_unique<CNetwork>(&serverHost);
    // The second server must later listen on this same port, the only one the client knows, so
    // port 0 with a new choice each time will not do.
    NetSettings ss = ServerSettings(1, nettest::StablePort());
    ASSERT_TRUE(server->Open(&ss));
    const WORD port = server->GetListenPort();

    CNetwork client(&clientHost);
    NetSettings cs = ClientSettings(port);
    ASSERT_TRUE(client.Open(&cs));
    EXPECT_EQ(client.GetSlotCount(), 1u);
    ASSERT_TRUE(WaitFor([&] { return serverHost.Connected().size() == 1; }));
    CByteStream ev(TRUE, FALSE, 64);
    Store(&ev, "event");
    // The connection may not stand yet when Open() returns, so the send is repeated until it is
    // accepted. The first success ends the wait, and the event goes out once.
    ASSERT_TRUE(WaitFor([&] { return client.SendToServer(NETMSG_EVENT, &ev); }));
    EXPECT_FALSE(server->SendToServer(NETMSG_EVENT, &ev));
    CByteStream big(TRUE, FALSE, 1024);
    Store(&big, Pattern(40000));
    ASSERT_TRUE(WaitFor([&] { return server->SendTo(0, NETMSG_DOC_SECTION, &big); }));
    ASSERT_TRUE(WaitFor([&] { return serverHost.ReceivedCount() == 1 && clientHost.ReceivedCount() == 1; }));
    EXPECT_EQ(serverHost.ReceivedMessages()[0].data, "event");
    EXPECT_TRUE(clientHost.ReceivedMessages()[0].data == Pattern(40000));

    // The server goes away: the client closes its documents, warns once
    // while it retries, and comes back when the server is there again.
    server.reset();
    ASSERT_TRUE(WaitFor([&] { return clientHost.Warnings().size() == 1; }));
    EXPECT_EQ(clientHost.Warnings()[0], IDS_NET_CONNECT_FAILED);
    EXPECT_GE(clientHost.closes.load(), 1);
    // Waits for a failed attempt in the log and then lets more of them pass: the count of warnings
    // must stay at one.
    ASSERT_TRUE(WaitFor([&] { return CountOf(ReadLog(), "00: OnConnect() - errcode -> Restart() - 0000274D=") == 1; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));  // several retries
    EXPECT_EQ(clientHost.Warnings().size(), 1u);
    // Without a connection the event is refused, not kept for later. The single message at the
    // second server is therefore the one sent after the reconnect.
    EXPECT_FALSE(client.SendToServer(NETMSG_EVENT, &ev));

    FakeHost serverHost2;
    CNetwork server2(&serverHost2);
    NetSettings ss2 = ServerSettings(1, port);
    ASSERT_TRUE(server2.Open(&ss2));
    ASSERT_TRUE(WaitFor([&] { return serverHost2.Connected().size() == 1; }));
    ASSERT_TRUE(WaitFor([&] { return client.SendToServer(NETMSG_EVENT, &ev); }));
    ASSERT_TRUE(WaitFor([&] { return serverHost2.ReceivedCount() == 1; }));
    EXPECT_EQ(clientHost.Warnings().size(), 1u);
}

// A client with a dead-peer time of 1000 ms, connected to a raw server that
// never speaks.
struct ClientOfASilentServer {
    FakeHost host;
    CNetwork client{&host};
    int listener = -1;
    int first = -1;
    int second = -1;

    ClientOfASilentServer() {
        unsigned short port = 0;
        listener = nettest::RawListen(&port);
        NetSettings cs = ClientSettings(port, 1000);
        if (listener >= 0 && client.Open(&cs)) first = nettest::RawAccept(listener);
    }
    ~ClientOfASilentServer() {
        // The client goes first; closing the sockets under it would look like a lost server and
        // set off a new connection.
        client.Close();
        for (int fd : {first, second, listener})
            if (fd >= 0) close(fd);
    }
};

TEST_F(NetworkTest, SilentServerIsDroppedAfterTheDeadPeerTime) {
    ClientOfASilentServer t;
    ASSERT_GE(t.first, 0);
    t.second = nettest::RawAccept(t.listener);  // the client gave up on the first
    ASSERT_GE(t.second, 0);
    // At least once, not exactly: real time runs on, and the second connection may reach its limit
    // before the log is read.
    EXPECT_GE(CountOf(ReadLog(), "\t00: OnTimeout() - death -> restart\r\n"), 1);
}

TEST_F(NetworkTest, ASilentServerIsDroppedExactlyAfterTheDeadPeerTimeOnTheClock) {
    // The clock is in place before the client starts, so the silence is timed by it from the
    // beginning.
    testsupport::TestClock clock(platform::MakeSystemTime(2026, 12, 18, 10, 0));
    ClientOfASilentServer t;
    ASSERT_GE(t.first, 0);
    // Connected once the connection asks for something to send.
    ASSERT_TRUE(WaitFor([&] { return t.host.ComposeCalls() > 0; }));
    // The limit itself is still allowed: silence of 1000 ms keeps the connection, and 1001 ms,
    // after the next step, ends it.
    clock.AdvanceMs(1000);
    // Two more time-out ticks: the moved clock has been looked at.
    const int seen = t.host.ComposeCalls();
    // One tick may have been under way when the clock moved; the second is sure to have begun
    // afterwards.
    ASSERT_TRUE(WaitFor([&] { return t.host.ComposeCalls() >= seen + 2; }));
    EXPECT_EQ(CountOf(ReadLog(), "death"), 0);
    EXPECT_LT(nettest::RawAccept(t.listener, 0), 0);  // no new connection yet
    clock.AdvanceMs(1);
    t.second = nettest::RawAccept(t.listener);
    EXPECT_GE(t.second, 0);
    // Exactly once, since the clock now stands still and the new connection cannot grow old.
    EXPECT_EQ(CountOf(ReadLog(), "\t00: OnTimeout() - death -> restart\r\n"), 1);
}

TEST_F(NetworkTest, IdleServerKeepsItsClientAlive) {
    FakeHost serverHost, clientHost;
    CNetwork server(&serverHost);
    NetSettings ss = ServerSettings(1);
    ss.nDeadPeerTimeout = 3000;
    ASSERT_TRUE(server.Open(&ss));
    CNetwork client(&clientHost);
    NetSettings cs = ClientSettings(server.GetListenPort(), 3000);
    ASSERT_TRUE(client.Open(&cs));
    ASSERT_TRUE(WaitFor([&] { return serverHost.Connected().size() == 1; }));
    // More than twice the dead-peer time of both sides; without keep-alives each would have given
    // up the other by then.
    std::this_thread::sleep_for(std::chrono::milliseconds(6500));
    EXPECT_EQ(CountOf(ReadLog(), "death"), 0);
    EXPECT_EQ(serverHost.Connected().size(), 1u);
    EXPECT_EQ(clientHost.ReceivedCount(), 0u);  // keep-alives are not handed on
}

TEST_F(NetworkTest, ShutdownCancelsAWaitForTheUserInterface) {
    FakeHost host;
    host.Pause(true);  // the user-interface thread is busy elsewhere
    auto net = std::make_unique<CNetwork>(&host);
    NetSettings s = ServerSettings(1);
    ASSERT_TRUE(net->Open(&s));
    const int fd = nettest::RawConnect(net->GetListenPort());
    const std::string msg = HeadBytes(3, 1, NETMSG_EVENT) + "abc";
    ASSERT_TRUE(nettest::WriteAll(fd, msg.data(), msg.size()));
    // The paused host leaves the task in the queue, so the socket thread that handed it over is
    // left waiting.
    ASSERT_TRUE(WaitFor([&] { return host.QueuedTasks() >= 1; }));
    // Meanwhile the slot takes other threads' calls without waiting.
    net->NotifyAll(NETPEND_FILE_LISTS);
    net->SetPending(0, NETPEND_FILE_LISTS, FALSE, FALSE);
    // The pause ends only after this, so a destructor that waited for the hand-off would never
    // come back.
    net.reset();  // returns although the hand-off never ran
    // The leftover tasks do run now, after the network is gone; they must notice that their wait
    // was cancelled and deliver nothing.
    host.Pause(false);
    ASSERT_TRUE(WaitFor([&] { return host.QueuedTasks() == 0; }));
    EXPECT_EQ(host.ReceivedCount(), 0u);
    close(fd);
}

TEST(NetworkSettings, ClientSlotsAndAddresses) {
    // Fractions are cut off, so 2.9 gives 2 and 0.5 gives 0; negative values and NaN also give 0,
    // and 64 is the upper end.
    const std::pair<double, WORD> slots[] = {{1.0, 1}, {2.9, 2}, {0.5, 0}, {-3.0, 0}, {64.0, 64}, {1e9, 64},
                                             {std::nan(""), 0}};
    for (auto [value, n] : slots) EXPECT_EQ(NetClientSlotsFromSetting(value), n) << value;

    FakeHost host;
    CNetwork net(&host);
    NetSettings s = ServerSettings(1000);
    ASSERT_TRUE(net.Open(&s));
    EXPECT_EQ(net.GetSlotCount(), kMaxClientSlots);
    net.Close();

    NetSettings c = ClientSettings(1);
    // No part of the address may exceed 255; Open() itself reports this, and the empty address
    // below too.
    c.strServerAddress = "192.168.1.256";
    EXPECT_FALSE(net.Open(&c));
    c.strServerAddress.clear();
    EXPECT_FALSE(net.Open(&c));
}

TEST(NetHead, LittleEndianLayout) {
    // In the second case every byte has its top bit set, so a sign extended while the fields are
    // put together would show. 0x00009C40 in the first is 40000.
    const struct {
        NETHEAD head;
        BYTE bytes[kNetHeadSize];
    } cases[] = {
        {{0x00009C40, 0x0102, 5}, {0x40, 0x9C, 0, 0, 0x02, 0x01, 5, 0}},
        // Every byte of every field its own, none of them zero.
        {{0x84838281, 0x8685, 0x8887}, {0x81, 0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88}},
        {{0x01020304, 0x0506, 0x0708}, {4, 3, 2, 1, 6, 5, 8, 7}},
    };
    for (const auto& c : cases) {
        BYTE h[kNetHeadSize];
        WriteNetHead(c.head, h);
        EXPECT_EQ(std::memcmp(h, c.bytes, sizeof h), 0) << std::hex << c.head.nLength;
        // Reads the expected bytes, not those just written, so that a matching mistake in writer
        // and reader cannot hide.
        const NETHEAD back = ReadNetHead(c.bytes);
        EXPECT_EQ(back.nLength, c.head.nLength);
        EXPECT_EQ(back.nSequence, c.head.nSequence);
        EXPECT_EQ(back.nType, c.head.nType);
    }
}

}  // namespace
