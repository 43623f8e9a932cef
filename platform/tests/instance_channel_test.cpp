/*
 * Checks the channel through which a second start of the program reaches the first. One side
 * listens on a path in a private folder, the other sends a raise request with an optional file,
 * and the handler records what arrives. Sending fails both before the listener exists and after it
 * is destroyed.
 */
#include "platform/instance_channel.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <vector>
#include <thread>

using platform::InstanceChannel;

TEST(InstanceChannel, SecondStartRaisesTheFirstAndHandsOnItsFile) {
    char tmpl[] = "/tmp/zolvanta-instance-XXXXXX";
    const std::string dir = mkdtemp(tmpl);
    chmod(dir.c_str(), 0700);
    const std::string path = dir + "/zolvanta.instance";

    EXPECT_FALSE(InstanceChannel::SendRaise(path));  // nobody listens yet
    std::mutex mutex;
    std::vector<std::string> requests;
    {
        InstanceChannel channel;
        ASSERT_TRUE(channel.Listen(path, [&](const std::string& file) {
            std::lock_guard lock(mutex);
            requests.push_back(file);
        }));
        // The file only as an absolute path of printable characters.
        const std::string longPath = "/" + std::string(InstanceChannel::kMaxFilePath, 'a');
        // Each pair is the file sent and the file the handler should get. A refused path still
        // raises the first instance, but arrives as an empty string.
        const std::vector<std::pair<std::string, std::string>> cases = {
            {"", ""},
            {"/home/u/Dům.gsf", "/home/u/Dům.gsf"},
            {"relative.gsf", ""},
            {"/a\nopen /b.gsf", ""},
            {longPath, ""},
        };
        for (const auto& c : cases) EXPECT_TRUE(InstanceChannel::SendRaise(path, c.first));
        // Waits up to about 4 seconds, 200 rounds of 20 ms, and releases the mutex between rounds
        // so that the handler can add its entry.
        for (int i = 0; i < 200; ++i) {
            {
                std::lock_guard lock(mutex);
                if (requests.size() >= cases.size()) break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        // Declared after the channel, so it is released before the channel is destroyed.
        std::lock_guard lock(mutex);
        ASSERT_EQ(requests.size(), cases.size());
        for (std::size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(requests[i], cases[i].second) << i;
    }
    EXPECT_FALSE(InstanceChannel::SendRaise(path));
    rmdir(dir.c_str());
}

TEST(InstanceChannel, RefusesAFolderOpenToOthers) {
    char tmpl[] = "/tmp/zolvanta-instance-XXXXXX";
    const std::string dir = mkdtemp(tmpl);
    chmod(dir.c_str(), 0777);
    InstanceChannel channel;
    EXPECT_FALSE(channel.Listen(dir + "/zolvanta.instance", [](const std::string&) {}));
    rmdir(dir.c_str());
}
