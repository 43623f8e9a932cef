// The receive path of a network connection, as a server slot and as a
// client connection get a peer's bytes: the input is written to a real
// socket in writes whose sizes it chooses, and every write is read before
// the next one is written, so that heads and bodies arrive split as chosen.
// What reaches the application must be exactly the messages the bytes hold,
// up to the first head that does not fit (its length or type), after which
// the connection is closed; each message is then read by its type's reader.
//
// Input: byte 0 bit 0 the role (set: a client connection); byte 1 the number
// of write sizes (1..8), then one byte per size (below 0x80: 1..128 bytes,
// else multiples of 256 up to 32 KiB); the rest is what the peer sends, in
// writes of those sizes taken in turn.
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>
#include <fcntl.h>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <arpa/inet.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "fuzz/fail.h"
#include "fuzz/net_message_readers.h"
#include "network/network.h"
#include "platform/program_folder.h"

namespace {

struct Message {
    DWORD type;
    std::vector<BYTE> data;
    bool operator==(const Message&) const = default;
};

// The application side. The fuzzing thread is its user-interface thread: it
// runs what the socket threads hand over while it waits for them.
class ReceivingHost : public INetHost {
public:
    void QueueToUiThread(std::function<void()> task) override {
        {
            std::lock_guard lock(m_lock);
            m_tasks.push_back(std::move(task));
        }
        m_wake.notify_all();
    }
    int HandleNetMessage(WORD, DWORD type, CByteStream* stream) override {
        const BYTE* data = stream->GetBuffer();
        const UINT length = stream->GetLength();
        m_received.push_back({type, std::vector<BYTE>(data, data + length)});
        if (netmsg::AcceptedByRole(m_bServer, type)) fuzznet::ReadMessageOfType(type, data, length);
        return 0;
    }
    BOOL ComposeNetMessage(WORD, DWORD, CByteStream*) override { return FALSE; }
    void NotifyClientConnected(WORD) override {}
    void PostWarning(unsigned) override {}
    void CloseAllDocuments() override {}

    // Runs the handed-over work until done() holds; false when it did not
    // within the limit.
    bool ServeUntil(const std::function<bool()>& done) {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        for (;;) {
            std::unique_lock lock(m_lock);
            while (!m_tasks.empty()) {
                auto task = std::move(m_tasks.front());
                m_tasks.pop_front();
                lock.unlock();
                task();
                lock.lock();
            }
            lock.unlock();
            if (done()) return true;
            if (std::chrono::steady_clock::now() > limit) return false;
            lock.lock();
            m_wake.wait_for(lock, std::chrono::microseconds(20));
        }
    }

    bool m_bServer = true;
    std::vector<Message> m_received;

private:
    std::mutex m_lock;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_tasks;
};

// The messages the peer's bytes hold, up to the first head that closes the
// connection or the end of the bytes.
std::vector<Message> MessagesIn(const BYTE* data, size_t size) {
    std::vector<Message> messages;
    size_t at = 0;
    while (size - at >= kNetHeadSize) {
        const NETHEAD head = ReadNetHead(data + at);
        at += kNetHeadSize;
        if (head.nType == NETMSG_KEEPALIVE && head.nLength == 0) continue;
        if (head.nType > NETMSG_WRITE_ALL || head.nLength == 0 || head.nLength > NetMessageLengthLimit(head.nType))
            break;
        if (size - at < head.nLength) break;
        messages.push_back({head.nType, std::vector<BYTE>(data + at, data + at + head.nLength)});
        at += head.nLength;
    }
    return messages;
}

// A connection of one role that tells when its receiving came to an end:
// its thread stopped (a server slot) or it went back to connecting anew (a
// client).
class Connection : public CNetConnection {
public:
    using CNetConnection::CNetConnection;
    bool Ended() const { return !IsThreadRunning() || (m_bStarted && GetState() == CONN_IDLE); }
    bool Started() {
        if (GetState() == CONN_CONNECTED) m_bStarted = true;
        return m_bStarted || !IsThreadRunning();
    }

private:
    bool m_bStarted = false;
};

// Bytes the peer wrote that the connection has not read yet.
int Unread(int fd) {
    int queued = 0;
    if (::ioctl(fd, SIOCOUTQ, &queued) != 0) return 0;
    return queued;
}

size_t WriteSize(BYTE code) { return code < 0x80 ? size_t{code} + 1 : (size_t{code} - 0x7F) * 256; }

struct Networks {
    ReceivingHost serverHost, clientHost;
    CNetwork server{&serverHost}, client{&clientHost};
    CSocketAddress quietServer;
    int quietListener = -1;

    Networks() {
        // The log goes nowhere: a file named LOG stands where its folder would.
        char folder[] = "/tmp/zv-fuzz-net-XXXXXX";
        if (!mkdtemp(folder)) std::abort();
        platform::SetProgramFolder(folder);
        if (FILE* f = std::fopen(platform::ProgramPath("LOG").c_str(), "w")) std::fclose(f);

        // A server that listens and takes nobody.
        NetSettings s;
        s.nFlags = NETFLAG_SERVER;
        s.nPort = 0;
        s.nClientSlots = 0;
        if (!server.Open(&s)) std::abort();
        // A client whose own connection stays quietly in a listener's
        // backlog on loopback.
        quietListener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof sa;
        if (::bind(quietListener, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0 || ::listen(quietListener, 4) != 0 ||
            ::getsockname(quietListener, reinterpret_cast<sockaddr*>(&sa), &len) != 0)
            std::abort();
        NetSettings c;
        c.nFlags = 0;
        c.strServerAddress = "127.0.0.1:" + std::to_string(ntohs(sa.sin_port));
        if (!client.Open(&c) || !quietServer.Parse(c.strServerAddress.c_str())) std::abort();
        serverHost.m_bServer = true;
        clientHost.m_bServer = false;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Networks* nets = new Networks;
    if (size < 2) return 0;
    const bool client = data[0] & 1;
    const size_t sizeCount = (data[1] & 7) + 1;
    if (size < 2 + sizeCount) return 0;
    const BYTE* sizes = data + 2;
    const BYTE* bytes = data + 2 + sizeCount;
    const size_t length = size - 2 - sizeCount;

    ReceivingHost& host = client ? nets->clientHost : nets->serverHost;
    host.m_received.clear();
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) std::abort();
    ::fcntl(ends[0], F_SETFL, O_NONBLOCK);
    {
        Connection conn(client ? &nets->client : &nets->server, 0);
        conn.SetServerAddress(nets->quietServer);
        if (!conn.Attach(ends[0], FD_READ | FD_WRITE | FD_CLOSE)) std::abort();
        if (!host.ServeUntil([&] { return conn.Started(); })) fuzzcheck::Fail("the connection did not start");
        const int peer = ends[1];
        size_t at = 0;
        for (size_t i = 0; at < length && !conn.Ended(); ++i) {
            const size_t chunk = std::min(WriteSize(sizes[i % sizeCount]), length - at);
            if (::send(peer, bytes + at, chunk, MSG_NOSIGNAL) != static_cast<ssize_t>(chunk)) break;
            at += chunk;
            if (!host.ServeUntil([&] { return Unread(peer) == 0 || conn.Ended(); }))
                fuzzcheck::Fail("the connection stopped reading");
        }
        ::shutdown(peer, SHUT_WR);
        if (!host.ServeUntil([&] { return conn.Ended(); })) fuzzcheck::Fail("the connection did not end at the close");
        ::close(peer);
    }
    if (host.m_received != MessagesIn(bytes, length))
        fuzzcheck::Fail("what reached the application is not what the bytes hold");
    return 0;
}
