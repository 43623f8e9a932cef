// The document worker and the archive entry points on the clock seam.
#include <gtest/gtest.h>

#include <memory>

#include "config/g_kavrel_set_doc.h"
#include "config/kavrel_set_doc.h"
#include "doc_test_support.h"

using namespace doctest;

namespace {

// Most tests here call RunWorkerPass themselves after setting the clock, so each pass sees exactly
// the time under test. What the document hands to the archive is read back from the recording
// sink.
class WorkerTest : public DocTest {
protected:
    // Year and month are fixed, so records made from this clock carry month 3, and a test varies
    // only day and time.
    void SetTime(int day, int hour, int minute, int second = 0) {
        clock.Set(MakeSystemTime(2026, 3, day, hour, minute, second));
    }

    // The document takes the unit over, so the returned pointer is good only while the document
    // keeps the unit.
    CGControlUnit* AddG(CGKavrelSetDoc& doc, WORD address) {
        auto* unit = new CGControlUnit;
        unit->m_wAddress = address;
        doc.AddUnit(0xFFFF, unit);
        return unit;
    }
    // The comparison adds 1 for a match and 0 otherwise.
    static int Count(const std::vector<RecordingSink::Record>& records, WORD unit) {
        int n = 0;
        for (const auto& r : records) n += r.unit == unit;
        return n;
    }
    // Finds the block through the address of the member it describes, so a test need not know its
    // index. The reference lets the test clear a flag and see whether a pass sets it again. If no
    // block matches, the test fails but goes on with a harmless static word.
    static WORD& BlockFlags(CGControlUnit& unit, const void* data) {
        for (UINT i = 0; i < unit.m_nBlockCount; ++i)
            if (unit.m_aBlocks[i].pData == data) return unit.m_aBlocks[i].wFlags;
        ADD_FAILURE() << "no block";
        static WORD none = 0;
        return none;
    }
};

}  // namespace

// The first pass has no earlier slot to compare with and therefore records both units. After that
// the 30-minute slot of the required records and the 5-minute slot of the regulation records
// decide separately.
TEST_F(WorkerTest, TheFirstPassRecordsEveryUnitThenOnlyNewSlotsDo) {
    CGKavrelSetDoc doc(&host);
    doc.SetTitle("Dum.gsf");
    doc.m_bArchDesired = TRUE;
    doc.m_bArchControl = TRUE;
    AddG(doc, 1);
    AddG(doc, 2);
    doc.RunWorkerPass(false);
    EXPECT_EQ(Count(sink.RecordsOfKind(ARCHKIND_REQUIRED), 1), 1);
    EXPECT_EQ(Count(sink.RecordsOfKind(ARCHKIND_REQUIRED), 2), 1);
    EXPECT_EQ(Count(sink.RecordsOfKind(ARCHKIND_REGULATION), 2), 1);
    EXPECT_EQ(sink.Records()[0].name, "Dum");
    EXPECT_EQ(sink.Records()[0].values.size(), static_cast<std::size_t>(CGControlUnit::kMaxDevices));

    // 10:15:05 is still in the slots of the first pass and adds nothing. 10:29:55 is in the same
    // half hour but in the five minutes from 10:25, so only the regulation records grow, from two
    // to four. The slot from 10:20 had no pass and gets no record afterwards.
    SetTime(10, 10, 15, 5);
    doc.RunWorkerPass(false);
    SetTime(10, 10, 29, 55);
    doc.RunWorkerPass(false);
    EXPECT_EQ(sink.RecordsOfKind(ARCHKIND_REQUIRED).size(), 2u);
    EXPECT_EQ(sink.RecordsOfKind(ARCHKIND_REGULATION).size(), 4u);  // 10:15 and 10:25 of the 5-minute period

    SetTime(10, 10, 30, 1);
    doc.RunWorkerPass(false);
    const auto required = sink.RecordsOfKind(ARCHKIND_REQUIRED);
    ASSERT_EQ(required.size(), 4u);
    // The first two records came from the first pass, so index 2 is the first one of the 10:30
    // slot. Elements 2 and 3 of the time are hour and minute.
    EXPECT_EQ(required[2].when[2], 10);
    EXPECT_EQ(required[2].when[3], 30);

    // Switched off: nothing of that kind.
    sink.Clear();
    // The pass below is a last pass, which forces records. It shows that the archive switches win
    // over the forcing.
    doc.m_bArchDesired = FALSE;
    doc.m_bArchControl = FALSE;
    doc.RunWorkerPass(true);
    EXPECT_TRUE(sink.Records().empty());
}

// The 120-minute period keeps every time used here in one slot. Each record after the first can
// therefore come only from the forcing in RunWorkerPass.
TEST_F(WorkerTest, ANewHourAndTheLastPassForceTheRecords) {
    CGKavrelSetDoc doc(&host);
    doc.SetTitle("Dum.gsf");
    doc.m_bArchDesired = TRUE;
    doc.m_nPeriodDesired = 120;  // 10:15 to 11:59 is one slot
    AddG(doc, 1);
    doc.RunWorkerPass(false);
    SetTime(10, 10, 59, 58);
    doc.RunWorkerPass(false);
    EXPECT_EQ(sink.RecordsOfKind(ARCHKIND_REQUIRED).size(), 1u);
    // With access slots of one minute, 10:59:58 is slot 59 and 11:00:01 is slot 0. Falling back to
    // 0 from another slot forces a record.
    SetTime(10, 11, 0, 1);
    doc.RunWorkerPass(false);
    EXPECT_EQ(sink.RecordsOfKind(ARCHKIND_REQUIRED).size(), 2u);
    // Still slot 0, and the slot before was 0 too, so the new hour forces only once.
    SetTime(10, 11, 0, 6);
    doc.RunWorkerPass(false);
    EXPECT_EQ(sink.RecordsOfKind(ARCHKIND_REQUIRED).size(), 2u);
    doc.RunWorkerPass(true);
    EXPECT_EQ(sink.RecordsOfKind(ARCHKIND_REQUIRED).size(), 3u);
}

// Passes within one access slot must ask the unit for its level flags only once, however often the
// worker runs.
TEST_F(WorkerTest, LevelFlagsAreReadOncePerAccessSlot) {
    CGKavrelSetDoc doc(&host);
    CGControlUnit* unit = AddG(doc, 1);
    unit->m_nOverlayFlags = 1;
    WORD& flags = BlockFlags(*unit, &unit->m_nOverlayFlags);
    // The expected answers follow slots of one minute: 15:10 and 15:40 share slot 15, 16:00 opens
    // slot 16 and 17:01 slot 17.
    const struct {
        int minute, second;
        bool read;
    } passes[] = {{15, 10, true}, {15, 40, false}, {16, 0, true}, {16, 59, false}, {17, 1, true}};
    for (const auto& p : passes) {
        // Clearing the flag before each pass stands in for a finished read. Without it the flag of
        // an earlier pass would still be set and hide that this pass asked for nothing.
        flags &= static_cast<WORD>(~BLOCK_READ);
        SetTime(10, 10, p.minute, p.second);
        doc.RunWorkerPass(false);
        EXPECT_EQ((flags & BLOCK_READ) != 0, p.read) << p.minute << ":" << p.second;
    }
}

// The time of these records comes from the received block and not from the clock, so the clock
// stays untouched while the minutes vary.
TEST_F(WorkerTest, FiveMinuteLogRecordsFollowTheActualPeriod) {
    CGKavrelSetDoc doc(&host);
    doc.SetTitle("Dum.gsf");
    doc.m_bArchActual = TRUE;
    CGControlUnit* unit = AddG(doc, 9);
    // The accepted cases lie 0 or 5 minutes into their period, such as minute 15 with a period of
    // 10. The refused ones lie 10 and 55 minutes into a period of 60.
    const struct {
        DWORD period;
        BYTE minute;
        bool archived;
    } cases[] = {{10, 0, true},  {10, 5, true},  {10, 15, true}, {60, 0, true},
                 {60, 5, true},  {60, 10, false}, {60, 55, false}, {5, 35, true}};
    for (const auto& c : cases) {
        sink.Clear();
        doc.m_nPeriodActual = c.period;
        // The block starts with hour, minute, day and month. The record holds them as month, day,
        // hour and minute, hence the changed order in the checks below.
        std::vector<BYTE> data = {9, c.minute, 10, 3};
        for (int i = 0; i < CGControlUnit::kMaxDevices; ++i) {
            // Device 2 reports no valid value, which the archive must get as its own invalid mark
            // and not as a number. The values go out low byte first.
            const WORD v = i == 2 ? kNoValidValue : static_cast<WORD>(200 + i);
            data.push_back(static_cast<BYTE>(v));
            data.push_back(static_cast<BYTE>(v >> 8));
        }
        EXPECT_EQ(doc.ArchiveReceivedRecord(*unit, kFiveMinuteLogFirst, ARCHKIND_ACTUAL, data.data(),
                                            static_cast<WORD>(data.size())),
                  c.archived ? TRUE : FALSE)
            << c.period << " " << int(c.minute);
        if (!c.archived) continue;
        const auto records = sink.Records();
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].unit, 9);
        EXPECT_EQ(records[0].when[0], 3);
        EXPECT_EQ(records[0].when[1], 10);
        EXPECT_EQ(records[0].when[2], 9);
        EXPECT_EQ(records[0].when[3], c.minute);
        EXPECT_EQ(records[0].values[0], 200);
        EXPECT_EQ(records[0].values[2], ARCHIVE_VALUE_INVALID);
    }
    // A short block: the values that did not arrive are invalid.
    sink.Clear();
    // Four time bytes and a single value: 0x10 and 0x01 give 0x0110. The period is still 5 from
    // the last case, so minute 0 is accepted.
    const BYTE shortData[] = {9, 0, 10, 3, 0x10, 0x01};
    ASSERT_TRUE(doc.ArchiveReceivedRecord(*unit, kFiveMinuteLogFirst, ARCHKIND_ACTUAL, shortData, sizeof shortData));
    EXPECT_EQ(sink.Records()[0].values[0], 0x110);
    EXPECT_EQ(sink.Records()[0].values[1], ARCHIVE_VALUE_INVALID);

    // The same block that was just accepted is refused once its archive switch is off.
    doc.m_bArchActual = FALSE;
    EXPECT_FALSE(doc.ArchiveReceivedRecord(*unit, kFiveMinuteLogFirst, ARCHKIND_ACTUAL, shortData, sizeof shortData));
}

// Three rules meet here: consumption is archived once per period, averages each time they arrive,
// and a record the archive refuses must not be lost.
TEST_F(WorkerTest, ConsumptionAndAveragesAndARefusedRecordReadAgain) {
    CGKavrelSetDoc doc(&host);
    doc.SetTitle("Dum.gsf");
    doc.m_bArchConsumption = TRUE;
    doc.m_bArchAverage = TRUE;
    CGControlUnit* unit = AddG(doc, 4);
    std::vector<BYTE> consumption(2 * CGControlUnit::kMaxDevices, 0);
    consumption[0] = 0x00;
    consumption[1] = 0x0E;  // stays as received
    // The block has 28 two-byte values and no time, so the record is stamped from the clock,
    // 10:15. The second call falls in the same slot and is refused.
    EXPECT_TRUE(doc.ArchiveReceivedRecord(*unit, kConsumptionAddress, ARCHKIND_CONSUMPTION, consumption.data(), 56));
    EXPECT_FALSE(doc.ArchiveReceivedRecord(*unit, kConsumptionAddress, ARCHKIND_CONSUMPTION, consumption.data(), 56));
    ASSERT_EQ(sink.Records().size(), 1u);
    EXPECT_EQ(sink.Records()[0].values[0], 0x0E00);
    EXPECT_EQ(sink.Records()[0].when[3], 15);

    // An hourly block starts with hour, day and month and has no minute; the record gets minute 0.
    // Sending the same block twice is accepted both times, as no slot is compared for averages.
    std::vector<BYTE> hourly = {8, 10, 3};
    hourly.resize(3 + 56, 0);
    EXPECT_TRUE(doc.ArchiveReceivedRecord(*unit, kHourlyLogFirst, ARCHKIND_AVERAGE, hourly.data(), 59));
    EXPECT_TRUE(doc.ArchiveReceivedRecord(*unit, kHourlyLogFirst, ARCHKIND_AVERAGE, hourly.data(), 59));
    EXPECT_EQ(sink.RecordsOfKind(ARCHKIND_AVERAGE)[0].when[2], 8);
    EXPECT_EQ(sink.RecordsOfKind(ARCHKIND_AVERAGE)[0].when[3], 0);

    // A later consumption slot, so that only the refusal of the sink can stop the record.
    SetTime(10, 10, 40);
    WORD& flags = BlockFlags(*unit, unit->m_awConsumption);
    // Cleared so that the check below proves the refused call itself set the flag, which makes the
    // link read the block again.
    flags &= static_cast<WORD>(~BLOCK_READ);
    sink.refuse = true;
    EXPECT_FALSE(doc.ArchiveReceivedRecord(*unit, kConsumptionAddress, ARCHKIND_CONSUMPTION, consumption.data(), 56));
    EXPECT_TRUE(flags & BLOCK_READ);
    sink.refuse = false;
    // The last record stayed: the next read is archived.
    EXPECT_TRUE(doc.ArchiveReceivedRecord(*unit, kConsumptionAddress, ARCHKIND_CONSUMPTION, consumption.data(), 56));
}

// The older family archives the same way but through ArchiveUnitRecord, which takes the values
// from the unit and not from a received block.
TEST_F(WorkerTest, OlderFamilyRecordsFollowTheirPeriodsAndChanges) {
    CKavrelSetDoc doc(&host);
    doc.SetTitle("Chata.ksf");
    doc.m_bArchDesired = TRUE;
    doc.m_bArchActual = TRUE;
    auto* unit = new CControlUnit;
    unit->m_wAddress = 2;
    unit->m_wRoomCount = 3;
    doc.AddUnit(0, unit);
    doc.RunWorkerPass(false);
    // 10:20 shares the half hour of the first pass at 10:15; 10:30 opens the next one.
    SetTime(10, 10, 20);
    doc.RunWorkerPass(false);
    EXPECT_EQ(sink.RecordsOfKind(ARCHKIND_REQUIRED).size(), 1u);
    SetTime(10, 10, 30);
    doc.RunWorkerPass(false);
    EXPECT_EQ(sink.RecordsOfKind(ARCHKIND_REQUIRED).size(), 2u);
    // One value per room in use, three here, and not one per place in the room table.
    EXPECT_EQ(sink.RecordsOfKind(ARCHKIND_REQUIRED)[0].values.size(), 3u);

    // The link's entry point after the actual temperatures were read.
    EXPECT_TRUE(doc.ArchiveUnitRecord(*unit, CControlUnit::kActualAddress));
    // The record before was made at 10:30. 10:34 is in the same five minutes and 10:35 begins the
    // next.
    SetTime(10, 10, 34);
    EXPECT_FALSE(doc.ArchiveUnitRecord(*unit, CControlUnit::kActualAddress));
    SetTime(10, 10, 35);
    EXPECT_TRUE(doc.ArchiveUnitRecord(*unit, CControlUnit::kActualAddress));
    EXPECT_EQ(sink.RecordsOfKind(ARCHKIND_ACTUAL).size(), 2u);
    EXPECT_FALSE(doc.ArchiveUnitRecord(*unit, CControlUnit::kConsumptionAddress));  // not archived
}

// The set is saved at 10:15 and opened at 12:00:30. Opening it must write the required records of
// the slots that passed while no program ran.
TEST_F(WorkerTest, BackFillWritesTheMissingRequiredRecordsAtOpening) {
    {
        CGKavrelSetDoc doc(&host);
        doc.m_bArchDesired = TRUE;
        AddG(doc, 1);
        AddG(doc, 2);
        ASSERT_TRUE(doc.OnSaveDocument(Path("Dum.gsf")));  // at 10:15
    }
    SetTime(10, 12, 0, 30);
    // The archive switch is not set on this document: it comes from the file.
    CGKavrelSetDoc doc(&host);
    // The worker waits a whole cycle before its first pass, so ten minutes keep its records out of
    // the ones compared below.
    doc.SetWorkerCycleMs(600000);
    ASSERT_TRUE(doc.OnOpenDocument(Path("Dum.gsf")));
    const auto records = sink.RecordsOfKind(ARCHKIND_REQUIRED);
    // The first record lies one minute after the saving, the others at the start of each half
    // hour. The current slot from 12:00 is not among them.
    const std::vector<std::pair<int, int>> expected = {{10, 16}, {10, 30}, {11, 0}, {11, 30}};
    for (WORD unit : {WORD{1}, WORD{2}}) {
        std::vector<std::pair<int, int>> got;
        for (const auto& r : records)
            if (r.unit == unit) got.emplace_back(r.when[2], r.when[3]);
        EXPECT_EQ(got, expected) << unit;
    }
    doc.OnCloseDocument();
}

// Opening asks for a time sync and notes the tick. The next request is due when more than two
// hours have passed, even if the 32-bit tick counter started again from 0 in between.
TEST_F(WorkerTest, PeriodicSyncFollowsTheOpeningAcrossTheTickWrap) {
    {
        CKavrelSetDoc doc(&host);
        doc.AddUnit(0, new CControlUnit);
        ASSERT_TRUE(doc.OnSaveDocument(Path("s.ksf")));
    }
    clock.AdvanceMs(0xFFFFFFFFull - 1000);  // the tick counter wraps in a second
    SetTime(10, 10, 15);
    CKavrelSetDoc doc(&host);
    doc.SetWorkerCycleMs(600000);
    ASSERT_TRUE(doc.OnOpenDocument(Path("s.ksf")));
    CControlUnit* unit = doc.GetUnitByIndex(0);
    // Reads and clears the commands under the unit's lock, so each answer covers only the requests
    // made since the last question.
    auto syncRequested = [&] {
        std::lock_guard lock(unit->GetLock());
        const bool set = unit->m_wCommandMask & UNITCMD_SYNCTIME;
        unit->m_wCommandMask = 0;
        return set;
    };
    EXPECT_TRUE(syncRequested());  // after connecting
    // 7,199,000 ms after the opening, one second short of the 7,200,000 of two hours. The 2000 ms
    // added next make 7,201,000 and the request is due.
    clock.AdvanceMs(2 * 3600000 - 1000);
    doc.RunWorkerPass(false);
    EXPECT_FALSE(syncRequested());
    clock.AdvanceMs(2000);
    doc.RunWorkerPass(false);
    EXPECT_TRUE(syncRequested());
    // The request before stored its tick, so the period starts again and this pass asks for
    // nothing.
    doc.RunWorkerPass(false);
    EXPECT_FALSE(syncRequested());
    doc.OnCloseDocument();
}

// A set file or a dialog can hold periods of 0. The passes must survive them, and a sync period of
// 0 must mean no sync rather than one on every pass.
TEST_F(WorkerTest, ZeroPeriodsNeitherDivideByZeroNorAskOnEveryPass) {
    CGKavrelSetDoc doc(&host);
    doc.m_nAccessPeriod = 0;
    doc.m_nPeriodDesired = 0;
    doc.m_nPeriodControl = 0;
    doc.m_nPeriodActual = 0;
    doc.m_nPeriodConsumption = 0;
    doc.m_nSyncPeriodHours = 0;
    doc.m_bArchDesired = doc.m_bArchControl = doc.m_bArchActual = doc.m_bArchConsumption = TRUE;
    CGControlUnit* unit = AddG(doc, 1);
    for (int i = 0; i < 3; ++i) {
        clock.AdvanceMs(5000);
        doc.RunWorkerPass(false);
    }
    {
        std::lock_guard lock(unit->Mutex());
        EXPECT_FALSE(unit->m_wCommandMask & UNITCMD_SYNCTIME);
    }
    // Only the first pass records. The two that follow within seconds are in the same slot
    // although the period is 0.
    EXPECT_EQ(sink.RecordsOfKind(ARCHKIND_REQUIRED).size(), 1u);
    const BYTE data[] = {10, 0, 10, 3, 0, 0};
    EXPECT_TRUE(doc.ArchiveReceivedRecord(*unit, kFiveMinuteLogFirst, ARCHKIND_ACTUAL, data, sizeof data));
    std::vector<BYTE> consumption(56, 0);
    EXPECT_TRUE(doc.ArchiveReceivedRecord(*unit, kConsumptionAddress, ARCHKIND_CONSUMPTION, consumption.data(), 56));

    // The older family has its own archive code, so the zero periods are tried there too.
    CKavrelSetDoc older(&host);
    older.m_nAccessPeriod = 0;
    older.m_nPeriodDesired = older.m_nPeriodActual = 0;
    older.m_bArchDesired = older.m_bArchActual = TRUE;
    auto* u = new CControlUnit;
    older.AddUnit(0, u);
    older.RunWorkerPass(false);
    EXPECT_TRUE(older.ArchiveUnitRecord(*u, CControlUnit::kActualAddress));
}

// The only test here that lets the worker thread make the records itself, with a real cycle of 20
// ms.
TEST_F(WorkerTest, StoppingRunsAForcedLastPassAndJoinsTheThread) {
    CGKavrelSetDoc doc(&host);
    doc.m_bArchDesired = TRUE;
    AddG(doc, 1);
    doc.SetWorkerCycleMs(20);
    ASSERT_TRUE(doc.StartWorker());
    ASSERT_TRUE(WaitFor([&] { return sink.RecordsOfKind(ARCHKIND_REQUIRED).size() >= 1; }));
    // The test clock stands still, so further passes stay in the same slot and the count holds
    // until the stop. The forced last pass then adds exactly one record for the one unit.
    const auto before = sink.RecordsOfKind(ARCHKIND_REQUIRED).size();
    doc.StopWorker();
    EXPECT_FALSE(doc.IsWorkerRunning());
    EXPECT_EQ(sink.RecordsOfKind(ARCHKIND_REQUIRED).size(), before + 1);
    // Started again, it works again.
    ASSERT_TRUE(doc.StartWorker());
    doc.StopWorker();
    EXPECT_GE(sink.RecordsOfKind(ARCHKIND_REQUIRED).size(), before + 2);
}
