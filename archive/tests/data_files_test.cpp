/*
 * Checks how month data files are recognised by name, listed and watched for changes. A folder
 * scan parses each name and fills an archive list and an event list, which the lookups then read.
 * The monitor keeps the same lists current: a change starts a wait, and the rescan comes once a
 * second has passed without another. Time is a tick given by the caller, so the tests need not
 * wait a real second.
 */
#include "archive/data_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

TEST(DataFiles, NameParsing) {
    struct Case {
        const char* file;
        const char* name;
        const char* ext;
        int year;
        int month;
    };
    // Splitting goes from the right, so "a.b" keeps its dot. Years 95 and up fall in the 1900s, 94
    // and below in the 2000s. Months 0 and 13 pass unchanged, and an unreadable date gives 1900,
    // month 0.
    const Case cases[] = {
        {"Dum.0812.kaf", "Dum", "kaf", 2008, 12},
        {"Dum.9412.kef", "Dum", "kef", 2094, 12},
        {"Dum.9512.kef", "Dum", "kef", 1995, 12},
        {"Dum.0813.kaf", "Dum", "kaf", 2008, 13},
        {"Dum.0800.kaf", "Dum", "kaf", 2008, 0},
        {"Můj dům.2501.KAF", "Můj dům", "KAF", 2025, 1},
        {"a.b.xx.kaf", "a.b", "kaf", 1900, 0},
    };
    for (const Case& c : cases) {
        const auto p = ParseDataFileName(c.file);
        EXPECT_EQ(p.configuration, c.name) << c.file;
        EXPECT_EQ(p.extension, c.ext) << c.file;
        EXPECT_EQ(p.year, c.year) << c.file;
        EXPECT_EQ(p.month, c.month) << c.file;
    }
}

TEST(DataFiles, ScanListsAndLookups) {
    char tmpl[] = "/tmp/zolvanta-data-XXXXXX";
    const std::string dir = mkdtemp(tmpl);
    const char* files[] = {"Dum.0812.kaf", "Dum.0800.kaf", "Dum.0812.txt", "Dum.0813.kaf", "dum.0901.kaf",
                           "Byt.2501.kef", ".2501.kaf", "Dum.0812.kef"};
    for (const char* f : files) std::ofstream(dir + "/" + f) << "0123456789";
    mkdir((dir + "/Sub.2501.kaf").c_str(), 0755);

    CDataFileLists lists;
    lists.Scan(dir);
    // Of the five .kaf files three remain: the nameless one and month 00 drop out, month 13 stays.
    // The directory with a matching name is not counted.
    ASSERT_EQ(lists.Archives().size(), 3u);
    ASSERT_EQ(lists.Events().size(), 2u);
    EXPECT_EQ(lists.Archives()[0].size, 10u);

    std::size_t pos = 0;
    DATAFILEINFO info;
    int found = 0;
    while (lists.GetNextArchiveFile(pos, "DUM", info)) {
        ++found;
        // A pos of 0 after a hit means the last match; it is also the start value, so another call
        // would begin again.
        if (pos == 0) break;
    }
    EXPECT_EQ(found, 3);

    DATAFILEINFO key;
    key.name = "dum";
    key.year = 2008;
    key.month = 13;
    EXPECT_TRUE(lists.FindDataRecord(CDataFileLists::kArchive, key));
    // The key is output too: it takes over the name as the file spells it.
    EXPECT_EQ(key.name, "Dum");
    EXPECT_FALSE(lists.FindDataRecord(CDataFileLists::kEvent, key));
    EXPECT_FALSE(lists.FindDataRecord(7, key));

    for (const char* f : files) unlink((dir + "/" + f).c_str());
    rmdir((dir + "/Sub.2501.kaf").c_str());
    rmdir(dir.c_str());
}

TEST(DataFiles, CzechNamesCompareWithoutCase) {
    EXPECT_TRUE(SameConfigurationName("ŽLUŤOUČKÝ Dům", "žluťoučký dům"));
    EXPECT_FALSE(SameConfigurationName("Dum", "Dům"));
}

TEST(RescanSchedule, OneRescanAfterTheQuietSecond) {
    CRescanSchedule s;
    EXPECT_FALSE(s.IsDue(5000));
    s.OnChange(1000);
    s.OnChange(1400);
    s.OnChange(1800);
    EXPECT_FALSE(s.IsDue(2700));
    // The wait counts from the last change: 2700 - 1800 is 900 ms, 2801 - 1800 is 1001.
    EXPECT_TRUE(s.IsDue(2801));
    s.Done();
    EXPECT_FALSE(s.IsDue(9000));
    s.OnChange(0xFFFFFF00u);  // the tick wraps
    // Unsigned subtraction survives the wrap: 0x400 - 0xFFFFFF00 is 0x500, or 1280 ms.
    EXPECT_TRUE(s.IsDue(0x00000400u));
}

#include <poll.h>

#include <chrono>
#include <thread>

#include "platform/clock.h"

TEST(DataFolderMonitor, ThreeQuickAppendsGiveOneRescanAfterTheQuietSecond) {
    char tmpl[] = "/tmp/zolvanta-monitor-XXXXXX";
    const std::string dir = mkdtemp(tmpl);
    const std::string file = dir + "/Dum.2512.kaf";
    std::ofstream(file) << "0123456789";

    CDataFolderMonitor monitor;
    ASSERT_TRUE(monitor.Start(dir, false));
    ASSERT_EQ(monitor.Lists().Archives().size(), 1u);
    EXPECT_EQ(monitor.Lists().Archives()[0].size, 10u);

    // The application polls a few times a second; the tick is the seam's.
    DWORD tick = 100000;
    int rescans = 0;
    auto pollFor = [&](int ms) {
        for (int t = 0; t < ms; t += 50) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            tick += 50;
            if (monitor.Poll(tick)) ++rescans;
        }
    };
    for (int i = 0; i < 3; ++i) {
        std::ofstream(file, std::ios::app) << "0123456789";
        pollFor(400);
    }
    // The three rounds take 1200 ticks, so a wait counted from the first append would already have
    // ended.
    EXPECT_EQ(rescans, 0);  // still inside the quiet second
    pollFor(800);
    EXPECT_EQ(rescans, 1);
    EXPECT_EQ(monitor.Lists().Archives()[0].size, 40u);
    pollFor(2000);
    EXPECT_EQ(rescans, 1);

    CDataFolderMonitor client;
    ASSERT_TRUE(client.Start(dir, true));
    EXPECT_TRUE(client.Lists().Archives().empty());
    std::ofstream(file, std::ios::app) << "x";
    tick += 5000;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(client.Poll(tick));
    // A second poll is needed because the first might only note the change and start the wait.
    tick += 5000;
    EXPECT_FALSE(client.Poll(tick));

    unlink(file.c_str());
    rmdir(dir.c_str());
}
