// The configuration command's preparation of new units, the unit dialogs'
// values, the service commands with the password rule, the status texts and
// the week program names, in both families.
#include <gtest/gtest.h>

#include <mutex>

#include "config/g_kavrel_set_doc.h"
#include "config/kavrel_set_doc.h"
#include "config/set_names.h"
#include "config/unit_dialog_values.h"
#include "doc_test_support.h"

using namespace doctest;
using Answer = IDocHost::PasswordAnswer;

namespace {

// Text ids looked up among the boxes the fake host recorded. The first is the yes/no question that
// the G document asks when the unit list closes with a new unit in it.
constexpr UINT kReadNewUnits = 58214;
constexpr UINT kWrongPassword = 58138;

class SetCommandsTest : public DocTest {
protected:
    // What the unit-list dialog does: the link and worker stopped, one unit
    // added, the dialog closed.
    template <typename Doc>
    int AddUnitThroughList(Doc& doc) {
        // A question raised while the list closes is answered from the host's queue, so a test
        // must queue its answer before calling this helper. The worker is stopped again after
        // EndUnitListEdit, so that the flags, slots and boxes the test reads next are not changed
        // by a pass running in the background.
        doc.BeginUnitListEdit();
        const int position = doc.AddNewUnit();
        doc.EndUnitListEdit(true);
        doc.StopWorker();
        return position;
    }
    static bool AnyBlockHas(const CGControlUnit& unit, WORD flag) {
        for (UINT i = 0; i < unit.m_nBlockCount; ++i)
            if (unit.m_aBlocks[i].wFlags & flag) return true;
        return false;
    }
    // Blocks marked BLOCK_NOWRITE or BLOCK_EXPLICIT are passed over, because a mark-all request is
    // not expected to reach them. One ordinary block without the flag gives false; a unit with no
    // ordinary block gives true.
    static bool EveryBlockHas(const CGControlUnit& unit, WORD flag) {
        for (UINT i = 0; i < unit.m_nBlockCount; ++i)
            if ((unit.m_aBlocks[i].wFlags & (BLOCK_NOWRITE | BLOCK_EXPLICIT)) == 0 && !(unit.m_aBlocks[i].wFlags & flag))
                return false;
        return true;
    }
    // The comparison adds 0 or 1 for each box. Counting by text lets a test check one kind of
    // message while questions of other kinds are recorded in between.
    static int CountBoxes(FakeHost& h, UINT text) {
        int n = 0;
        for (UINT t : h.BoxTexts()) n += t == text;
        return n;
    }
};

}  // namespace

TEST_F(SetCommandsTest, NewGUnitReadFromTheUnitLeavesNothingToSendAtClosing) {
    CGKavrelSetDoc doc(&host);
    // Yes means the new unit's present contents are to be read. The test then expects read flags
    // on its blocks and no pending write.
    host.QueueAnswer(IDYES);
    const int position = AddUnitThroughList(doc);
    ASSERT_EQ(position, 0);
    CGControlUnit* unit = doc.GetUnitByIndex(0);
    EXPECT_EQ(host.BoxTexts(), std::vector<UINT>{kReadNewUnits});
    EXPECT_TRUE(AnyBlockHas(*unit, BLOCK_READ));
    EXPECT_FALSE(unit->HasPendingWrite());
    // Bit 0 of the selection stays clear, and no slot holds id 1, the key that the first program
    // of an empty set receives. Either one would show that the program had filled the unit itself
    // instead of leaving it to be read.
    EXPECT_EQ(unit->m_wSelection & 1, 0);
    // No program was stored in it.
    for (WORD id : unit->m_awSlotIds) EXPECT_NE(id, 1);
    // Nothing waits to be sent, so the frame may close without a further question: the box count
    // stays at the one from adding the unit.
    EXPECT_TRUE(doc.CanCloseFrame());
    EXPECT_EQ(host.BoxTexts().size(), 1u);
}

TEST_F(SetCommandsTest, NewGUnitInitialisedByTheProgramIsSentAndAskedAboutAtClosing) {
    CGKavrelSetDoc doc(&host);
    // No means the program fills the unit itself, so its blocks must be written out.
    host.QueueAnswer(IDNO);
    AddUnitThroughList(doc);
    CGControlUnit* unit = doc.GetUnitByIndex(0);
    // The basic program (made here, the set had none) runs in every room on
    // every day and level.
    WORD basic = 0;
    {
        // The key of the new basic program is not assumed. It is looked up by the record's own
        // mark, with the list lock held during the walk.
        std::lock_guard lock(doc.m_csLists);
        for (auto& node : doc.m_programs)
            if (node.record.IsBasic()) basic = node.key;
    }
    ASSERT_NE(basic, 0);
    // Week tables hold slot numbers counted from 1, while m_awSlotIds is indexed from 0: slot 1 is
    // entry 0. The check for at least 1 must come first, since a 0 here would index entry -1.
    const BYTE slot = unit->m_aaWeek[0][0];
    ASSERT_GE(slot, 1);
    EXPECT_EQ(unit->m_awSlotIds[slot - 1], basic);
    // The last cells stand for the whole tables: room 27 on day 6, and level 3 for room 27. A fill
    // loop that stopped one short would miss them.
    EXPECT_EQ(unit->m_aaWeek[27][6], slot);
    EXPECT_EQ(unit->m_aaOverlaySlots[3][27], slot);
    EXPECT_TRUE(EveryBlockHas(*unit, BLOCK_WRITE));
    // The second No goes to the unsent-data question. It keeps the frame open, so the blocks
    // marked for writing are not lost with the document.
    host.QueueAnswer(IDNO);
    EXPECT_FALSE(doc.CanCloseFrame());
    EXPECT_EQ(host.BoxTexts().back(), IDS_DOC_UNSENT_DATA);
}

TEST_F(SetCommandsTest, NewOlderUnitGetsARecreatedBasicProgramWithoutAQuestion) {
    CKavrelSetDoc doc(&host);
    // Programs 1 and 2 exist, none of them basic: the new basic one takes 3.
    doc.AddProgram(PROGTYPE_HOURS, nullptr, nullptr);
    doc.AddProgram(PROGTYPE_HOURS, nullptr, nullptr);
    {
        std::lock_guard lock(doc.m_csLists);
        // Key 1 is now free while program 2 remains. The basic program is expected under key 1
        // below, and the unit's slot must hold that same 1.
        doc.m_programs.Remove(1);
    }
    AddUnitThroughList(doc);
    EXPECT_TRUE(host.BoxTexts().empty());
    CControlUnit* unit = doc.GetUnitByIndex(0);
    // The lock is kept to the end of the test because basic points into the program list.
    std::lock_guard lock(doc.m_csLists);
    const CProgram* basic = doc.m_programs.Find(1);
    ASSERT_NE(basic, nullptr);
    EXPECT_TRUE(basic->IsBasic());
    EXPECT_EQ(basic->m_strName, "Základní program");
    const BYTE slot = unit->m_abWeek[0][0];
    ASSERT_GE(slot, 1);
    EXPECT_EQ(unit->m_awSlotIds[slot - 1], 1);
    EXPECT_EQ(unit->m_abWeek[27][6], slot);
    EXPECT_EQ(unit->m_abOverlaySlots[3][4], slot);
    EXPECT_EQ(unit->m_wSelection & 1, 0);
}

TEST_F(SetCommandsTest, RemovingTheOnlyUnitTellsViewsAndClients) {
    CGKavrelSetDoc doc(&host);
    // Position 0xFFFF appends. The document owns the unit from here on and deletes it on removal,
    // which is why the test has no delete.
    doc.AddUnit(0xFFFF, new CGControlUnit);
    // One client slot is set up so that mask 0, read at the end, belongs to an existing client.
    doc.SetClientCount(1);
    doc.BeginUnitListEdit();
    doc.RemoveUnitAt(0);
    doc.EndUnitListEdit(true);
    doc.StopWorker();
    EXPECT_EQ(doc.GetUnitCount(), 0u);
    EXPECT_TRUE(host.BoxTexts().empty());
    // Only the last two hints are compared, since earlier steps may have sent some of their own.
    // The order counts: HINT_ALL comes before HINT_ROOMS. The size check protects the index size()
    // - 2 from wrapping round.
    const std::vector<DWORD> hints = host.Hints();
    ASSERT_GE(hints.size(), 2u);
    EXPECT_EQ(hints[hints.size() - 2], HINT_ALL);
    EXPECT_EQ(hints.back(), HINT_ROOMS);
    EXPECT_TRUE(doc.GetClientMask(0) & (1u << DOCSECT_UNITS));
    EXPECT_TRUE(doc.IsModified());
}

TEST_F(SetCommandsTest, WriteAllOnOpenAloneMarksTheSetModified) {
    CKavrelSetDoc doc(&host);
    // A fresh set already has this option off, so storing FALSE changes nothing and must not mark
    // the set modified. Only the change to TRUE does.
    doc.SetWriteAllOnOpen(FALSE);
    EXPECT_FALSE(doc.IsModified());
    doc.SetWriteAllOnOpen(TRUE);
    EXPECT_TRUE(doc.IsModified());
    EXPECT_TRUE(doc.m_bWriteAllOnOpen);
}

TEST(UnitDialogValues, DeviceNamesFollowTheirNewType) {
    const struct {
        const char* name;
        int type;
        const char* expected;
    } cases[] = {
        {"Místnost 12", DEVTYPE_BOILER, "Boiler 12"},
        {"Místnost 1/12", DEVTYPE_BOILER, "Boiler 1/12"},
        {"Boiler 3", DEVTYPE_SWITCH, "Spínač 3"},
        {"Spínač 7a", DEVTYPE_ROOM, "Místnost 7a"},
        {"Kuchyň", DEVTYPE_BOILER, "Kuchyň"},
    };
    // Only a leading type word is exchanged, and what follows it is kept as text: "Místnost 1/12"
    // turned into a boiler gives "Boiler 1/12", and the "7a" of "Spínač 7a" survives. "Kuchyň"
    // does not start with a type word, so it counts as the user's own name and stays.
    for (const auto& c : cases) EXPECT_EQ(DeviceNameForType(c.name, c.type), c.expected) << c.name;
}

TEST(UnitDialogValues, CircuitCountsAreCutToSevenAndStored) {
    CControlUnit unit;
    UnitDialogValues values;
    ASSERT_TRUE(LoadUnitValues(unit, &values));
    // The last circuit has 9 rooms, two over the limit of 7. ClampedRoomCount cuts the entry in
    // the dialog values themselves and returns 7 + 7 + 7 + 7 = 28, not 30, so StoreUnitValues
    // afterwards copies the corrected numbers into the unit.
    values.circuitRooms = {7, 7, 7, 9};
    EXPECT_EQ(values.ClampedRoomCount(), 28);
    EXPECT_EQ(values.circuitRooms[3], 7);
    StoreUnitValues(values, unit);
    EXPECT_EQ(unit.m_wRoomCount, 28);
    EXPECT_EQ(unit.m_abCircuitRooms[3], 7);
}

TEST(UnitDialogValues, GUnitsRefuseTooManyDevicesAndAddressesOffTheBus) {
    const struct {
        long count, address;
        int control;
    } cases[] = {{28, 1, 0}, {0, 254, 0}, {29, 5, IDC_GUNIT_COUNT}, {-1, 5, IDC_GUNIT_COUNT},
                 {10, 0, IDC_GUNIT_ADDRESS}, {10, 255, IDC_GUNIT_ADDRESS}};
    // Control id 0 means the values are accepted; otherwise it names the field at fault. The first
    // two cases sit on the borders: counts 0 and 28 and addresses 1 and 254 pass. One step beyond,
    // counts -1 and 29 and addresses 0 and 255 are refused.
    for (const auto& c : cases) {
        GUnitDialogValues values;
        values.count = c.count;
        values.address = c.address;
        EXPECT_EQ(CheckGUnitValues(values).controlId, c.control) << c.count << "/" << c.address;
    }
}

TEST_F(SetCommandsTest, WrongResetPasswordsCountPerFamilyAndTheFourthEndsTheProgram) {
    CGKavrelSetDoc g(&host);
    CKavrelSetDoc older(&host);
    // The counts are reached through a writable reference and set to zero here, so that the fourth
    // wrong password below really is the fourth.
    g.WrongPasswordCount() = 0;
    older.WrongPasswordCount() = 0;
    for (int i = 0; i < 3; ++i) {
        // Each reset uses two replies in this order: yes to the question, then the password.
        host.QueueAnswer(IDYES);
        host.QueuePassword(Answer::Wrong);
        g.OnServiceResetConsumption();
    }
    EXPECT_EQ(CountBoxes(host, kWrongPassword), 3);
    EXPECT_TRUE(host.ExitCodes().empty());
    // Cancel and a correct password in between count nothing.
    host.QueueAnswer(IDYES);
    // The yes has no password queued behind it, which the fake host treats as the password
    // question being cancelled.
    g.OnServiceResetConsumption();
    host.QueueAnswer(IDYES);
    host.QueuePassword(Answer::Correct);
    g.OnServiceResetConsumption();
    // The older family counts apart.
    host.QueueAnswer(IDYES);
    host.QueuePassword(Answer::Wrong);
    older.OnServiceResetConsumption();
    // Three wrong passwords from g and one from older make four boxes, yet no exit is requested,
    // because neither family has reached four by itself.
    EXPECT_EQ(CountBoxes(host, kWrongPassword), 4);
    EXPECT_TRUE(host.ExitCodes().empty());
    host.QueueAnswer(IDYES);
    host.QueuePassword(Answer::Wrong);
    g.OnServiceResetConsumption();
    EXPECT_EQ(CountBoxes(host, kWrongPassword), 5);
    // This is g's fourth wrong password. It still shows its box, the fifth in total, and then asks
    // the program to end with code 1.
    EXPECT_EQ(host.ExitCodes(), std::vector<int>{1});
}

TEST_F(SetCommandsTest, ResetReachesEveryUnitOnlyWithTheRightPassword) {
    CKavrelSetDoc doc(&host);
    doc.m_bLogEvents = TRUE;
    for (WORD a : {3, 4}) {
        auto* unit = new CControlUnit;
        unit->m_wAddress = a;
        doc.AddUnit(0xFFFF, unit);
    }
    // Counts the units whose command mask carries the reset request, so 0 and 2 below mean none
    // and both.
    const auto resetRequested = [&] {
        int n = 0;
        doc.ForEachUnit([&](CControlUnit& u) { n += (u.m_wCommandMask & UNITCMD_RESETCONSUMPTION) != 0; });
        return n;
    };
    // The first call stops at the question and the second at the password, so neither may set the
    // command on any unit.
    host.QueueAnswer(IDNO);
    doc.OnServiceResetConsumption();
    host.QueueAnswer(IDYES);
    doc.OnServiceResetConsumption();  // the password question cancelled
    EXPECT_EQ(resetRequested(), 0);
    host.QueueAnswer(IDYES);
    host.QueuePassword(Answer::Correct);
    doc.OnServiceResetConsumption();
    EXPECT_EQ(resetRequested(), 2);
    const auto events = sink.Events();
    // Two events for three calls: the refused and the cancelled call logged nothing, and the
    // accepted one logged an event for each unit. The second event has source 4, the address of
    // the unit added second.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].code, 14);
    EXPECT_EQ(events[1].source, 4);
    EXPECT_EQ(events[1].param, 4);
    EXPECT_EQ(CountBoxes(host, kWrongPassword), 0);
}

TEST_F(SetCommandsTest, WriteAllAndTimeSyncMarkEveryUnitAfterTheirQuestion) {
    CGKavrelSetDoc doc(&host);
    doc.AddUnit(0xFFFF, new CGControlUnit);
    doc.AddUnit(0xFFFF, new CGControlUnit);
    host.QueueAnswer(IDNO);
    doc.OnServiceWriteAll();
    doc.ForEachUnit([](CGControlUnit& u) { EXPECT_FALSE(u.HasPendingWrite()); });
    host.QueueAnswer(IDYES);
    doc.OnServiceWriteAll();
    doc.ForEachUnit([](CGControlUnit& u) { EXPECT_TRUE(EveryBlockHas(u, BLOCK_WRITE)); });
    host.QueueAnswer(IDYES);
    doc.OnServiceSyncTime();
    doc.ForEachUnit([](CGControlUnit& u) { EXPECT_TRUE(u.m_wCommandMask & UNITCMD_SYNCTIME); });
    // The write-all question was asked twice, once refused and once accepted, and the time
    // question once. The list of ids also proves the order.
    EXPECT_EQ(host.BoxTexts(), (std::vector<UINT>{58079, 58079, 58113}));
}

TEST_F(SetCommandsTest, OperationPaneShowsTheLinkStatus) {
    const struct {
        DWORD connected;
        WORD address, value1, value2;
        const char* expected;
    } cases[] = {{1, 0x05, 0x1A0, 3, "Čtení: 05 - 1A0/3"}, {1, 0x05, 0, 3, "Čtení: 05"},
                 {1, 0x05, 0x1A0, 0, "Čtení: 05 - 1A0"}, {1, 0, 0x1A0, 3, "Čtení"},
                 {0, 0x05, 0x1A0, 3, "Odpojeno"}};
    // The first case gives the full text: address 0x05 as "05", the first value in hexadecimal as
    // "1A0", then "/3". A second value of 0 drops the part after the slash, a first value of 0
    // drops both values, and an address of 0 leaves only the operation name. A broken connection
    // overrides them all.
    for (const auto& c : cases) {
        CGKavrelSetDoc doc(&host);
        doc.SetOperationStatus(58072, c.address, c.value1, c.value2);
        // The connection flag is set after the status. The text must therefore be put together
        // when it is read, not when the status is reported.
        doc.m_bConnected = c.connected;
        EXPECT_EQ(doc.OperationStatusText(), c.expected);
    }
    CKavrelSetDoc doc(&host);
    EXPECT_EQ(doc.CountsText(), "Č: 0 - Z: 0");
}

TEST_F(SetCommandsTest, WeekProgramNamesOfRoomsAndGroups) {
    CGKavrelSetDoc doc(&host);
    WORD key = 0;
    doc.AddProgram(PROGTYPE_HOURS, &key, nullptr);
    auto* unit = new CGControlUnit;
    unit->m_awSlotIds[2] = 0;      // slot 3: the unit's own program
    unit->m_awSlotIds[32] = 0;     // slot 33: a boiler slot
    unit->m_awSlotIds[4] = key;    // slot 5: the common program
    unit->m_awSlotIds[5] = 77;     // slot 6: a program the set lacks
    const BYTE week[7] = {3, 33, 5, 6, 5, 5, 5};
    for (int d = 0; d < 7; ++d) unit->m_aaWeek[1][d] = week[d];
    // Room 1 is put into group 9. The test adds no group record, so the names asked for below are
    // found through the rooms that carry the id.
    unit->m_awGroupIds[1] = 9;
    doc.AddUnit(0xFFFF, unit);
    std::string names[7];
    ASSERT_TRUE(doc.GetRoomWeekProgramNames(1, names));
    EXPECT_EQ(names[0], "Vlastní (pro místnost): 3");
    EXPECT_EQ(names[1], "Vlastní (pro boiler): 33");
    EXPECT_EQ(names[2], "Program 1");
    EXPECT_EQ(names[3], "???: 77");
    ASSERT_TRUE(doc.GetGroupWeekProgramNames(9, names));
    EXPECT_EQ(names[0], "???");
    EXPECT_EQ(names[2], "Program 1");
    // For a group without members the call fails and also clears the names, so the caller cannot
    // show those of the group asked for before.
    EXPECT_FALSE(doc.GetGroupWeekProgramNames(8, names));
    EXPECT_EQ(names[2], "");
    EXPECT_EQ(FormatSlotName(36, false), "Vlastní (pro spínač)");
}

TEST_F(SetCommandsTest, UnsetGroupDaysTakeWhatTheFirstMemberRuns) {
    CKavrelSetDoc doc(&host);
    doc.SetClientCount(1);
    doc.AddGroup();
    auto* unit = new CControlUnit;
    // Room 2 runs slot 2 on each day. Slot 2 is entry 1, which holds program 4, and the room
    // belongs to group 1, so 4 is what the group's unset days should take.
    unit->m_awSlotIds[1] = 4;
    for (BYTE& d : unit->m_abWeek[2]) d = 2;
    unit->m_awGroupIds[2] = 1;
    doc.AddUnit(0xFFFF, unit);
    {
        std::lock_guard lock(doc.m_csLists);
        CGroupRecord* group = doc.m_groups.Find(1);
        for (WORD& d : group->m_awDayPrograms) d = kNoProgram;
        group->m_awDayPrograms[6] = 9;
    }
    // The groups bit is cleared first, so finding it set at the end shows that
    // ResolveGroupPrograms announced its change.
    doc.SetClientFlag(kAllClients, DOCSECT_GROUPS, FALSE, TRUE);
    doc.ResolveGroupPrograms();
    std::lock_guard lock(doc.m_csLists);
    const CGroupRecord* group = doc.m_groups.Find(1);
    // Day 0 was unset and takes program 4 from the member room. Day 6 already had 9 and keeps it,
    // although the room runs 4 on that day too.
    EXPECT_EQ(group->m_awDayPrograms[0], 4);
    EXPECT_EQ(group->m_awDayPrograms[6], 9);
    EXPECT_TRUE(doc.GetClientMask(0) & (1u << DOCSECT_GROUPS));
}

TEST_F(SetCommandsTest, UnitRenameTellsViewsClientsAndOtherDocuments) {
    CKavrelSetDoc doc(&host);
    doc.SetClientCount(1);
    doc.AddUnit(0xFFFF, new CControlUnit);
    doc.m_nSelRoom = 3;
    doc.SetSelectedUnitName("Sklep");
    std::string name;
    ASSERT_TRUE(doc.GetSelectedUnitName(&name));
    EXPECT_EQ(name, "Sklep");
    EXPECT_EQ(host.Hints().back(), HINT_ROOMS);
    // The name change is flagged in the unit's own client mask, which is kept apart from the
    // document's.
    EXPECT_TRUE(doc.GetUnitByIndex(0)->GetClientMask(0) & (1u << NETSECT_NAMES));
    EXPECT_EQ(doc.GetRoomName(3), doc.GetUnitByIndex(0)->m_astrRoomNames[3]);
    // The set has one unit with rooms 0 to 27, so 28 is the first index past the end and gives an
    // empty name.
    EXPECT_EQ(doc.GetRoomName(28), "");
}
