/*
 * Checks that a folder watch reports changes, and goes on reporting after its folder is deleted
 * and created again.
 */
#include "platform/folder_watch.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>

using platform::FolderWatch;

namespace {
// Allows about 5 seconds, 50 polls of 100 ms. A readable descriptor alone does not count;
// TakeChanges has to confirm a change.
bool WaitForChange(FolderWatch& watch) {
    for (int i = 0; i < 50; ++i) {
        pollfd p{watch.fd(), POLLIN, 0};
        poll(&p, 1, 100);
        if (watch.TakeChanges()) return true;
    }
    return false;
}
void Append(const std::string& path) {
    std::ofstream(path, std::ios::app) << "x";
}
}  // namespace

TEST(FolderWatch, SeesWritesAndSurvivesTheFolderBeingMadeAgain) {
    char tmpl[] = "/tmp/zolvanta-watch-XXXXXX";
    const std::string root = mkdtemp(tmpl);
    const std::string data = root + "/Data";
    ASSERT_EQ(mkdir(data.c_str(), 0755), 0);

    FolderWatch watch;
    ASSERT_TRUE(watch.Start(data));
    EXPECT_FALSE(watch.TakeChanges());
    Append(data + "/Dum.2501.kaf");
    EXPECT_TRUE(WaitForChange(watch));
    // The call that reported the change also used it up.
    EXPECT_FALSE(watch.TakeChanges());

    unlink((data + "/Dum.2501.kaf").c_str());
    ASSERT_EQ(rmdir(data.c_str()), 0);
    // Each step is waited for before the next, so that the removal and the new folder are seen as
    // separate changes.
    EXPECT_TRUE(WaitForChange(watch));
    ASSERT_EQ(mkdir(data.c_str(), 0755), 0);
    EXPECT_TRUE(WaitForChange(watch));
    Append(data + "/Dum.2502.kef");
    EXPECT_TRUE(WaitForChange(watch));

    unlink((data + "/Dum.2502.kef").c_str());
    rmdir(data.c_str());
    rmdir(root.c_str());
}
