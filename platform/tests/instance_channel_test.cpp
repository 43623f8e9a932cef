#include "platform/instance_channel.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

using platform::InstanceChannel;

TEST(InstanceChannel, SecondStartRaisesTheFirst) {
    char tmpl[] = "/tmp/zolvanta-instance-XXXXXX";
    const std::string dir = mkdtemp(tmpl);
    chmod(dir.c_str(), 0700);
    const std::string path = dir + "/zolvanta.instance";

    EXPECT_FALSE(InstanceChannel::SendRaise(path));  // nobody listens yet
    std::atomic<int> raised{0};
    {
        InstanceChannel channel;
        ASSERT_TRUE(channel.Listen(path, [&] { ++raised; }));
        EXPECT_TRUE(InstanceChannel::SendRaise(path));
        EXPECT_TRUE(InstanceChannel::SendRaise(path));
        for (int i = 0; i < 100 && raised < 2; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_EQ(raised, 2);
    }
    EXPECT_FALSE(InstanceChannel::SendRaise(path));
    rmdir(dir.c_str());
}

TEST(InstanceChannel, RefusesAFolderOpenToOthers) {
    char tmpl[] = "/tmp/zolvanta-instance-XXXXXX";
    const std::string dir = mkdtemp(tmpl);
    chmod(dir.c_str(), 0777);
    InstanceChannel channel;
    EXPECT_FALSE(channel.Listen(dir + "/zolvanta.instance", [] {}));
    rmdir(dir.c_str());
}
