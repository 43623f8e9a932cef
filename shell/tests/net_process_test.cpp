// Network sharing between whole programs: a server and a client of the
// program, each a copy of the executable in a program folder of its own with
// its own home and runtime folders, and a peer of the test itself that talks
// to the server as a client would, over 127.0.0.1 only.
#include <gtest/gtest.h>

#include <atomic>
#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <ctime>
#include <deque>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "config/g_kavrel_set_doc.h"
#include "foundation/memory_file.h"
#include "network/network.h"
#include "platform/cp1250.h"
#include "platform/program_folder.h"
#include "network/net_messages.h"
#include "foundation/settings/password_hash.h"
#include "foundation/settings/settings.h"
#include "shell/tests/program_installation.h"

using namespace program_test;

namespace {

// The test's own client: it records what the server sends and runs the
// hand-offs of its network on a thread of its own.
class TestPeer : public INetHost {
public:
    struct Message {
        DWORD type;
        std::vector<BYTE> bytes;
    };
    TestPeer() : worker_([this] { Run(); }) {}
    ~TestPeer() override {
        net.Close();
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        cv_.notify_all();
        worker_.join();
    }
    void QueueToUiThread(std::function<void()> task) override {
        {
            std::lock_guard lock(mutex_);
            tasks_.push_back(std::move(task));
        }
        cv_.notify_all();
    }
    int HandleNetMessage(WORD, DWORD type, CByteStream* stream) override {
        std::lock_guard lock(mutex_);
        messages_.push_back({type, std::vector<BYTE>(stream->GetBuffer(), stream->GetBuffer() + stream->GetLength())});
        return 0;
    }
    BOOL ComposeNetMessage(WORD, DWORD, CByteStream*) override { return FALSE; }
    void NotifyClientConnected(WORD) override { ++connected; }
    void PostWarning(unsigned) override {}
    void CloseAllDocuments() override {}

    bool Latest(DWORD type, std::vector<BYTE>* bytes) {
        std::lock_guard lock(mutex_);
        for (auto it = messages_.rbegin(); it != messages_.rend(); ++it)
            if (it->type == type) {
                *bytes = it->bytes;
                return true;
            }
        return false;
    }
    template <typename F>
    BOOL Send(WORD type, F&& write) {
        CByteStream stream(TRUE, FALSE, 256);
        write(stream);
        return net.SendToServer(type, &stream);
    }
    // As a server: sends raw message bytes to the client of slot 0.
    BOOL SendToClient(WORD type, const std::vector<BYTE>& bytes) {
        CByteStream stream(TRUE, FALSE, 256);
        stream.Write(bytes.data(), 1, static_cast<UINT>(bytes.size()));
        return net.SendTo(0, type, &stream);
    }

    CNetwork net{this};
    std::atomic<int> connected{0};

private:
    void Run() {
        std::unique_lock lock(mutex_);
        for (;;) {
            cv_.wait(lock, [&] { return stop_ || !tasks_.empty(); });
            if (tasks_.empty()) return;
            auto task = std::move(tasks_.front());
            tasks_.pop_front();
            lock.unlock();
            task();
            lock.lock();
        }
    }
    std::mutex mutex_;
    std::condition_variable cv_;
    std::deque<std::function<void()>> tasks_;
    std::deque<Message> messages_;
    bool stop_ = false;
    std::thread worker_;
};

// Settings of an installation written to its folder.
Settings WriteSettings(const std::string& folder, bool client, WORD port, const std::string& password) {
    platform::SetProgramFolder(folder);
    Settings settings;
    settings.nNetPort = port;
    settings.nNetFunction = client ? 1 : 0;
    settings.dNetClientLimit = 4;
    settings.strServerAddress = "127.0.0.1:" + std::to_string(port);
    if (!password.empty()) SetAdminPassword(settings, password);
    settings.bConfigDirty = true;
    EXPECT_TRUE(WriteConfig(settings));
    return settings;
}

std::string Cp(const std::string& utf8) { return platform::Utf8ToCp1250(utf8); }

std::vector<BYTE> GroupSection(const std::string& path, WORD key, const std::string& name) {
    CByteStream stream(TRUE, FALSE, 256);
    netmsg::WriteSectionHead(stream, path, "GKavrelSet");
    CMemoryFile file(&stream);
    CArchive ar(&file, CArchive::store);
    CGroupRecord group;
    group.m_strName = name;
    ar << static_cast<WORD>(DOCSECT_GROUPS) << static_cast<WORD>(1) << key;
    group.Serialize(ar, GSF_VERSION);
    return std::vector<BYTE>(stream.GetBuffer(), stream.GetBuffer() + stream.GetLength());
}

// A configurations message of two records whose first is whole and whose
// second is cut after two bytes.
std::vector<BYTE> CutConfigurationsMessage() {
    CByteStream stream(TRUE, FALSE, 256);
    netmsg::ConfigurationsWriter writer(stream);
    writer.BeginRecord("/srv/Dum.gsf", "GKavrelSet");
    const BYTE setData[32] = {};
    stream.Write(setData, 1, sizeof setData);
    writer.EndRecord();
    writer.Finish();
    std::vector<BYTE> bytes(stream.GetBuffer(), stream.GetBuffer() + stream.GetLength());
    bytes[0] = 2;  // the count announces a second record
    bytes.push_back(40);
    bytes.push_back(0);
    return bytes;
}

}  // namespace

TEST(NetworkPrograms, AClientRefusesACutConfigurationsMessageWholeAndClosesItsConnection) {
    const WORD port = FreePort();
    Installation client;
    TestPeer server;
    NetSettings settings;
    settings.nFlags = NETFLAG_SERVER;
    settings.nPort = port;
    settings.nClientSlots = 1;
    ASSERT_TRUE(server.net.Open(&settings));
    WriteSettings(client.folder, true, port, "");
    client.Start({"-cli"});
    ASSERT_TRUE(WaitFor([&] { return server.connected.load() > 0; }, 60000)) << "the client did not connect";
    ASSERT_TRUE(WaitFor([&] { return server.SendToClient(NETMSG_CONFIGURATIONS, CutConfigurationsMessage()); }, 30000));
    EXPECT_TRUE(WaitFor(
        [&] { return client.NetLog().find("Refused: configurations message with a bad record") != std::string::npos; },
        30000))
        << client.NetLog();
    // The connection that carried it is closed, and the client comes back.
    EXPECT_TRUE(WaitFor([&] { return server.connected.load() > 1; }, 60000)) << client.NetLog();
    EXPECT_NE(client.NetLog().find("malformed message -> Restart()"), std::string::npos) << client.NetLog();
    // Still running: it ends by itself when asked to.
    EXPECT_TRUE(client.Stop());
}

TEST(NetworkPrograms, AServerSharesItsStateAndServesItsClientsSafely) {
    const WORD port = FreePort();
    Installation server, client;

    // The server: one G-family set without units (no link to open), a group,
    // a modem dial string with an access code, a listed month and a file
    // outside the Data folder that a lying request might name.
    const std::string hash = WriteSettings(server.folder, false, port, "tajne").strAdminPassword;
    const std::string set = server.folder + "/Dům.gsf";
    {
        SilentDocHost host;
        CGKavrelSetDoc doc(&host);
        doc.m_strModemDial = "555123@4711";
        std::lock_guard lock(doc.m_csLists);
        ASSERT_TRUE(doc.m_groups.Insert(1));
        doc.m_groups.Current()->m_strName = "Skupina";
        ASSERT_TRUE(doc.OnSaveDocument(set));
    }
    std::ofstream(server.folder + "/Data/Dům.0903.kaf") << "0123456789";
    std::ofstream(server.folder + "/x.0903.kaf") << "keep";
    server.Start({"-srv", set});
    ASSERT_TRUE(WaitFor([&] { return server.NetLog().find("Listening start") != std::string::npos; }, 60000))
        << "the server did not listen";

    TestPeer peer;
    NetSettings settings;
    settings.nFlags = 0;
    settings.nPort = port;
    settings.strServerAddress = "127.0.0.1:" + std::to_string(port);
    ASSERT_TRUE(peer.net.Open(&settings));

    // What a new client receives first.
    std::vector<BYTE> bytes;
    ASSERT_TRUE(WaitFor([&] { return peer.Latest(NETMSG_CONFIGURATIONS, &bytes); }, 60000));
    {
        CByteStream s(bytes.data(), static_cast<UINT>(bytes.size()), FALSE);
        std::vector<netmsg::ConfigurationRecord> records;
        ASSERT_TRUE(netmsg::ReadConfigurations(s, &records));
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].path, set);
        EXPECT_EQ(records[0].kind, "GKavrelSet");
        const std::string body(bytes.begin() + records[0].dataOffset,
                               bytes.begin() + records[0].dataOffset + records[0].dataLength);
        EXPECT_NE(body.find("555123"), std::string::npos);
        EXPECT_EQ(body.find("4711"), std::string::npos) << "the access code reached a client";
    }
    ASSERT_TRUE(WaitFor([&] { return peer.Latest(NETMSG_FILE_LISTS, &bytes); }, 30000));
    {
        CByteStream s(bytes.data(), static_cast<UINT>(bytes.size()), FALSE);
        CDataFileLists lists;
        ASSERT_TRUE(netmsg::ReadDataFileLists(s, &lists));
        ASSERT_EQ(lists.Archives().size(), 1u);
        EXPECT_EQ(lists.Archives()[0].name, "Dům");
        EXPECT_EQ(lists.Archives()[0].month, 3);
        EXPECT_EQ(lists.Archives()[0].size, 10u);
    }
    ASSERT_TRUE(WaitFor([&] { return peer.Latest(NETMSG_ADMIN_PASSWORD, &bytes); }, 30000));
    {
        CByteStream s(bytes.data(), static_cast<UINT>(bytes.size()), FALSE);
        std::string received;
        ASSERT_TRUE(netmsg::ReadPassword(s, &received));
        EXPECT_EQ(received, hash);
        EXPECT_TRUE(settings::CheckPassword("tajne", received));
        EXPECT_FALSE(settings::CheckPassword("spatne", received));
    }

    // Files: a listed month is sent with its bytes, anything else is
    // answered with no bytes.
    const std::string month = server.folder + "/Data/Dům.0903.kaf";
    for (const std::string& path : {std::string("/etc/passwd"), month}) {
        SCOPED_TRACE(path);
        ASSERT_TRUE(peer.Send(NETMSG_FILE_REQUEST, [&](CByteStream& s) {
            netmsg::WriteFileRequest(s, {path, "KavrelArchive", "", 1});
        }));
        netmsg::FileReply reply;
        ASSERT_TRUE(WaitFor(
            [&] {
                if (!peer.Latest(NETMSG_FILE_DATA, &bytes)) return false;
                CByteStream s(bytes.data(), static_cast<UINT>(bytes.size()), FALSE);
                return netmsg::ReadFileReply(s, &reply) && reply.request.path == path;
            },
            30000));
        if (path == month) {
            EXPECT_EQ(std::string(reply.content.begin(), reply.content.end()), "0123456789");
            EXPECT_EQ(reply.serverPath, month);
        } else {
            EXPECT_TRUE(reply.content.empty());
        }
    }

    // A group renamed on a client reaches the server's document and file.
    const std::vector<BYTE> section = GroupSection(set, 1, "Přejmenovaná");
    ASSERT_TRUE(peer.Send(NETMSG_DOC_SECTION, [&](CByteStream& s) { s.Write(section.data(), 1, section.size()); }));
    EXPECT_TRUE(WaitFor([&] { return ReadAll(set).find(Cp("Přejmenovaná")) != std::string::npos; }, 60000))
        << "the renamed group was not saved";

    // Events: one for the open configuration lands in its event file; one
    // whose name climbs out of Data is refused.
    ASSERT_TRUE(peer.Send(NETMSG_EVENT, [](CByteStream& s) { netmsg::WriteEvent(s, {"../evil", 1, 5, 2}); }));
    ASSERT_TRUE(peer.Send(NETMSG_EVENT, [](CByteStream& s) { netmsg::WriteEvent(s, {"Dům", 1, 5, 2}); }));
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char eventName[64];
    std::snprintf(eventName, sizeof eventName, "/Data/Dům.%02d%02d.kef", local.tm_year % 100, local.tm_mon + 1);
    const std::string eventFile = server.folder + eventName;
    EXPECT_TRUE(WaitFor([&] { return ReadAll(eventFile).size() >= 10; }, 60000)) << "no event in " << eventFile;

    // Deletes: only a month of the lists goes.
    ASSERT_TRUE(peer.Send(NETMSG_DELETE_FILE, [](CByteStream& s) { netmsg::WriteDeleteRequest(s, {0, "../x", 2009, 3}); }));
    ASSERT_TRUE(peer.Send(NETMSG_DELETE_FILE, [](CByteStream& s) { netmsg::WriteDeleteRequest(s, {0, "Dům", 2009, 3}); }));
    EXPECT_TRUE(WaitFor([&] { return !Exists(server.folder + "/Data/Dům.0903.kaf"); }, 60000));
    EXPECT_TRUE(Exists(server.folder + "/x.0903.kaf"));

    // What only a server sends is not taken from a client.
    ASSERT_TRUE(peer.Send(NETMSG_CONFIGURATIONS, [](CByteStream& s) { s << static_cast<DWORD>(0); }));
    EXPECT_TRUE(WaitFor([&] { return server.NetLog().find("Refused: message type 0") != std::string::npos; }, 30000));
    const std::string log = server.NetLog();
    EXPECT_NE(log.find("Refused: event for ../evil"), std::string::npos);
    EXPECT_NE(log.find("Refused: delete request for ../x"), std::string::npos);
    EXPECT_FALSE(Exists(server.folder + "/evil.2601.kef"));

    // The client program: the server's configuration appears on it (its
    // recent-file list shows the server's path when it ends) and the
    // password hash arrives, so a wrong password is refused there.
    WriteSettings(client.folder, true, port, "");
    client.Start({"-cli"});
    ASSERT_TRUE(WaitFor([&] { return client.NetLog().find("ConnInit()") != std::string::npos; }, 60000))
        << "the client did not connect";
    // A password changed on one client reaches the others through the
    // server; one sent in the clear is not taken.
    const std::string changed = settings::HashPassword("nove");
    ASSERT_TRUE(peer.Send(NETMSG_ADMIN_PASSWORD, [](CByteStream& s) { netmsg::WritePassword(s, "v-klidu"); }));
    ASSERT_TRUE(peer.Send(NETMSG_ADMIN_PASSWORD, [&](CByteStream& s) { netmsg::WritePassword(s, changed); }));
    // The server sends its whole state right after the connection; give the
    // client time to take it in before it ends.
    std::this_thread::sleep_for(std::chrono::seconds(8));
    EXPECT_TRUE(client.Stop());
    EXPECT_NE(ReadAll(client.home + "/.zolvanta").find("Dům.gsf"), std::string::npos)
        << ReadAll(client.home + "/.zolvanta");
    platform::SetProgramFolder(client.folder);
    Settings clientSettings;
    ASSERT_EQ(ReadConfig(clientSettings), ConfigReadResult::Loaded);
    EXPECT_EQ(clientSettings.strAdminPassword, changed);
    EXPECT_TRUE(CheckAdminPassword(clientSettings, "nove"));
    EXPECT_FALSE(CheckAdminPassword(clientSettings, "tajne"));
    EXPECT_FALSE(CheckAdminPassword(clientSettings, "v-klidu"));
    // The client never saves the server's set in its own folder.
    EXPECT_FALSE(Exists(client.folder + "/Dům.gsf"));

    EXPECT_TRUE(server.Stop());
    EXPECT_NE(server.NetLog().find("Refused: administrator password that is not a hash"), std::string::npos);
    EXPECT_NE(server.NetLog().find("Refused: file request for /etc/passwd"), std::string::npos);
    platform::SetProgramFolder(server.folder);
    Settings serverSettings;
    ASSERT_EQ(ReadConfig(serverSettings), ConfigReadResult::Loaded);
    EXPECT_EQ(serverSettings.strAdminPassword, changed);
}
