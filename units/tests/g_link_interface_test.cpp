/*
 * Drives a CGControlUnit through the exchange its link performs: GetNextReadRequest picks a range
 * of addresses, StoreReceivedData files the answer and takes the read mark off, GetNextWriteBlock
 * offers data and ClearWriteRequest confirms it. The marks on the blocks, the separate log read
 * request and the command mask are the state these calls share, so one call's result depends on
 * those before it. A new unit already has reads pending, which is why many tests silence it first.
 * Further tests cover the time-stamped log records, the values handed to the archive and the
 * capability warnings. The last two hold or contend for the unit's lock.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <future>
#include <thread>

#include "g_test_support.h"
#include "units/g_control_unit.h"

using namespace gtest_units;
using platform::MakeSystemTime;

namespace {

class GLink : public GUnitTest {
protected:
    // A unit with nothing to read or write.
    static void Quiet(CGControlUnit& u) {
        // Pending work has three separate sources, block marks, the log read request and the
        // command mask, and all three must be emptied. One left over would be handed out ahead of,
        // or merged with, what a test marks itself.
        for (UINT i = 0; i < u.m_nBlockCount; ++i) u.m_aBlocks[i].wFlags &= ~(BLOCK_READ | BLOCK_WRITE);
        u.SetReadRequest(0, 0);
        u.m_wCommandMask = 0;
    }
};

// Holds a unit's lock on another thread for the lifetime of the object.
class LockHolder {
public:
    // Returns only once the other thread owns the lock, so the code after it is certain to meet a
    // held lock. Another thread is needed because the lock is re-entrant: taken on the test's own
    // thread, it would not keep that thread out.
    explicit LockHolder(CGControlUnit& u) {
        std::promise<void> locked;
        auto ready = locked.get_future();
        thread_ = std::thread([&u, &locked, this] {
            u.Mutex().lock();
            locked.set_value();
            release_.get_future().wait();
            u.Mutex().unlock();
        });
        ready.wait();
    }
    ~LockHolder() {
        // The release has to come before the join, since the thread waits for it while holding the
        // lock; the other way round would wait for ever.
        release_.set_value();
        thread_.join();
    }

private:
    std::promise<void> release_;
    std::thread thread_;
};

// Builds a record as the unit would send it: four stamp bytes, then 28 values with the low byte
// first, 60 bytes in all. The values count up from firstValue, so with 200 the last one is 227 and
// a misplaced value shows up by its number.
std::vector<BYTE> FiveMinuteRecord(BYTE hour, BYTE minute, BYTE day, BYTE month, WORD firstValue) {
    std::vector<BYTE> r = {hour, minute, day, month};
    for (int i = 0; i < 28; ++i) {
        const WORD v = static_cast<WORD>(firstValue + i);
        r.push_back(static_cast<BYTE>(v));
        r.push_back(static_cast<BYTE>(v >> 8));
    }
    return r;
}

}  // namespace

TEST_F(GLink, ReadRequestMerging) {
    CGControlUnit u;
    Quiet(u);
    // The length goes in as the largest answer wanted and comes out as the length to request. With
    // nothing pending it comes out as 0, not as the 60 passed in.
    WORD addr = 0, len = 60;
    EXPECT_FALSE(u.GetNextReadRequest(&addr, &len));
    EXPECT_EQ(len, 0);

    // The blocks are 24 bytes long, so 0x500 and 0x518 touch and can share a request of 48.
    u.MarkBlockByAddress(0x500, BLOCK_READ, TRUE, TRUE);
    u.MarkBlockByAddress(0x518, BLOCK_READ, TRUE, TRUE);
    const struct {
        WORD maximum;
        WORD length;
    } cases[] = {{60, 48}, {49, 48}, {48, 24}, {10, 24}};
    // Merging needs the sum to stay below the maximum: 49 allows 48, but 48 allows only the first
    // block. A single block is offered whole even if it exceeds the maximum, as 10 giving 24
    // shows. Nothing is answered here, so the marks stay and each round starts from the same
    // state.
    for (const auto& c : cases) {
        len = c.maximum;
        ASSERT_TRUE(u.GetNextReadRequest(&addr, &len)) << c.maximum;
        EXPECT_EQ(addr, 0x500);
        EXPECT_EQ(len, c.length) << c.maximum;
    }
    // not adjacent: separate requests
    u.MarkBlockByAddress(0x518, BLOCK_READ, FALSE, TRUE);
    // The 24 bytes at 0x518 now lie between the two marked blocks, so even a maximum of 200 does
    // not join them.
    u.MarkBlockByAddress(0x530, BLOCK_READ, TRUE, TRUE);
    len = 200;
    ASSERT_TRUE(u.GetNextReadRequest(&addr, &len));
    EXPECT_EQ(len, 24);
    // a pending log read comes first
    u.SetReadRequest(2942, 60);
    len = 200;
    ASSERT_TRUE(u.GetNextReadRequest(&addr, &len));
    EXPECT_EQ(addr, 2942);
    EXPECT_EQ(len, 60);
    WORD a, n;
    // Handing out the request does not use it up; it stays until answers cover it.
    u.GetReadRequest(&a, &n);
    EXPECT_EQ(a, 2942);
    EXPECT_EQ(n, 60);

    // a new unit reads its level flags, consumption and capability bytes
    CGControlUnit fresh;
    fresh.SetReadRequest(0, 0);
    std::vector<std::pair<WORD, WORD>> seen;
    // Each answer takes its marks off, so the next call moves on to another block. The limit of
    // ten rounds ends the loop if a mark is never removed.
    for (int i = 0; i < 10; ++i) {
        len = 100;
        if (!fresh.GetNextReadRequest(&addr, &len)) break;
        seen.emplace_back(addr, len);
        std::vector<BYTE> zeros(len, 0);
        fresh.StoreReceivedData(addr, 0, zeros.data(), len);
    }
    // The order is not that of the addresses. The neighbours 0xA10 and 0xA11 are asked for
    // separately, while the two capability bytes at 0xB0A and 0xB0B are merged into one request of
    // 2.
    EXPECT_EQ(seen, (std::vector<std::pair<WORD, WORD>>{{0xE22, 1}, {0xA10, 1}, {0xA11, 1}, {0x3C8, 56}, {0xB0A, 2}}));
    EXPECT_FALSE(fresh.HasPendingRead());
    EXPECT_EQ(fresh.m_nFeatureBits, 0);
}

TEST_F(GLink, MergedAnswerFillsEveryBlock) {
    CGControlUnit u;
    Quiet(u);
    // Mode 0 takes received data over into the unit; other modes can leave the stored data as it
    // was.
    u.m_dwChangeMode = 0;
    u.MarkBlockByAddress(0x500, BLOCK_READ, TRUE, TRUE);
    u.MarkBlockByAddress(0x518, BLOCK_READ, TRUE, TRUE);
    u.MarkBlockByAddress(0x530, BLOCK_READ, TRUE, TRUE);
    WORD addr, len = 60;
    // Three blocks would be 72 bytes, over the maximum of 60, so the request covers the first two
    // and the third stays pending.
    ASSERT_TRUE(u.GetNextReadRequest(&addr, &len));
    ASSERT_EQ(len, 48);
    BYTE answer[48];
    for (int i = 0; i < 48; ++i) answer[i] = static_cast<BYTE>(i);
    EXPECT_TRUE(u.StoreReceivedData(addr, 0, answer, len));
    EXPECT_EQ(u.m_aaPrograms[0][0], 0);
    // The answer runs on from one block into the next: byte 23 of the second program is answer
    // byte 24 + 23 = 47. The third program keeps its initial 20.
    EXPECT_EQ(u.m_aaPrograms[1][23], 47);
    EXPECT_EQ(u.m_aaPrograms[2][0], 20);
    len = 60;
    ASSERT_TRUE(u.GetNextReadRequest(&addr, &len));
    EXPECT_EQ(addr, 0x530);
    // an answer that ends inside the second block leaves it to be read again
    u.MarkBlockByAddress(0x518, BLOCK_READ, TRUE, TRUE);
    // 30 bytes fill the 24 of 0x518 and leave 6 for 0x530. Those 6 are dropped rather than stored,
    // so byte 5 of the third program is still 20 and not 29.
    u.StoreReceivedData(0x518, 0, answer, 30);
    EXPECT_FALSE(FlagsAt(u, 0x518) & BLOCK_READ);
    EXPECT_TRUE(FlagsAt(u, 0x530) & BLOCK_READ);
    EXPECT_EQ(u.m_aaPrograms[2][5], 20);
}

TEST_F(GLink, SpecialReadIsTakenOffByItsAnswersUntilItIsWhole) {
    struct Answer {
        WORD address;
        WORD length;
    };
    struct Case {
        const char* what;
        WORD address, count;
        std::vector<Answer> answers;
        WORD leftAddress, leftCount;
    };
    // Each answer is taken off the front of the range: after 1020 of 2040 bytes from 2882, the
    // rest is 1020 from 3902. Three empty answers in a row abandon the read, and any data in
    // between restarts that count. In the last case 0xFFF0 + 20 goes past 0xFFFF, the largest
    // WORD, so the remainder is dropped instead of wrapping round to low addresses.
    const Case cases[] = {
        {"whole at once", 2882, 60, {{2882, 60}}, 0, 0},
        {"in two chunks", 2882, 60, {{2882, 30}, {2912, 30}}, 0, 0},
        {"first chunk of a long range", 2882, 2040, {{2882, 1020}}, 3902, 1020},
        {"long range in chunks", 2882, 2040, {{2882, 1020}, {3902, 1020}}, 0, 0},
        {"an answer elsewhere changes nothing", 2882, 60, {{2942, 60}}, 2882, 60},
        {"two empty answers", 2882, 60, {{2882, 0}, {2882, 0}}, 2882, 60},
        {"three empty answers give up", 2882, 60, {{2882, 0}, {2882, 0}, {2882, 0}}, 0, 0},
        {"a chunk counts as progress", 2882, 60, {{2882, 0}, {2882, 0}, {2882, 20}, {2902, 0}, {2902, 0}}, 2902,
         40},
        {"the end of the memory", 0xFFF0, 100, {{0xFFF0, 20}}, 0, 0},
    };
    // The data begins with a plausible record, so an answer at the start of a log record has a
    // valid stamp to be parsed.
    const auto record = FiveMinuteRecord(14, 0, 7, 3, 200);
    std::vector<BYTE> data(2040, 0);
    std::copy(record.begin(), record.end(), data.begin());
    for (const Case& c : cases) {
        CGControlUnit u;
        Quiet(u);
        // An ordinary read waits behind the log read. Getting 0x500 at the end therefore proves
        // that the log read is finished and no longer holds up the others.
        u.MarkBlockByAddress(0x500, BLOCK_READ, TRUE, TRUE);
        u.SetReadRequest(c.address, c.count);
        for (const Answer& a : c.answers) u.StoreReceivedData(a.address, 0, data.data(), a.length);
        WORD addr = 0, len = 0;
        u.GetReadRequest(&addr, &len);
        EXPECT_EQ(addr, c.leftAddress) << c.what;
        EXPECT_EQ(len, c.leftCount) << c.what;
        // What is left comes first; after it the unit's other reads.
        len = 100;
        ASSERT_TRUE(u.GetNextReadRequest(&addr, &len)) << c.what;
        EXPECT_EQ(addr, c.leftCount ? c.leftAddress : 0x500) << c.what;
    }
}

TEST_F(GLink, WriteBlocksAndClockRecord) {
    CGControlUnit u;
    Quiet(u);
    // Marked in reverse on purpose: the blocks must come out as 0x500, then 0x518, whatever order
    // they were marked in.
    u.MarkBlock(u.m_aaPrograms[1], BLOCK_WRITE, TRUE, TRUE);
    u.MarkBlock(u.m_aaPrograms[0], BLOCK_WRITE, TRUE, TRUE);
    ASSERT_TRUE(u.RequestCommand(UNITCMD_SYNCTIME));
    // Asked twice because fetching a write does not complete it. The clock record is offered
    // again, ahead of the marked blocks, until ClearWriteRequest confirms its address.
    for (int i = 0; i < 2; ++i) {
        WORD addr = 0, len = 0;
        BYTE kind = 0;
        void* data = nullptr;
        ASSERT_TRUE(u.GetNextWriteBlock(&addr, &kind, &data, &len));
        EXPECT_EQ(addr, 0x0100);
        EXPECT_EQ(kind, 2);
        ASSERT_EQ(len, 6);
        const BYTE expect[6] = {0x09, 0x05, 0x0E, 0x07, 0x03, 0x1D};
        EXPECT_EQ(std::memcmp(data, expect, 6), 0);
    }
    u.ClearWriteRequest(0x100);
    EXPECT_FALSE(u.m_wCommandMask & UNITCMD_SYNCTIME);
    const WORD order[] = {0x500, 0x518};
    for (WORD expected : order) {
        WORD addr = 0, len = 0;
        BYTE kind = 0;
        void* data = nullptr;
        ASSERT_TRUE(u.HasPendingWrite());
        ASSERT_TRUE(u.GetNextWriteBlock(&addr, &kind, &data, &len));
        EXPECT_EQ(addr, expected);
        EXPECT_EQ(kind, 2);
        EXPECT_EQ(len, 24);
        // The pointer leads straight into the unit's own storage and is not a copy, so what it
        // points to can change as the unit does.
        EXPECT_EQ(data, u.FindBlockByAddress(expected)->pData);
        u.ClearWriteRequest(expected);
    }
    EXPECT_FALSE(u.HasPendingWrite());
    WORD addr;
    BYTE kind;
    void* data;
    WORD len;
    EXPECT_FALSE(u.GetNextWriteBlock(&addr, &kind, &data, &len));

    u.MarkBlock(u.m_awConsumption, BLOCK_WRITE, TRUE, TRUE);
    ASSERT_TRUE(u.GetNextWriteBlock(&addr, &kind, &data, &len));
    EXPECT_EQ(kind, 5);
    EXPECT_EQ(len, 56);
}

TEST_F(GLink, PendingCounts) {
    CGControlUnit u;
    // Starts at a value other than 0, so the 0 expected below must have been written by the call.
    UINT read = 0, write = 7;
    u.GetPendingCounts(&read, &write);
    // The counts are in bytes, not blocks: the same reads a new unit asks for, 61 in all with the
    // 56 of the consumption block.
    EXPECT_EQ(read, 1 + 1 + 1 + 56 + 1 + 1u);
    EXPECT_EQ(write, 0u);
    // The clock command adds nothing to the write count; the 7 expected below are the bytes of the
    // week row alone.
    u.RequestCommand(UNITCMD_SYNCTIME);
    u.MarkBlock(u.m_aaWeek[0], BLOCK_WRITE, TRUE, TRUE);
    u.GetPendingCounts(&read, &write);
    EXPECT_EQ(write, 7u);
}

TEST_F(GLink, ClassifyLogAddresses) {
    // The accepted addresses run from the start of the first record to the start of the last: 3542
    // is 2882 + 11 * 60, and 8132 is 3648 + 76 * 59. One byte outside is refused, and the kind is
    // then set to 255 rather than left alone.
    const struct {
        WORD address;
        BOOL known;
        BYTE kind;
    } cases[] = {{968, TRUE, ARCHKIND_CONSUMPTION}, {2881, FALSE, 255}, {2882, TRUE, ARCHKIND_ACTUAL},
                 {3542, TRUE, ARCHKIND_ACTUAL},    {3543, FALSE, 255}, {3648, TRUE, ARCHKIND_AVERAGE},
                 {8132, TRUE, ARCHKIND_AVERAGE},   {8133, FALSE, 255}, {0x500, FALSE, 255}};
    for (const auto& c : cases) {
        BYTE kind = 0;
        EXPECT_EQ(ClassifyLogAddress(c.address, &kind), c.known) << c.address;
        EXPECT_EQ(kind, c.kind) << c.address;
    }
}

TEST_F(GLink, FiveMinuteLog) {
    CGControlUnit u;
    // Takes the status mark off first, so that the mask read below can only come from the record
    // stored next.
    u.SetSectionChanged(kAllClients, NETSECT_STATUS, FALSE, TRUE);
    auto r = FiveMinuteRecord(14, 5, 7, 3, 200);
    EXPECT_TRUE(u.StoreReceivedData(2942, 0, r.data(), static_cast<WORD>(r.size())));
    EXPECT_EQ(u.m_awActualValues[0], 200);
    EXPECT_EQ(u.m_awActualValues[27], 227);
    EXPECT_EQ(u.GetClientMask(0), kClientStatusBit);
    // the same record again, and an older one, change nothing
    auto older = FiveMinuteRecord(14, 0, 7, 3, 100);
    // A record counts only if its stamp is later than the newest one taken. An equal stamp is
    // refused too, so reading the log again reports no change.
    EXPECT_FALSE(u.StoreReceivedData(2942, 0, r.data(), static_cast<WORD>(r.size())));
    EXPECT_FALSE(u.StoreReceivedData(2882, 0, older.data(), static_cast<WORD>(older.size())));
    EXPECT_EQ(u.m_awActualValues[0], 200);
    // a short record takes what it has
    auto newer = FiveMinuteRecord(14, 10, 7, 3, 400);
    // 8 bytes are the stamp and two values. The third value keeps the 202 of the record before.
    EXPECT_TRUE(u.StoreReceivedData(3002, 0, newer.data(), 8));
    EXPECT_EQ(u.m_awActualValues[0], 400);
    EXPECT_EQ(u.m_awActualValues[1], 401);
    EXPECT_EQ(u.m_awActualValues[2], 202);
}

TEST_F(GLink, LogRecordsAcrossTheYearEnd) {
    // The stamps carry no year, so it has to be worked out from the current time. Seven minutes
    // into 2025, a stamp of 31 December belongs to 2024, although its month and day are higher
    // than those of 1 January.
    clock.Set(MakeSystemTime(2025, 1, 1, 0, 7));
    const auto newYear = FiveMinuteRecord(0, 5, 1, 1, 300);
    const auto oldYear = FiveMinuteRecord(23, 55, 31, 12, 100);
    {
        // Both orders of arrival are tried, each on a unit of its own because the newest key is
        // kept in the unit. The late December record must not replace the January one, and having
        // come first it must not block it.
        CGControlUnit u;
        EXPECT_TRUE(u.StoreReceivedData(2882, 0, newYear.data(), 60));
        EXPECT_FALSE(u.StoreReceivedData(3542, 0, oldYear.data(), 60));
        EXPECT_EQ(u.m_awActualValues[0], 300);
    }
    {
        CGControlUnit u;
        EXPECT_TRUE(u.StoreReceivedData(3542, 0, oldYear.data(), 60));
        EXPECT_TRUE(u.StoreReceivedData(2882, 0, newYear.data(), 60));
        EXPECT_EQ(u.m_awActualValues[0], 300);
    }
    EXPECT_LT(MakeLogKey(MakeSystemTime(2025, 1, 1, 0, 7), 12, 31, 23, 55),
              MakeLogKey(MakeSystemTime(2025, 1, 1, 0, 7), 1, 1, 0, 5));
}

TEST_F(GLink, ImpossibleLogStamps) {
    const struct {
        BYTE hour, minute, day, month;
    } stamps[] = {{14, 0, 7, 0}, {14, 0, 7, 13}, {14, 0, 0, 3}, {14, 0, 32, 3}, {24, 0, 7, 3}, {14, 60, 7, 3}, {255, 255, 255, 255}};
    for (const auto& s : stamps) {
        CGControlUnit u;
        auto bad = FiveMinuteRecord(s.hour, s.minute, s.day, s.month, 900);
        EXPECT_FALSE(u.StoreReceivedData(2882, 0, bad.data(), 60));
        EXPECT_EQ(u.m_awActualValues[0], 50);
        // A refused stamp must leave the key at 0. If it moved the key forward, the genuine record
        // below would look old and be refused.
        EXPECT_EQ(u.m_dwNewestFiveMinuteKey, 0u);
        auto good = FiveMinuteRecord(14, 0, 7, 3, 210);
        EXPECT_TRUE(u.StoreReceivedData(2882, 0, good.data(), 60)) << "a real record is still taken";
        // The hourly stamp has no minute, so the row with minute 60 gives a valid hourly record
        // (hour 14, day 7, month 3) while its five-minute form is refused.
        const bool hourlyPlausible = s.hour < 24 && s.day >= 1 && s.day <= 31 && s.month >= 1 && s.month <= 12;
        std::vector<BYTE> hourly = {s.hour, s.day, s.month, 1, 2};
        EXPECT_EQ(u.StoreReceivedData(3648, 0, hourly.data(), 5), hourlyPlausible ? TRUE : FALSE);
    }
}

TEST_F(GLink, HourlyLog) {
    CGControlUnit u;
    std::vector<BYTE> r = {13, 7, 3};
    for (int i = 0; i < 28; ++i) {
        r.push_back(static_cast<BYTE>(180 + i));
        r.push_back(0);
    }
    ASSERT_EQ(r.size(), 59u);
    // The record is three stamp bytes and 28 values, 59 bytes, stored here as the sixth of the
    // log. Sent again at the log's first address it is refused, because the stamp decides what is
    // new and not the position.
    EXPECT_TRUE(u.StoreReceivedData(3648 + 59 * 5, 0, r.data(), 59));
    for (int i = 0; i < 28; ++i) EXPECT_EQ(u.m_awAverageValues[i], 180 + i) << i;
    EXPECT_FALSE(u.StoreReceivedData(3648, 0, r.data(), 59));
    r[0] = 14;
    r[3] = 7;
    // With the hour moved on to 14 the record is newer. Its 5 bytes hold one value, so the second
    // keeps 181.
    EXPECT_TRUE(u.StoreReceivedData(3648, 0, r.data(), 5));
    EXPECT_EQ(u.m_awAverageValues[0], 7);
    EXPECT_EQ(u.m_awAverageValues[1], 181);
}

TEST_F(GLink, ChangeProcessingModes) {
    // What an answer does to a week row (the PC's data) and to the
    // consumption block (the unit's own), by mode.
    const struct {
        DWORD mode;
        bool weekTaken;
        bool weekMarked;
        bool consumptionTaken;
    } cases[] = {{0, true, false, true}, {1, false, false, true}, {2, false, true, true}, {3, false, false, false}};
    // Mode 0 takes both answers. Mode 1 drops the week row, and mode 2 drops it and marks the
    // stored row to be written back, yet both take the consumption. Mode 3 takes neither. In each
    // mode the read mark goes, so a refused answer is not requested again.
    for (const auto& c : cases) {
        CGControlUnit u;
        Quiet(u);
        u.m_dwChangeMode = c.mode;
        u.SetSectionChanged(kAllClients, NETSECT_STATUS, FALSE, TRUE);
        u.MarkBlock(u.m_aaWeek[1], BLOCK_READ, TRUE, TRUE);
        const BYTE week[7] = {5, 5, 5, 5, 5, 6, 6};
        // The return value is TRUE even where the row is not taken, so it does not tell whether
        // the data was stored.
        EXPECT_TRUE(u.StoreReceivedData(0x908 + 7, 0, week, 7)) << c.mode;
        EXPECT_EQ(u.m_aaWeek[1][0] == 5, c.weekTaken) << c.mode;
        EXPECT_EQ((FlagsAt(u, 0x90F) & BLOCK_WRITE) != 0, c.weekMarked) << c.mode;
        EXPECT_FALSE(FlagsAt(u, 0x90F) & BLOCK_READ) << c.mode;
        // (a slot newly in use is the unit's own and goes back to it: programs)
        EXPECT_EQ(u.GetClientMask(0), (1u << NETSECT_WEEK) | (c.weekTaken ? 1u << NETSECT_PROGRAMS : 0)) << c.mode;
        // a taken week row re-evaluates the slots: slot 5 becomes the unit's own
        EXPECT_EQ(u.m_awSlotIds[4], c.weekTaken ? 0 : 0xFFFF) << c.mode;

        BYTE consumption[56];
        for (int i = 0; i < 56; ++i) consumption[i] = static_cast<BYTE>(i);
        EXPECT_TRUE(u.StoreReceivedData(0x3C8, 0, consumption, 56));
        // Bytes 0 and 1 form the first value, low byte first: 0x0100.
        EXPECT_EQ(u.m_awConsumption[0] == 0x0100, c.consumptionTaken) << c.mode;
        EXPECT_FALSE(FlagsAt(u, 0x3C8) & BLOCK_WRITE);
    }
}

TEST_F(GLink, OtherAnswers) {
    CGControlUnit u;
    u.m_dwChangeMode = 0;
    const BYTE caps[2] = {20, 0x03};
    // not display blocks: FALSE, but taken, both capability bytes in one answer
    EXPECT_FALSE(u.StoreReceivedData(0xB0A, 0, caps, 2));
    EXPECT_EQ(u.m_nDeviceLimit, 20);
    EXPECT_EQ(u.m_nFeatureBits, 3);
    EXPECT_FALSE(FlagsAt(u, 0xB0A) & BLOCK_READ);
    EXPECT_FALSE(FlagsAt(u, 0xB0B) & BLOCK_READ);
    // an answer longer than its block takes the block's bytes only
    const BYTE flags[2] = {0x11, 0x22};
    // The second byte lies past the end of this one-byte block and is ignored.
    EXPECT_TRUE(u.StoreReceivedData(0xE22, 0, flags, 2));
    EXPECT_EQ(u.m_nExchangeFlags, 0x11);
    // no block starts here
    EXPECT_FALSE(u.StoreReceivedData(0x501, 0, caps, 2));
    EXPECT_FALSE(u.StoreReceivedData(0x3000, 0, caps, 2));
    // a short answer fills only the start of the block
    const BYTE part[3] = {1, 2, 3};
    // A short answer to the first block is stored as far as it goes, unlike one that runs out in a
    // later block of a merged answer. The fourth hour keeps its initial 20.
    EXPECT_TRUE(u.StoreReceivedData(0x500, 0, part, 3));
    EXPECT_EQ(u.m_aaPrograms[0][2], 3);
    EXPECT_EQ(u.m_aaPrograms[0][3], 20);
}

TEST_F(GLink, ArchiveValues) {
    CGControlUnit u;
    u.m_wDeviceCount = 12;
    // Week entries count programs from 1, so this puts each day on m_aaPrograms[0]. Its 21 in each
    // hour becomes a required value of 210, in the tenths used by the measured values.
    for (auto& row : u.m_aaWeek) std::memset(row, 1, 7);
    std::memset(u.m_aaPrograms[0], 21, 24);
    for (int i = 0; i < 28; ++i) {
        u.m_awActualValues[i] = static_cast<WORD>(200 + 2 * i);
        u.m_awConsumption[i] = static_cast<WORD>(12345 + i);
    }
    u.m_awActualValues[3] = kNoValidValue;
    u.m_awActualValues[20] = kNoValidValue;  // beyond the devices: left as it is

    WORD values[28];
    // The count goes in as the size of the buffer and comes out as the number of devices, so it is
    // set again before most calls.
    UINT count = 28;
    DWORD* last = nullptr;
    BOOL changed = FALSE;
    ASSERT_TRUE(u.GetArchiveValues(ARCHKIND_ACTUAL, values, &count, &last, &changed, nullptr));
    EXPECT_EQ(count, 12u);
    EXPECT_EQ(last, &u.m_adwLastArchiveTime[0]);
    EXPECT_TRUE(changed);
    EXPECT_EQ(values[3], ARCHIVE_VALUE_INVALID);
    EXPECT_EQ(values[20], kNoValidValue);

    count = 28;
    changed = FALSE;
    ASSERT_TRUE(u.GetArchiveValues(ARCHKIND_REQUIRED, values, &count, &last, &changed, nullptr));
    EXPECT_EQ(values[0], 210);
    EXPECT_TRUE(changed);
    EXPECT_EQ(u.m_awRequiredArchived[11], 210);
    // The call before stored what it returned in m_awRequiredArchived, so the same values now
    // count as unchanged.
    changed = FALSE;
    count = 28;
    ASSERT_TRUE(u.GetArchiveValues(ARCHKIND_REQUIRED, values, &count, &last, &changed, nullptr));
    EXPECT_FALSE(changed);

    count = 28;
    ASSERT_TRUE(u.GetArchiveValues(ARCHKIND_CONSUMPTION, values, &count, &last, &changed, nullptr));
    // 12345 comes out as 2345: the value loses its ten-thousands.
    EXPECT_EQ(values[0], 2345);
    EXPECT_EQ(last, &u.m_adwLastArchiveTime[2]);

    // regulation: 1 while the required value is not below the measured one
    count = 28;
    changed = FALSE;
    ASSERT_TRUE(u.GetArchiveValues(ARCHKIND_REGULATION, values, &count, &last, &changed, nullptr));
    EXPECT_EQ(values[0], 1);  // 210 >= 200
    EXPECT_EQ(values[5], 1);  // 210 >= 210
    EXPECT_EQ(values[6], 0);  // 210 < 212
    EXPECT_EQ(values[3], 0);  // 210 < 0x0E00
    EXPECT_TRUE(changed);
    EXPECT_EQ(u.m_awRegulationArchived[6], 0);

    // Kinds that cannot be archived here clear all three outputs, so a caller never goes on with a
    // count or pointer from an earlier call.
    for (BYTE kind : {BYTE(ARCHKIND_AVERAGE), BYTE(7)}) {
        count = 28;
        changed = TRUE;
        EXPECT_FALSE(u.GetArchiveValues(kind, values, &count, &last, &changed, nullptr)) << int(kind);
        EXPECT_EQ(count, 0u);
        EXPECT_EQ(last, nullptr);
        EXPECT_FALSE(changed);
    }
    // Room for 10 values does not hold the 12 devices. The call is refused as a whole instead of
    // returning a part.
    count = 10;
    changed = TRUE;
    last = &u.m_adwLastArchiveTime[1];
    EXPECT_FALSE(u.GetArchiveValues(ARCHKIND_REQUIRED, values, &count, &last, &changed, nullptr));
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(last, nullptr);

    // a buffer sized to the devices is never written past its end
    WORD exact[13];
    exact[12] = 0xABCD;
    count = 12;
    ASSERT_TRUE(u.GetArchiveValues(ARCHKIND_ACTUAL, exact, &count, &last, &changed, nullptr));
    ASSERT_TRUE(u.GetArchiveValues(ARCHKIND_CONSUMPTION, exact, &count, &last, &changed, nullptr));
    EXPECT_EQ(exact[12], 0xABCD);

    // a given time is used for the required value
    const SYSTEMTIME t = MakeSystemTime(2025, 3, 7, 3, 0);
    // Only the hour from 3:00 differs from 21, so 170 can only come from the time passed in.
    u.m_aaPrograms[0][3] = 17;
    count = 28;
    ASSERT_TRUE(u.GetArchiveValues(ARCHKIND_REQUIRED, values, &count, &last, &changed, &t));
    EXPECT_EQ(values[0], 170);
}

TEST_F(GLink, CapabilityCheck) {
    const struct {
        const char* what;
        BYTE limit, features, need;
        bool boiler;
        WORD devices;
        BOOL result;
        std::vector<LPARAM> warnings;
    } cases[] = {
        {"not read yet", 0xFF, 0xFF, 7, true, 28, TRUE, {}},
        {"too many devices", 10, 0xFF, 1, false, 12, TRUE, {57192}},
        {"limit of 22 or more is not checked", 22, 0xFF, 1, false, 28, TRUE, {}},
        {"no PC communication", 28, 0x06, 1, false, 12, FALSE, {57193}},
        {"both", 10, 0x06, 1, false, 12, FALSE, {57192, 57193}},
        {"no boiler control, boiler present", 28, 0x05, 2, true, 12, FALSE, {57195}},
        {"no boiler control, no boiler", 28, 0x05, 2, false, 12, TRUE, {}},
        {"no telephone control", 28, 0x03, 4, false, 12, FALSE, {57194}},
        {"telephone not needed", 28, 0x03, 3, true, 12, TRUE, {}},
    };
    for (const auto& c : cases) {
        CGControlUnit u;
        u.m_nDeviceLimit = c.limit;
        u.m_nFeatureBits = c.features;
        u.m_wDeviceCount = c.devices;
        // The boiler goes on the last device in use, so a search that stops one short would miss
        // it.
        if (c.boiler) u.m_anDeviceTypes[c.devices - 1] = DEVTYPE_BOILER;
        u.m_anDeviceTypes[27] = c.devices < 28 ? DEVTYPE_BOILER : u.m_anDeviceTypes[27];  // absent: ignored
        host.ClearPosts();
        EXPECT_EQ(u.CheckCapabilities(c.need), c.result) << c.what;
        std::vector<LPARAM> got;
        for (const auto& p : host.Posts()) {
            EXPECT_EQ(p.message, WM_FRAME_WARNING);
            EXPECT_EQ(p.wParam, 0u);
            got.push_back(p.lParam);
        }
        EXPECT_EQ(got, c.warnings) << c.what;
    }
}

TEST_F(GLink, LockNotObtained) {
    CGControlUnit u;
    // With no features at all a check for 7 would post warnings, so the empty list below shows
    // that the check ended before looking at them.
    u.m_nFeatureBits = 0;
    UINT read = 77, write = 78;
    {
        // The lock is released only at the end of this block, so each call inside has to give up
        // by itself; one that waited without limit would hang the test.
        LockHolder hold(u);
        host.ClearPosts();
        EXPECT_FALSE(u.CheckCapabilities(7));
        EXPECT_TRUE(host.Posts().empty()) << "no warning about capabilities that could not be read";
        // Without the lock the two counts are left untouched, while GetNextReadRequest does set
        // its length to 0. A caller of GetPendingCounts therefore needs sensible starting values.
        u.GetPendingCounts(&read, &write);
        WORD addr = 1, len = 60;
        EXPECT_FALSE(u.GetNextReadRequest(&addr, &len));
        EXPECT_EQ(len, 0);
    }
    EXPECT_EQ(read, 77u);
    EXPECT_EQ(write, 78u);
}

TEST_F(GLink, ThreadsShareOneUnit) {
    // The link, the document worker and the network reach the same unit at
    // once; every path takes the one re-entrant lock.
    CGControlUnit u;
    u.m_wCommandMask = UNITSTATE_NOTANSWERING;
    std::atomic<bool> stop{false};
    std::thread link([&] {
        BYTE row[7] = {1, 2, 3, 4, 5, 6, 7};
        for (int i = 0; i < 2000; ++i) {
            u.MarkBlock(u.m_aaWeek[i % 28], BLOCK_READ, TRUE, TRUE);
            WORD addr, len = 200;
            if (u.GetNextReadRequest(&addr, &len) && len >= 7) u.StoreReceivedData(addr, 0, row, 7);
            BYTE kind;
            void* data;
            if (u.GetNextWriteBlock(&addr, &kind, &data, &len)) u.ClearWriteRequest(addr);
        }
    });
    std::thread worker([&] {
        BYTE data[24] = {};
        for (int i = 0; i < 2000; ++i) {
            u.UpdateOverlayState();
            u.UpdateTelephoneState();
            u.AssignProgram(static_cast<WORD>(i % 5 + 1), PROGTYPE_HOURS, static_cast<WORD>(i % 28), 0x7F, data);
            u.UpdateProgramSlots();
            u.GetRequiredValue(static_cast<WORD>(i % 28), nullptr);
        }
    });
    std::thread network([&] {
        while (!stop.load()) {
            Stored([&](CArchive& ar) { u.WriteNetSection(0, ar); });
            u.SetSectionChanged(0, NETSECT_WEEK, TRUE, FALSE);
        }
    });
    // The network thread runs until told to stop, so it keeps competing for as long as the other
    // two work. Setting stop before its join is what lets that join return.
    link.join();
    worker.join();
    stop = true;
    network.join();
    // All threads have ended, so the rows can be read without the lock. The threads write only
    // small program numbers, and an entry outside 1 to 40 would mean that a row was damaged.
    for (int d = 0; d < 28; ++d)
        for (BYTE e : u.m_aaWeek[d]) EXPECT_TRUE(e >= 1 && e <= 40);
}
