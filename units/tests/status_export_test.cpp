// Text exports of unit status blocks and programs, byte for byte.
#include <gtest/gtest.h>

#include <cstring>
#include <future>
#include <thread>
#include <string>

#include "platform/cp1250.h"
#include "testsupport/fake_unit_host.h"
#include "testsupport/test_clock.h"
#include "units/control_unit.h"
#include "units/g_control_unit.h"
#include "units/program.h"
#include "units/program_text.h"
#include "units/status_text.h"

using platform::MakeSystemTime;

namespace {

// Expected bytes are written in UTF-8 and compared in Windows-1250.
std::string Cp(const std::string& utf8) { return platform::Utf8ToCp1250(utf8); }

std::string Number(int n) { return std::to_string(n); }

// Pads to two digits as the default room names do: 2 becomes 02.
std::string TwoDigits(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

// Holds the host and the clock for units that live in the test bodies and are therefore destroyed
// before them. The fixed time decides which weekday entry and which segment an export picks.
class StatusExport : public ::testing::Test {
protected:
    testsupport::FakeUnitHost host;
    // Friday 14:05.
    testsupport::TestClock clock{MakeSystemTime(2025, 3, 7, 14, 5, 9)};
};

}  // namespace

// The second argument of ExportText selects the content: 0 the whole unit, a positive number one
// room counted from 1, a negative number a group by its id. The third turns the table into
// consumption figures. The default names carry the unit's address, so it is read from the unit
// rather than written into the expected text.
TEST_F(StatusExport, NewGUnitWritesAHeaderAndARowPerDevice) {
    CGControlUnit unit;
    const int n = unit.m_wAddress;
    std::string expected = "Řídicí jednotka " + Number(n) + "\tTeplota okamžitá\tTeplota žádaná\r\n";
    for (int i = 1; i <= 28; ++i) expected += "Místnost " + Number(n) + "/" + TwoDigits(i) + "\t5\t20\r\n";
    std::string out;
    ASSERT_TRUE(ExportText(unit, 0, false, nullptr, &out));
    EXPECT_EQ(out, Cp(expected));

    // Consumption mode: one number a row.
    unit.m_awConsumption[1] = 1234;
    // Emptied between calls, so that the comparison does not rest on whether the export appends or
    // replaces.
    out.clear();
    ASSERT_TRUE(ExportText(unit, 0, true, nullptr, &out));
    EXPECT_EQ(out.substr(0, out.find("\r\n") + 2), Cp("Řídicí jednotka " + Number(n) + "\tSpotřeba tepla\r\n"));
    EXPECT_NE(out.find(Cp("Místnost " + Number(n) + "/02\t1234\r\n")), std::string::npos);
}

// Selection -2 means group 2, which holds A and C; B was not given that id and is skipped. An
// invalid actual value puts the error word into both columns, the desired temperature included.
TEST_F(StatusExport, GroupSelectionWritesOnlyItsDevicesUnderTheGroupName) {
    CGControlUnit unit;
    unit.m_wDeviceCount = 3;
    const char* names[] = {"A", "B", "C"};
    for (int i = 0; i < 3; ++i) unit.m_astrDeviceNames[i] = names[i];
    unit.m_awGroupIds[0] = 2;
    unit.m_awGroupIds[2] = 2;
    unit.m_awActualValues[2] = kNoValidValue;
    const StatusRecord group{2, "Přízemí"};
    std::string out;
    ASSERT_TRUE(ExportText(unit, -2, false, &group, &out));
    EXPECT_EQ(out, Cp("Skupina - Přízemí\tTeplota okamžitá\tTeplota žádaná\r\nA\t5\t20\r\nC\tChyba\tChyba\r\n"));
    out.clear();
    ASSERT_TRUE(ExportText(unit, -2, false, nullptr, &out));  // a later unit: no group name
    EXPECT_EQ(out, Cp("\tTeplota okamžitá\tTeplota žádaná\r\nA\t5\t20\r\nC\tChyba\tChyba\r\n"));
}

// Slot numbers count from 1, so week entry 21 refers to index 20 of the slot ids and programs. At
// 14:05 the second period applies, whose raw 205 means 5,0 + 20,5 = 25,5; the actual value 215 is
// plain tenths, 21,5. The passed record names the slot only if its id equals the slot id, 9;
// otherwise a general word stands in for the name.
TEST_F(StatusExport, RoomDetailNamesTheSlotOfTheOverlayOrOfToday) {
    CGControlUnit unit;
    unit.m_astrDeviceNames[4] = "Kuchyň";
    unit.m_awActualValues[4] = 215;
    unit.m_awConsumption[4] = 77;
    for (BYTE& d : unit.m_aaWeek[4]) d = 21;  // a room periods slot
    unit.m_awSlotIds[20] = 9;                 // document program 9
    const BYTE periods[24] = {160, 6, 30, 205, 24, 0};
    std::memcpy(unit.m_aaPrograms[20], periods, 24);
    const std::string head = "Kuchyň\r\n\r\nTeplota okamžitá\t21,5°C\r\nTeplota žádaná\t25,5°C\r\n"
                             "Spotřeba tepla\t77\r\nPřekryvný program\tvypnut\r\n";

    const StatusRecord named{9, "Den"};
    const StatusRecord other{5, "Noc"};
    const struct {
        const StatusRecord* record;
        const char* programLine;
    } cases[] = {
        {&named, "Aktivní program\t21 - Den\r\n"},
        // A name passed for another program is not the slot's name.
        {&other, "Aktivní program\t21 - Společný\r\n"},
        {nullptr, "Aktivní program\t21 - Společný\r\n"},
    };
    for (const auto& c : cases) {
        std::string out;
        ASSERT_TRUE(ExportText(unit, 5, false, c.record, &out));
        EXPECT_EQ(out, Cp(head + c.programLine));
    }

    // A running telephone level changes the drawing's program, not the
    // export's; a running overlay level is the export's program.
    unit.m_aaPhoneSlots[0][4] = 2;
    // Level n has bit n - 1 in both hex digits of the flags: 0x11 is telephone level 1, at index 0
    // of its slots, and 0x22 is overlay level 2, at index 1.
    unit.m_nPhoneFlags = 0x11;
    unit.m_aaOverlaySlots[1][4] = 3;
    unit.m_nOverlayFlags = 0x22;
    // Slot 3 has index 2; with id 0 it is labelled differently from a slot that holds a document
    // program.
    unit.m_awSlotIds[2] = 0;
    std::string out;
    ASSERT_TRUE(ExportText(unit, 5, false, &named, &out));
    EXPECT_NE(out.find(Cp("Překryvný program\taktivní\r\nPřekryvný program 2\t3 - Vlastní\r\n")), std::string::npos)
        << out;

    // A week entry outside the slots leaves the program line out.
    unit.m_nOverlayFlags = 0;
    // Slot 0 does not exist. The desired temperature then reads 20 instead of the 25,5 taken from
    // the period.
    for (BYTE& d : unit.m_aaWeek[4]) d = 0;
    out.clear();
    ASSERT_TRUE(ExportText(unit, 5, false, &named, &out));
    EXPECT_EQ(out, Cp("Kuchyň\r\n\r\nTeplota okamžitá\t21,5°C\r\nTeplota žádaná\t20°C\r\n"
                      "Spotřeba tepla\t77\r\nPřekryvný program\tvypnut\r\n"));

    out.clear();
    // Room 29 lies beyond the 28 devices; the export still succeeds, with a single line of text.
    ASSERT_TRUE(ExportText(unit, 29, false, nullptr, &out));
    EXPECT_EQ(out, Cp("Hlavice nedefinována\r\n"));
}

// In the table an actual value of 0 turns both temperatures into the error word, but the room
// detail marks the actual one alone and still gives the desired 20 degrees. A consumption of
// 100000 must come out uncut.
TEST_F(StatusExport, OlderUnitWithAnErrorValue) {
    CControlUnit unit;
    unit.m_wRoomCount = 2;
    unit.m_astrRoomNames[0] = "Obývák";
    unit.m_astrRoomNames[1] = "Ložnice";
    unit.m_awActual[0] = 0;  // the unit reported an error
    unit.m_awActual[1] = 205;
    unit.m_adwConsumption[1] = 100000;  // beyond 16 bits
    std::string out;
    ASSERT_TRUE(ExportText(unit, 0, false, nullptr, &out));
    EXPECT_EQ(out, Cp(unit.m_strName + "\tTeplota okamžitá\tTeplota žádaná\r\nObývák\tChyba\tChyba\r\nLožnice\t20,5\t20\r\n"));

    out.clear();
    ASSERT_TRUE(ExportText(unit, 1, false, nullptr, &out));
    EXPECT_EQ(out, Cp("Obývák\r\n\r\nTeplota okamžitá\tChyba\r\nTeplota žádaná\t20°C\r\nSpotřeba tepla\t0\r\n"
                      "Překryvný program\tvypnut\r\nAktivní program\t30 - Vlastní\r\n"));
    out.clear();
    ASSERT_TRUE(ExportText(unit, 0, true, nullptr, &out));
    EXPECT_NE(out.find(Cp("Ložnice\t100000\r\n")), std::string::npos);
}

// Weekdays count from 1 for Monday, and each entry holds its own weekday number, so the slot in
// the snapshot tells which day was looked up. Level 3 has index 2 in m_aExchange and the bits
// 0x44. Its Saturday (6) goes into shown, while exported stays with the clock's Friday (5).
TEST_F(StatusExport, RunningExchangeLevelPicksItsWeekdayForTheDrawingOnly) {
    CGControlUnit unit;
    for (int d = 0; d < 7; ++d) unit.m_aaWeek[0][d] = static_cast<BYTE>(d + 1);  // Monday slot 1 ...
    unit.m_aExchange[2].weekday = 6;  // Saturday
    unit.m_nExchangeFlags = 0x44;     // level 3 set up and running
    const std::optional<UnitStatusSnapshot> s = TakeStatusSnapshot(unit);
    // Must be an ASSERT, as the checks below dereference the optional.
    ASSERT_TRUE(s.has_value());
    EXPECT_EQ(s->exchangeLevel, 3);
    EXPECT_EQ(s->exchangeWeekday, 6);
    EXPECT_EQ(s->devices[0].shown.slot, 6);     // Saturday's entry
    EXPECT_EQ(s->devices[0].exported.slot, 5);  // today's: Friday
    EXPECT_EQ(StateLedIndex(UnitFamily::G, s->devices[0], s->exchangeState), 2);
}

TEST_F(StatusExport, NoSnapshotWhileAnotherThreadHoldsTheUnit) {
    // Declared before the thread, which uses them by reference, and so destroyed after it.
    CGControlUnit unit;
    std::promise<void> held, release;
    std::thread holder([&] {
        CUnitLock lock(unit.Mutex());
        held.set_value();
        release.get_future().wait();
    });
    // Waits until the lock is really taken; without this the snapshot could get in first.
    held.get_future().wait();
    // EXPECT lets the test run on after a failure. An ASSERT would return here and destroy a
    // thread that is still joinable, which terminates the process.
    EXPECT_FALSE(TakeStatusSnapshot(unit, 10).has_value());
    release.set_value();
    // The lock is given up when the holder's lambda ends, so the join has to come before the
    // second attempt.
    holder.join();
    EXPECT_TRUE(TakeStatusSnapshot(unit, 10).has_value());
}

// Hours and minutes are written without padding, so 6 and 5 give 6:5. The eight segments are
// written out even behind the first 24:00.
TEST(ProgramExport, EachTypeWritesItsRows) {
    testsupport::FakeUnitHost host;
    CProgram p;
    p.m_strName = "Spínač";
    const BYTE sw[24] = {'Z', 6, 5, 'V', 24, 0, 'V', 24, 0, 'V', 24, 0, 'V', 24, 0, 'V', 24, 0, 'V', 24, 0, 'V', 24, 0};
    p.SetType(PROGTYPE_SWITCH, sw);
    EXPECT_EQ(ExportProgramText(p), Cp("Spínač\r\n\r\nČas\t6:5\t24:0\t24:0\t24:0\t24:0\t24:0\t24:0\t24:0\r\n"
                                       "Stav\tZap\tVyp\tVyp\tVyp\tVyp\tVyp\tVyp\tVyp\r\n"));

    // The bytes not listed are zero, so segments four to eight come out as 0:0 with raw 0, which
    // is 5,0.
    const BYTE periods[24] = {155, 6, 0, 30, 22, 30, 0, 24, 0};
    p.SetType(PROGTYPE_PERIODS, periods);
    EXPECT_EQ(ExportProgramText(p), Cp("Spínač\r\n\r\nČas\t6:0\t22:30\t24:0\t0:0\t0:0\t0:0\t0:0\t0:0\r\n"
                                       "Teplota\t20,5\t8,0\t5,0\t5,0\t5,0\t5,0\t5,0\t5,0\r\n"));

    p.SetType(PROGTYPE_HOURS, nullptr);
    p.m_abData[23] = 21;
    std::string hours = "Hodina", values = "Teplota";
    for (int h = 0; h < 24; ++h) {
        hours += "\t" + std::to_string(h);
        values += h == 23 ? "\t21" : "\t18";
    }
    EXPECT_EQ(ExportProgramText(p), Cp("Spínač\r\n\r\n" + hours + "\r\n" + values + "\r\n"));

    // Set directly, past SetType: an unknown type leaves just the name and the blank line.
    p.m_dwType = 7;
    EXPECT_EQ(ExportProgramText(p), Cp("Spínač\r\n\r\n"));
}
