/*
 * Drives CDataArchiver through its queues: events and records are accepted or refused, wait in
 * memory, and are appended to monthly files by a flush, by the thread, by Stop or by the
 * destructor. The tests read those files back and compare bytes, sizes or decoded fields. A test
 * clock supplies the time, which decides both the time stamps and the month in the file name.
 * Further tests cover files that cannot be written, several producers at once, the client mode
 * that forwards events, and the encoding of the records.
 */
#include "archive/data_archiver.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <vector>

#include "platform/program_folder.h"
#include "res/string_table.h"
#include "testsupport/test_clock.h"

namespace fs = std::filesystem;
using platform::MakeSystemTime;

namespace {

// A file that is missing or cannot be opened gives an empty vector, so a size check also notices a
// file that was never written.
std::vector<BYTE> ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<BYTE>(std::istreambuf_iterator<char>(in), {});
}

// Gives each test a new program folder without a Data folder in it; the archiver has to create
// that, or the test does so itself.
class ArchiverTest : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/zolvanta-archiver-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        folder_ = tmpl;
        platform::SetProgramFolder(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }
    std::string Data(const std::string& file) const { return folder_ + "/Data/" + file; }

    // Stands at 15 March 2004, 10:20:30, unless a test moves it, which is why most files here end
    // in 0403.
    testsupport::TestClock clock_{MakeSystemTime(2004, 3, 15, 10, 20, 30)};
    std::string folder_;
};

TEST_F(ArchiverTest, EventsAppendTheirExactBytesAndCreateTheDataFolder) {
    CDataArchiver a;
    ASSERT_FALSE(fs::exists(folder_ + "/Data"));
    EXPECT_TRUE(a.LogEvent("Kotelna", 0, EVENT_CONFIG_START, 0));
    clock_.AdvanceMs(1000);
    EXPECT_TRUE(a.LogEvent("Kotelna", 0x1234, EVENT_PROGRAM_CHANGE, 7));
    EXPECT_EQ(a.QueuedEvents(), 2u);
    EXPECT_TRUE(a.FlushEvents());
    EXPECT_EQ(a.QueuedEvents(), 0u);
    // An event takes 10 bytes: second, minute, hour, day, then source, code and parameter with the
    // low byte first. Source 0x1234 is therefore stored as 34 12.
    const std::vector<BYTE> expected = {30, 20, 10, 15, 0x00, 0x00, 0, 0, 0, 0,
                                        31, 20, 10, 15, 0x34, 0x12, 3, 0, 7, 0};
    EXPECT_EQ(ReadAll(Data("Kotelna.0403.kef")), expected);

    // A later pass appends behind what is there.
    EXPECT_TRUE(a.LogEvent("Kotelna", 9, EVENT_CONSUMPTION_RESET, 9));
    EXPECT_TRUE(a.FlushEvents());
    // The 20 bytes of the first pass must stay as they were, with the new event behind them.
    const auto bytes = ReadAll(Data("Kotelna.0403.kef"));
    ASSERT_EQ(bytes.size(), 30u);
    EXPECT_EQ(std::vector<BYTE>(bytes.begin() + 20, bytes.end()),
              (std::vector<BYTE>{31, 20, 10, 15, 9, 0, 14, 0, 9, 0}));
}

TEST_F(ArchiverTest, ArchiveRecordsFillOrCutTheirValues) {
    CDataArchiver a;
    // 0xFFFF and 0x7FFF are passed on as they are; the archiver must not take them for the end of
    // the values.
    const WORD five[5] = {215, 0xFFFF, 0x7FFF, 0, 1};
    std::vector<WORD> forty(40);
    for (int i = 0; i < 40; ++i) forty[i] = static_cast<WORD>(100 + i);
    EXPECT_TRUE(a.AddArchiveRecord("Kotelna", 0x0102, ARCHKIND_ACTUAL, five, 5));
    // The order is month, day, hour, minute. The month goes into the file name and not into the
    // record.
    const BYTE when[4] = {3, 14, 23, 5};
    EXPECT_TRUE(a.AddArchiveRecordAt("Kotelna", 7, when, ARCHKIND_CONSUMPTION, forty.data(), 40));
    // Without values the record is still stored, with its places filled, although the count says
    // 3.
    EXPECT_TRUE(a.AddArchiveRecord("Kotelna", 8, ARCHKIND_REGULATION, nullptr, 3));
    EXPECT_TRUE(a.FlushArchive());

    // A record is minute, hour, day, kind, the unit with the low byte first, and 28 values of two
    // bytes, 62 bytes in all. Places without a value hold 0x8000, so five values leave 23 of them.
    std::vector<BYTE> expected = {20, 10, 15, 0, 0x02, 0x01, 215, 0, 0xFF, 0xFF, 0xFF, 0x7F, 0, 0, 1, 0};
    for (int i = 5; i < 28; ++i) expected.insert(expected.end(), {0x00, 0x80});
    expected.insert(expected.end(), {5, 23, 14, 2, 7, 0});
    // Of the forty values the first 28 are kept, 100 to 127.
    for (int i = 0; i < 28; ++i) expected.insert(expected.end(), {static_cast<BYTE>(100 + i), 0});
    expected.insert(expected.end(), {20, 10, 15, 4, 8, 0});
    for (int i = 0; i < 28; ++i) expected.insert(expected.end(), {0x00, 0x80});
    EXPECT_EQ(ReadAll(Data("Kotelna.0403.kaf")), expected);
}

TEST_F(ArchiverTest, FileNamesFollowTheCutNameAndTheRecordsYear) {
    // Names are cut to eleven characters and not to eleven bytes. The record carries a month
    // without a year, so the clock supplies it: December seen in January 2005 is 2004, but seen in
    // March 2005 it is 2005. In January 2000 it leads back to 99.
    struct Case {
        SYSTEMTIME now;
        const char* name;
        BYTE month;
        const char* file;
    } cases[] = {
        {MakeSystemTime(2004, 3, 1, 0, 0, 0), "Kotelna", 3, "Kotelna.0403.kaf"},
        {MakeSystemTime(2004, 3, 1, 0, 0, 0), "Dlouhy nazev kotelny", 3, "Dlouhy naze.0403.kaf"},
        // Eleven characters, several of them two bytes in UTF-8.
        {MakeSystemTime(2004, 3, 1, 0, 0, 0), "Žďár nad Sázavou", 3, "Žďár nad Sá.0403.kaf"},
        // A December record that arrives in January belongs to the year before.
        {MakeSystemTime(2005, 1, 2, 0, 0, 0), "Dum", 12, "Dum.0412.kaf"},
        {MakeSystemTime(2005, 1, 2, 0, 0, 0), "Dum", 1, "Dum.0501.kaf"},
        {MakeSystemTime(2005, 3, 2, 0, 0, 0), "Dum", 12, "Dum.0512.kaf"},
        {MakeSystemTime(2000, 1, 2, 0, 0, 0), "Dum", 12, "Dum.9912.kaf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        clock_.Set(c.now);
        CDataArchiver a;
        const BYTE when[4] = {c.month, 31, 12, 0};
        const WORD v = 1;
        ASSERT_TRUE(a.AddArchiveRecordAt(c.name, 1, when, ARCHKIND_REQUIRED, &v, 1));
        ASSERT_TRUE(a.FlushArchive());
        // Each case has a file of its own, so a record sent to a wrong name shows up here as a
        // size of 0.
        EXPECT_EQ(ReadAll(Data(c.file)).size(), ARCHIVEREC_SIZE);
    }
    // The events of a long name go to the same cut name.
    CDataArchiver a;
    clock_.Set(MakeSystemTime(2004, 3, 1, 0, 0, 0));
    ASSERT_TRUE(a.LogEvent("Dlouhy nazev kotelny", 0, EVENT_CONFIG_END, 0));
    ASSERT_TRUE(a.FlushEvents());
    EXPECT_TRUE(fs::exists(Data("Dlouhy naze.0403.kef")));
}

TEST_F(ArchiverTest, TimesOutsideTheCalendarAreRefused) {
    clock_.Set(MakeSystemTime(2004, 3, 1, 0, 0, 0));
    CDataArchiver a;
    const WORD v = 1;
    // Each entry breaks one limit: month 0, 13 or 255, day 0, 31 April, 32 January, hour 24 or
    // minute 60.
    const BYTE bad[][4] = {{0, 1, 0, 0},  {13, 1, 0, 0}, {0xFF, 1, 0, 0}, {1, 0, 0, 0},
                           {4, 31, 0, 0}, {1, 32, 0, 0}, {1, 1, 24, 0},   {1, 1, 0, 60}};
    for (const auto& when : bad) EXPECT_FALSE(a.AddArchiveRecordAt("Dum", 1, when, 0, &v, 1));
    EXPECT_FALSE(a.AddArchiveRecordAt("Dum", 1, nullptr, 0, &v, 1));
    EXPECT_EQ(a.QueuedRecords(), 0u);
    // 29 February passes because the clock stands in 2004, a leap year.
    const BYTE good[][4] = {{2, 29, 0, 0}, {12, 31, 23, 59}, {1, 1, 0, 0}};
    for (const auto& when : good) EXPECT_TRUE(a.AddArchiveRecordAt("Dum", 1, when, 0, &v, 1));
    EXPECT_EQ(a.QueuedRecords(), 3u);
}

TEST_F(ArchiverTest, NamesThatCouldLeaveTheDataFolderAreRefused) {
    CDataArchiver a;
    const WORD v = 1;
    // The name becomes part of a path, so separators, a bare dot pair and empty names are refused,
    // and control characters too. The last one is U+0085, a control character that takes two bytes
    // in UTF-8.
    const char* bad[] = {nullptr, "", "a/b", "../x", "..", "a\\b", "x\x01y", "tab\there", "del\x7f",
                         "c1\xc2\x85"};
    for (const char* name : bad) {
        EXPECT_FALSE(a.LogEvent(name, 1, EVENT_PROGRAM_CHANGE, 1)) << (name ? name : "null");
        EXPECT_FALSE(a.AddArchiveRecord(name, 1, 0, &v, 1));
    }
    EXPECT_EQ(a.QueuedEvents(), 0u);
    EXPECT_EQ(a.QueuedRecords(), 0u);
    // Dots, spaces and letters beyond ASCII are allowed inside a name.
    EXPECT_TRUE(a.LogEvent("Dům. 2", 1, EVENT_PROGRAM_CHANGE, 1));
}

TEST_F(ArchiverTest, AFullQueueRefusesTheEntryAndUsesNo256thPlace) {
    CDataArchiver a;
    // The month's files cannot be written: a folder stands in their place.
    fs::create_directories(Data("Dum.0403.kef"));
    fs::create_directories(Data("Dum.0403.kaf"));
    const WORD v = 1;
    // Parameter and unit carry the running number, so that the files can later show which entries
    // were kept and in which order.
    for (UINT i = 0; i < CDataArchiver::kQueueLimit; ++i) {
        ASSERT_TRUE(a.LogEvent("Dum", 1, EVENT_PROGRAM_CHANGE, static_cast<WORD>(i)));
        ASSERT_TRUE(a.AddArchiveRecord("Dum", static_cast<WORD>(i), 0, &v, 1));
    }
    // A full queue alone does not refuse an event, as the producer first tries to write the queue
    // out. Here that fails too because of the folder in the file's place.
    EXPECT_FALSE(a.LogEvent("Dum", 1, EVENT_PROGRAM_CHANGE, 999));
    EXPECT_FALSE(a.AddArchiveRecord("Dum", 999, 0, &v, 1));
    EXPECT_EQ(a.QueuedEvents(), 255u);
    EXPECT_EQ(a.QueuedRecords(), 255u);

    // Once the files can be written, the queued entries arrive in order and
    // the refused ones are not among them.
    fs::remove(Data("Dum.0403.kef"));
    fs::remove(Data("Dum.0403.kaf"));
    EXPECT_TRUE(a.FlushEvents());
    EXPECT_TRUE(a.FlushArchive());
    const auto events = ReadAll(Data("Dum.0403.kef"));
    const auto records = ReadAll(Data("Dum.0403.kaf"));
    ASSERT_EQ(events.size(), 255 * EVENTREC_SIZE);
    ASSERT_EQ(records.size(), 255 * ARCHIVEREC_SIZE);
    for (UINT i = 0; i < 255; ++i) {
        EXPECT_EQ(DecodeEventRec(&events[i * EVENTREC_SIZE]).param, i);
        EXPECT_EQ(DecodeArchiveRec(&records[i * ARCHIVEREC_SIZE]).unit, i);
    }
}

TEST_F(ArchiverTest, EntriesOfAnUnwritableFileStayQueuedInOrder) {
    CDataArchiver a;
    // Only the file of A is blocked. Entries of A and B alternate in one queue, so B must get past
    // the waiting ones.
    fs::create_directories(Data("A.0403.kef"));
    for (WORD i = 0; i < 3; ++i) {
        ASSERT_TRUE(a.LogEvent("A", 1, EVENT_OVERLAY_ON, i));
        ASSERT_TRUE(a.LogEvent("B", 1, EVENT_OVERLAY_ON, static_cast<WORD>(100 + i)));
    }
    // FALSE means that something is left in the queue; B's three events have been written all the
    // same.
    EXPECT_FALSE(a.FlushEvents());
    EXPECT_EQ(a.QueuedEvents(), 3u);
    EXPECT_EQ(ReadAll(Data("B.0403.kef")).size(), 3 * EVENTREC_SIZE);

    // Still unwritable for another pass, while more entries arrive.
    ASSERT_TRUE(a.LogEvent("A", 1, EVENT_OVERLAY_ON, 3));
    EXPECT_FALSE(a.FlushEvents());
    ASSERT_TRUE(a.LogEvent("A", 1, EVENT_OVERLAY_ON, 4));
    EXPECT_EQ(a.QueuedEvents(), 5u);

    fs::remove(Data("A.0403.kef"));
    // The five events of A were queued around two failed passes and must arrive once each, in the
    // order they were logged.
    EXPECT_TRUE(a.FlushEvents());
    const auto bytes = ReadAll(Data("A.0403.kef"));
    ASSERT_EQ(bytes.size(), 5 * EVENTREC_SIZE);
    for (WORD i = 0; i < 5; ++i) EXPECT_EQ(DecodeEventRec(&bytes[i * EVENTREC_SIZE]).param, i);
}

TEST_F(ArchiverTest, AShortWriteIsCutBackAndWrittenWholeLater) {
    CDataArchiver a;
    const WORD v[2] = {1, 2};
    ASSERT_TRUE(a.AddArchiveRecord("Dum", 1, 0, v, 2));
    ASSERT_TRUE(a.FlushArchive());
    const std::string path = Data("Dum.0403.kaf");
    ASSERT_EQ(fs::file_size(path), ARCHIVEREC_SIZE);

    ASSERT_TRUE(a.AddArchiveRecord("Dum", 2, 0, v, 2));
    ASSERT_TRUE(a.AddArchiveRecord("Dum", 3, 0, v, 2));
    // The file may grow by 30 bytes only: the write stops inside a record.
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    // By default SIGXFSZ ends the process when a write passes the limit. Ignored, it lets the
    // write fail or stop short, which the archiver has to handle.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    // The limit is 62 + 30 = 92 bytes, while the two queued records would take the file to 186.
    // Only the soft limit is lowered, so the old value can be set again afterwards.
    small.rlim_cur = ARCHIVEREC_SIZE + 30;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const BOOL flushed = a.FlushArchive();
    // The limit holds for the whole process, so it is put back before any check can fail or write
    // output.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(flushed);
    // The part that was written has been cut off again, and both records are still queued. Left in
    // place, it would shift the records appended after it.
    EXPECT_EQ(fs::file_size(path), ARCHIVEREC_SIZE);
    EXPECT_EQ(a.QueuedRecords(), 2u);
    EXPECT_TRUE(a.FlushArchive());
    const auto bytes = ReadAll(path);
    ASSERT_EQ(bytes.size(), 3 * ARCHIVEREC_SIZE);
    for (WORD i = 0; i < 3; ++i) EXPECT_EQ(DecodeArchiveRec(&bytes[i * ARCHIVEREC_SIZE]).unit, i + 1);
}

TEST_F(ArchiverTest, ATornRecordAtTheEndIsCutOffBeforeAppending) {
    CDataArchiver a;
    fs::create_directories(folder_ + "/Data");
    {
        std::ofstream out(Data("Dum.0403.kef"), std::ios::binary);
        // One whole event of 10 bytes, with parameter 7, and 4 bytes of another.
        const char bytes[EVENTREC_SIZE + 4] = {1, 2, 3, 4, 5, 0, 6, 0, 7, 0, 9, 9, 9, 9};
        out.write(bytes, sizeof bytes);
    }
    ASSERT_TRUE(a.LogEvent("Dum", 3, EVENT_PHONE_ON, 2));
    ASSERT_TRUE(a.FlushEvents());
    const auto bytes = ReadAll(Data("Dum.0403.kef"));
    // The four odd bytes are gone: 20 bytes and not 24. Behind them the new event would be read 4
    // bytes out of step.
    ASSERT_EQ(bytes.size(), 2 * EVENTREC_SIZE);
    EXPECT_EQ(DecodeEventRec(&bytes[0]).param, 7);
    EXPECT_EQ(DecodeEventRec(&bytes[EVENTREC_SIZE]).code, EVENT_PHONE_ON);
}

TEST_F(ArchiverTest, ABurstOfEventsIsNotDropped) {
    CDataArchiver a;
    // Without the thread the producer writes the queue out itself.
    for (WORD i = 0; i < 600; ++i) ASSERT_TRUE(a.LogEvent("Dum", 1, EVENT_PROGRAM_CHANGE, i));
    // With the thread the producer has it write at once.
    ASSERT_TRUE(a.Start());
    // The thread's own pass comes once a second, and 900 events are far more than the 255 places,
    // so waiting for that pass would mean refusals.
    for (WORD i = 600; i < 1500; ++i) ASSERT_TRUE(a.LogEvent("Dum", 1, EVENT_PROGRAM_CHANGE, i));
    // Stop writes out what is still queued, so the file is complete only after this call.
    a.Stop();
    EXPECT_EQ(a.QueuedEvents(), 0u);
    const auto bytes = ReadAll(Data("Dum.0403.kef"));
    ASSERT_EQ(bytes.size(), 1500 * EVENTREC_SIZE);
    // All of the same second, all in queue order.
    for (WORD i = 0; i < 1500; ++i) ASSERT_EQ(DecodeEventRec(&bytes[i * EVENTREC_SIZE]).param, i);
}

TEST_F(ArchiverTest, ConcurrentProducersLoseNothingThatWasAccepted) {
    CDataArchiver a;
    ASSERT_TRUE(a.Start());
    constexpr int kThreads = 4, kEach = 300;
    // Each producer counts in its own element, so no lock is needed; the counts are read after the
    // threads have been joined.
    std::vector<int> acceptedRecords(kThreads, 0);
    std::vector<std::thread> producers;
    for (int t = 0; t < kThreads; ++t)
        producers.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i) {
                // The tag names both producer and entry, as in 2017 for entry 17 of producer 2,
                // and the largest, 3299, fits a WORD.
                const WORD tag = static_cast<WORD>(t * 1000 + i);
                EXPECT_TRUE(a.LogEvent("Dum", static_cast<WORD>(t + 1), EVENT_PROGRAM_CHANGE, tag));
                // Records are refused while the queue is full, never lost
                // once accepted.
                if (a.AddArchiveRecord("Dum", tag, ARCHKIND_ACTUAL, &tag, 1)) ++acceptedRecords[t];
            }
        });
    // The producers must be finished before Stop, or they could still queue entries after the last
    // write.
    for (auto& p : producers) p.join();
    a.Stop();

    const auto events = ReadAll(Data("Dum.0403.kef"));
    ASSERT_EQ(events.size(), kThreads * kEach * EVENTREC_SIZE);
    std::vector<int> next(kThreads, 0);
    for (std::size_t at = 0; at < events.size(); at += EVENTREC_SIZE) {
        const EVENTREC e = DecodeEventRec(&events[at]);
        const int t = e.source - 1;
        // Events of different producers may mix freely, but those of one producer must follow
        // without a gap, because each of them was accepted.
        ASSERT_EQ(e.param, t * 1000 + next[t]) << "order of producer " << t;
        ++next[t];
    }
    const auto records = ReadAll(Data("Dum.0403.kaf"));
    int accepted = 0;
    for (int n : acceptedRecords) accepted += n;
    EXPECT_EQ(records.size(), static_cast<std::size_t>(accepted) * ARCHIVEREC_SIZE);
    std::vector<int> last(kThreads, -1);
    for (std::size_t at = 0; at < records.size(); at += ARCHIVEREC_SIZE) {
        const ARCHIVEREC r = DecodeArchiveRec(&records[at]);
        const int t = r.unit / 1000, i = r.unit % 1000;
        ASSERT_LT(t, kThreads);
        // Refused records leave gaps, so the numbers of a producer have to rise but need not
        // follow one another. Together with the size check this rules out losses and duplicates.
        EXPECT_GT(i, last[t]);
        last[t] = i;
        EXPECT_EQ(static_cast<WORD>(r.values[0]), r.unit);
    }
}

TEST_F(ArchiverTest, TheThreadWritesOnceASecondAndWritesOutAtStop) {
    CDataArchiver a;
    EXPECT_FALSE(a.IsRunning());
    ASSERT_TRUE(a.Start());
    // Starting a running archiver again also reports success.
    EXPECT_TRUE(a.Start());
    EXPECT_TRUE(a.IsRunning());
    ASSERT_TRUE(a.LogEvent("Dum", 0, EVENT_CONFIG_START, 0));
    const std::string path = Data("Dum.0403.kef");
    // The wait uses the real steady clock, as the test clock does not move by itself. It polls
    // every 20 ms and gives up after 30 seconds, so a slow machine does not fail the test.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!fs::exists(path) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(ReadAll(path).size(), EVENTREC_SIZE);

    // A pass has found both queues empty since: the thread sleeps until an
    // entry comes, and writes it at the pass after.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    ASSERT_TRUE(a.LogEvent("Dum", 0, EVENT_CONFIG_START, 0));
    const auto again = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (ReadAll(path).size() < 2 * EVENTREC_SIZE && std::chrono::steady_clock::now() < again)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(ReadAll(path).size(), 2 * EVENTREC_SIZE) << "an entry queued while the thread slept was not written";

    ASSERT_TRUE(a.LogEvent("Dum", 0, EVENT_CONFIG_END, 0));
    const WORD v = 5;
    ASSERT_TRUE(a.AddArchiveRecord("Dum", 1, 0, &v, 1));
    // Both queues must be on disk when Stop returns, without waiting for the next pass of the
    // thread.
    a.Stop();
    EXPECT_FALSE(a.IsRunning());
    EXPECT_EQ(ReadAll(path).size(), 3 * EVENTREC_SIZE);
    EXPECT_EQ(ReadAll(Data("Dum.0403.kaf")).size(), ARCHIVEREC_SIZE);
    a.Stop();
}

TEST_F(ArchiverTest, TheDestructorWritesOutWhatIsQueued) {
    {
        // The block ends the archiver's life before the files are read. Neither Start nor a flush
        // is called, so the destructor alone has to write.
        CDataArchiver a;
        ASSERT_TRUE(a.LogEvent("Dum", 0, EVENT_CONFIG_END, 0));
        const WORD v = 5;
        ASSERT_TRUE(a.AddArchiveRecord("Dum", 1, 0, &v, 1));
    }
    EXPECT_EQ(ReadAll(Data("Dum.0403.kef")).size(), EVENTREC_SIZE);
    EXPECT_EQ(ReadAll(Data("Dum.0403.kaf")).size(), ARCHIVEREC_SIZE);
}

TEST_F(ArchiverTest, ANetworkClientForwardsEventsOfUnitsAndQueuesNothing) {
    CDataArchiver a;
    a.SetClientMode(true);
    const WORD v = 1;
    // Without a forwarder there is nowhere to send the event, so it is refused and not kept for
    // later.
    EXPECT_FALSE(a.LogEvent("Dum", 5, EVENT_OVERLAY_OFF, 2));  // no network yet

    struct Sent {
        std::string name;
        WORD source, code, param;
    };
    std::vector<Sent> sent;
    // Captured by reference, so the change to FALSE further down alters what the forwarder
    // returns.
    BOOL result = TRUE;
    a.SetEventForwarder([&](const std::string& name, WORD source, WORD code, WORD param) {
        sent.push_back({name, source, code, param});
        return result;
    });
    // Source 0 does not belong to a unit; such an event is refused without calling the forwarder.
    EXPECT_FALSE(a.LogEvent("Dum", 0, EVENT_CONFIG_START, 0));
    EXPECT_TRUE(sent.empty());
    EXPECT_TRUE(a.LogEvent("Dům", 5, EVENT_OVERLAY_OFF, 2));
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].name, "Dům");
    EXPECT_EQ(sent[0].source, 5);
    EXPECT_EQ(sent[0].code, EVENT_OVERLAY_OFF);
    EXPECT_EQ(sent[0].param, 2);
    result = FALSE;
    // LogEvent passes on the forwarder's answer, so a failed transfer reaches the caller.
    EXPECT_FALSE(a.LogEvent("Dum", 5, EVENT_OVERLAY_OFF, 2));

    // A valid time, so the refusal comes from the client mode and not from the check of the
    // calendar.
    const BYTE when[4] = {3, 1, 0, 0};
    EXPECT_FALSE(a.AddArchiveRecord("Dum", 1, 0, &v, 1));
    EXPECT_FALSE(a.AddArchiveRecordAt("Dum", 1, when, 0, &v, 1));
    // A client has nothing to write, so the thread is not started either.
    EXPECT_FALSE(a.Start());
    EXPECT_EQ(a.QueuedEvents(), 0u);
    EXPECT_EQ(a.QueuedRecords(), 0u);
}

TEST(ArchiveRecords, EventCodesHaveTheirTexts) {
    EXPECT_EQ(EventTextId(EVENT_ASSIGNMENT_CHANGE), 58088u);
    EXPECT_EQ(EventTextId(EVENT_OVERLAY_CHANGE), 58087u);
    // EVENT_CODE_COUNT is one past the last code and has no text, which is reported as 0.
    EXPECT_EQ(EventTextId(EVENT_CODE_COUNT), 0u);
    for (WORD code = 0; code < EVENT_CODE_COUNT; ++code) EXPECT_TRUE(res::HasString(EventTextId(code)));
    EXPECT_EQ(res::LoadString(EventTextId(EVENT_CONSUMPTION_RESET)),
              "Nulování spotřeby tepla v řídicí jednotce  č.%d.");
    EXPECT_EQ(res::LoadString(EventTextId(EVENT_CONFIG_CHANGE)), "Změna konfigurace řídicích jednotek.");
    EXPECT_EQ(res::LoadString(IDS_THREAD_ARCHIVER), "Tok archivace dat");
}

TEST(ArchiveRecords, SortKeysReadTheFirstFourBytes) {
    EVENTREC e;
    e.second = 1, e.minute = 2, e.hour = 3, e.day = 4;
    BYTE eb[EVENTREC_SIZE];
    EncodeEventRec(e, eb);
    // The fourth byte becomes the highest, so events sort by day, hour, minute and second; here
    // the key is 0x04030201. The cast comes before the shift by 24 because a byte of 128 or more
    // would overflow an int.
    EXPECT_EQ(EventSortKey(e), DWORD(eb[0] | eb[1] << 8 | eb[2] << 16 | DWORD(eb[3]) << 24));
    ARCHIVEREC r;
    r.minute = 5, r.hour = 6, r.day = 7, r.kind = ARCHKIND_AVERAGE;
    r.values[27] = -2;
    BYTE rb[ARCHIVEREC_SIZE];
    EncodeArchiveRec(r, rb);
    // In a record the fourth byte is the kind, so records sort by kind first and by day and time
    // within it.
    EXPECT_EQ(ArchiveSortKey(r), DWORD(rb[0] | rb[1] << 8 | rb[2] << 16 | DWORD(rb[3]) << 24));
    // The last of the 28 places must come back with its sign.
    EXPECT_EQ(DecodeArchiveRec(rb).values[27], -2);
}

}  // namespace
