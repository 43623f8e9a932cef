/*
 * Checks that replacing a file is all or nothing: the old text stays until a new one is committed,
 * and no second file remains beside it. The first two tests each work in a fresh temporary folder,
 * count what is left there, and remove it at the end. An abandoned write is tried both with a
 * writer that goes out of scope and with a process that is killed.
 */
#include "platform/atomic_file.h"

#include <cstdlib>
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

using namespace platform;

namespace {
std::string TempDir() {
    char tmpl[] = "/tmp/zolvanta-atomic-XXXXXX";
    return mkdtemp(tmpl);
}
// Skips names that begin with a dot, because readdir also returns "." and "..".
int CountEntries(const std::string& dir) {
    int n = 0;
    DIR* d = opendir(dir.c_str());
    while (dirent* e = readdir(d))
        if (e->d_name[0] != '.') ++n;
    closedir(d);
    return n;
}
}  // namespace

TEST(AtomicFile, ReplacesWholeAndLeavesNoTemporary) {
    const std::string dir = TempDir();
    const std::string path = dir + "/a.txt";
    ASSERT_TRUE(WriteFileAtomic(path, "first"));
    ASSERT_TRUE(WriteFileAtomic(path, "second"));
    std::string data;
    ASSERT_TRUE(ReadWholeFile(path, &data));
    EXPECT_EQ(data, "second");
    EXPECT_EQ(CountEntries(dir), 1);

    {
        AtomicFileWriter w;
        ASSERT_TRUE(w.Open(path));
        // With no commit, the writer's end at the closing brace has to discard this text.
        w.Write("never committed");
    }
    ASSERT_TRUE(ReadWholeFile(path, &data));
    EXPECT_EQ(data, "second");
    EXPECT_EQ(CountEntries(dir), 1);
    unlink(path.c_str());
    rmdir(dir.c_str());
}

TEST(AtomicFile, AWriterKilledWhileWritingLeavesNothingBehind) {
    const std::string dir = TempDir();
    const std::string path = dir + "/sada.gsf";
    ASSERT_TRUE(WriteFileAtomic(path, "old"));
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        AtomicFileWriter w;
        if (w.Open(path)) w.Write(std::string(100000, 'x'));
        raise(SIGKILL);  // as a kill during a save: no destructor runs
        _exit(1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // True only when a signal ended the child; leaving through _exit(1) would fail here.
    EXPECT_TRUE(WIFSIGNALED(status));
    std::string data;
    ASSERT_TRUE(ReadWholeFile(path, &data));
    EXPECT_EQ(data, "old");
    EXPECT_EQ(CountEntries(dir), 1);
    unlink(path.c_str());
    rmdir(dir.c_str());
}

TEST(AtomicFile, ReportsFailure) {
    std::string error;
    EXPECT_FALSE(WriteFileAtomic("/nonexistent-folder/x.txt", "data", &error));
    EXPECT_FALSE(error.empty());
}
