// Day and week assignment of programs to rooms, devices and groups in both
// families, and the lookups of a group's day programs.
#include <gtest/gtest.h>

#include <future>
#include <mutex>

#include "archive/archive_records.h"
#include "config/day_assignment.h"
#include "config/g_kavrel_set_doc.h"
#include "config/kavrel_set_doc.h"
#include "doc_test_support.h"

using namespace doctest;

namespace {

// Records, with every message box, whether another thread could have taken
// the locks of the units at that moment.
class LockProbeHost : public FakeHost {
public:
    // Borrowed pointers; a test fills this in once its units exist, before the call it wants to
    // probe.
    std::vector<CUnitMutex*> mutexes;
    // One entry per box, in the order shown; true when every listed mutex could be taken.
    std::vector<bool> freeAtBox;
    int MessageBox(UINT textId, UINT captionId, UINT flags, UINT timeoutMs, const std::string& text) override {
        bool free = true;
        // The attempt runs on a thread of its own, because try_lock on the thread that already
        // holds the mutex would not tell whether others are shut out. Waiting for the result means
        // the probe has let go of the mutex before the box is answered. After the first mutex
        // found held, the rest are not tried.
        for (CUnitMutex* m : mutexes)
            free = free && std::async(std::launch::async, [m] {
                              if (!m->try_lock()) return false;
                              m->unlock();
                              return true;
                          }).get();
        freeAtBox.push_back(free);
        // The base class still records the box and takes the queued answer, so a probe can be used
        // like a plain FakeHost.
        return FakeHost::MessageBox(textId, captionId, flags, timeoutMs, text);
    }
};

class DayAssignmentTest : public DocTest {
protected:
    // A unit whose rooms run their own program from slot 1 on every day.
    template <typename Unit>
    Unit* AddUnit(auto& doc, WORD address, WORD rooms) {
        // The unit is handed to the document by raw pointer. Tests go on using that pointer to set
        // up and inspect the unit, and do not delete it.
        auto* unit = new Unit;
        unit->m_wAddress = address;
        unit->m_strName = "ŘJ " + std::to_string(address);
        // Key 0 marks a slot that holds an own program rather than one of the document's.
        unit->m_awSlotIds[0] = 0;
        // Week entries count slots from 1, so the value 1 means m_awSlotIds[0]. Every row of the
        // array is filled, whatever the number of rooms.
        for (auto& week : WeekOf(*unit))
            for (BYTE& day : week) day = 1;
        RoomCount(*unit) = rooms;
        doc.AddUnit(0xFFFF, unit);
        return unit;
    }
    // The two families name these members differently; the overloads let the templates below serve
    // both.
    static auto& WeekOf(CGControlUnit& u) { return u.m_aaWeek; }
    static auto& WeekOf(CControlUnit& u) { return u.m_abWeek; }
    static WORD& RoomCount(CGControlUnit& u) { return u.m_wDeviceCount; }
    static WORD& RoomCount(CControlUnit& u) { return u.m_wRoomCount; }
    // The program key that the room runs on the day (0 own, 0xFFFF none).
    template <typename Unit>
    static WORD DayKey(Unit& u, int room, int day) {
        // An entry of 0 or above kSlots names no slot and gives 0xFFFF, the same value a free slot
        // holds, so callers cannot tell the two apart.
        const BYTE slot = WeekOf(u)[room][day];
        return slot >= 1 && slot <= Unit::kSlots ? u.m_awSlotIds[slot - 1] : 0xFFFF;
    }
    template <typename Unit>
    static WORD MaskOf(Unit& u, int room, WORD key) {
        WORD mask = 0;
        // Bit d stands for day d with Monday as bit 0, so a program run on Monday and Tuesday
        // gives 0x03.
        for (int d = 0; d < 7; ++d)
            if (DayKey(u, room, d) == key) mask |= static_cast<WORD>(1u << d);
        return mask;
    }
    WORD NewProgram(CUnitSetDocBase& doc, int type) {
        WORD key = 0;
        // The result is not looked at; if no key were written, the caller would get 0, which means
        // an own program.
        doc.AddProgram(type, &key, nullptr);
        return key;
    }
    std::vector<UINT> BoxesSince(size_t n) {
        // The start is capped at the list's size, so a count taken too high gives an empty list
        // instead of an invalid range.
        std::vector<UINT> texts = host.BoxTexts();
        return {texts.begin() + static_cast<long>(std::min(n, texts.size())), texts.end()};
    }
};

}  // namespace

TEST_F(DayAssignmentTest, CommandsGiveTheirDayMasks) {
    struct Case {
        UINT room, group;
        WORD mask;
    } cases[] = {{32786, 32796, 0x01}, {32787, 32797, 0x02}, {32788, 32798, 0x04}, {32789, 32799, 0x08},
                 {32790, 32800, 0x10}, {32791, 32801, 0x20}, {32792, 32802, 0x40}, {32793, 32803, 0x1F},
                 {32794, 32804, 0x60}, {32795, 32805, 0x7F}, {32862, 32863, 0x00}};
    // The fixed masks add up from single days: workdays are bits 0 to 4 (0x1F), the weekend bits 5
    // and 6 (0x60), and the week all seven (0x7F). The last pair has no fixed days and gives 0,
    // yet still counts as an assignment command. A zero mask therefore must not be read as "not a
    // command".
    for (const Case& c : cases) {
        EXPECT_EQ(DayMaskOfCommand(c.room), c.mask) << c.room;
        EXPECT_EQ(DayMaskOfCommand(c.group), c.mask) << c.group;
        EXPECT_TRUE(IsRoomAssignCommand(c.room) && !IsGroupAssignCommand(c.room)) << c.room;
        EXPECT_TRUE(IsGroupAssignCommand(c.group) && !IsRoomAssignCommand(c.group)) << c.group;
    }
    EXPECT_FALSE(IsRoomAssignCommand(32811) || IsGroupAssignCommand(32811) || IsGroupAssignCommand(32806));
}

TEST_F(DayAssignmentTest, TheDaysDialogShowsTheRunningDaysAndOnlyNewDaysAreAssigned) {
    CKavrelSetDoc doc(&host);
    doc.OnNewDocument();
    // With the worker stopped before the unit is added, the last hint and the event list checked
    // below stem from the calls made here.
    doc.StopWorker();
    CControlUnit* unit = AddUnit<CControlUnit>(doc, 5, 3);
    const WORD key = NewProgram(doc, PROGTYPE_HOURS);
    ASSERT_EQ(key, 2);
    doc.m_bLogEvents = TRUE;
    // No program is selected by hand: the assignments work with the one just added, as the name
    // "Program 2" confirms.
    doc.m_nSelRoom = 1;
    // Each fixed-day command asks first. FakeHost answers IDTIMEOUT when nothing is queued, so the
    // Yes has to be waiting before the call.
    host.QueueAnswer(IDYES);
    ASSERT_TRUE(AssignRoomDays(doc, ID_ROOM_ASSIGN_MONDAY, {}));
    host.QueueAnswer(IDYES);
    ASSERT_TRUE(AssignRoomDays(doc, ID_ROOM_ASSIGN_TUESDAY, {}));
    EXPECT_EQ(MaskOf(*unit, 1, key), 0x03);

    std::string shown;
    WORD already = 0;
    const size_t boxes = host.BoxTexts().size();
    EXPECT_TRUE(AssignRoomDays(doc, ID_ROOM_ASSIGN_DAYS, [&](const std::string& program, WORD mask) {
        shown = program;
        already = mask;
        // Bit 4 is Friday. It is added to the days already running: 0x03 and 0x10 give 0x13.
        return WORD{0x10};
    }));
    EXPECT_EQ(shown, "Program 2");
    EXPECT_EQ(already, 0x03);
    EXPECT_EQ(MaskOf(*unit, 1, key), 0x13);
    EXPECT_EQ(MaskOf(*unit, 0, key), 0);
    EXPECT_TRUE(BoxesSince(boxes).empty());  // no question after the dialog
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(host.Hints().back(), HINT_PROGRAMUSAGE);
    // One event for each of Monday, Tuesday and Friday. The parameter is room index 1 counted from
    // 1, not the program key, which happens to be 2 as well.
    EXPECT_EQ(sink.CodesAndParams(), (std::vector<std::pair<WORD, WORD>>(3, {WORD{EVENT_ASSIGNMENT_CHANGE}, WORD{2}})));

    // Closing the dialog assigns nothing.
    EXPECT_FALSE(AssignRoomDays(doc, ID_ROOM_ASSIGN_DAYS, [](const std::string&, WORD) { return WORD{0}; }));
    EXPECT_EQ(MaskOf(*unit, 1, key), 0x13);
    // No means no.
    host.QueueAnswer(IDNO);
    EXPECT_FALSE(AssignRoomDays(doc, ID_ROOM_ASSIGN_WEEK, {}));
    EXPECT_EQ(MaskOf(*unit, 1, key), 0x13);
}

TEST_F(DayAssignmentTest, AGDeviceRefusesAProgramOfAnotherType) {
    CGKavrelSetDoc doc(&host);
    CGControlUnit* unit = AddUnit<CGControlUnit>(doc, 1, 3);
    unit->m_anDeviceTypes[2] = DEVTYPE_BOILER;
    unit->m_astrDeviceNames[2] = "Kotel";
    unit->m_nFeatureBits = 0xFF;
    const WORD key = NewProgram(doc, PROGTYPE_HOURS);
    doc.SetProgramName("Den");
    doc.m_nSelProgram = key;
    doc.m_nSelRoom = 2;
    // Adding and naming the program came before this, so the flag is cleared to let the last check
    // speak for the refused assignment alone.
    doc.SetModifiedFlag(false);
    EXPECT_FALSE(AssignRoomDays(doc, ID_ROOM_ASSIGN_WEEK, {}));
    // No answer is queued and a single box is expected: the type is checked before the user is
    // asked anything.
    ASSERT_EQ(host.Boxes().size(), 1u);
    const FakeHost::Box box = host.Boxes()[0];
    EXPECT_EQ(box.text, IDS_ASSIGN_ROOM_TYPES);
    EXPECT_EQ(box.caption, IDS_ASSIGN_CAPTION);
    EXPECT_EQ(box.formatted, "Nelze přiřadit program: \"Den\" místnosti: \"Kotel\"\nz důvodu nekompatibility typů.");
    EXPECT_EQ(MaskOf(*unit, 2, key), 0);
    EXPECT_FALSE(doc.IsModified());
}

TEST_F(DayAssignmentTest, ARoomOfAGroupGetsAProgramOnlyAfterLeavingIt) {
    CKavrelSetDoc doc(&host);
    CControlUnit* unit = AddUnit<CControlUnit>(doc, 1, 2);
    const WORD key = NewProgram(doc, PROGTYPE_HOURS);
    doc.AddGroup();
    unit->m_awGroupIds[0] = 1;
    doc.m_nSelProgram = key;
    doc.m_nSelRoom = 0;
    struct Case {
        int answer;
        WORD group;
        WORD mask;
    } cases[] = {{IDNO, 1, 0}, {IDTIMEOUT, 1, 0}, {IDYES, 0, 0x60}};
    // The cases share one unit, so their order matters. The two refusals leave the room in group 1
    // for the next case, while Yes takes it out and has to come last.
    for (const Case& c : cases) {
        const size_t boxes = host.Boxes().size();
        // The first answer is for the assignment question, the second for leaving the group. A
        // timeout there counts as No.
        host.QueueAnswer(IDYES);
        host.QueueAnswer(c.answer);
        AssignRoomDays(doc, ID_ROOM_ASSIGN_WEEKEND, {});
        const std::vector<FakeHost::Box> shown = host.Boxes();
        // The count is asserted because the lines below index both new boxes.
        ASSERT_EQ(shown.size(), boxes + 2);
        EXPECT_EQ(shown[boxes].text, IDS_ASSIGN_ROOM_QUESTION);
        EXPECT_EQ(shown[boxes + 1].text, IDS_ASSIGN_LEAVE_GROUP);
        EXPECT_EQ(shown[boxes + 1].caption, IDS_DOC_WARNING);
        // The second button is the default, so pressing Enter without reading does not take the
        // room out of its group.
        EXPECT_EQ(shown[boxes + 1].flags & MB_DEFBUTTON2, static_cast<UINT>(MB_DEFBUTTON2));
        EXPECT_EQ(unit->m_awGroupIds[0], c.group);
        EXPECT_EQ(MaskOf(*unit, 0, key), c.mask);
    }
}

TEST_F(DayAssignmentTest, AFullUnitIsReportedAfterItsLockIsReleasedAndTheRoomLeavesItsGroup) {
    LockProbeHost probe;
    CKavrelSetDoc doc(&probe);
    CControlUnit* unit = AddUnit<CControlUnit>(doc, 4, 2);
    // A free slot would hold 0xFFFF; with every key at 0 the unit has no place for the document's
    // program.
    for (WORD& id : unit->m_awSlotIds) id = 0;  // every slot holds an own program
    probe.mutexes.push_back(&unit->Mutex());
    const WORD key = NewProgram(doc, PROGTYPE_HOURS);
    doc.AddGroup();
    unit->m_awGroupIds[1] = 1;
    doc.m_nSelProgram = key;
    doc.m_nSelGroup = 1;
    // One answer is enough, since the second box is a notice whose result does not change the
    // outcome.
    probe.QueueAnswer(IDYES);
    EXPECT_FALSE(AssignGroupDays(doc, ID_GROUP_ASSIGN_MONDAY, {}));
    EXPECT_EQ(probe.BoxTexts(), (std::vector<UINT>{IDS_ASSIGN_GROUP_QUESTION, IDS_ASSIGN_UNIT_FULL}));
    EXPECT_EQ(probe.Boxes()[1].formatted,
              "Program nelze přiřadit, neboť je prostor v ŘJ (ŘJ 4) vyčerpán.\nProgram bude vyřazen ze skupiny.");
    // Both boxes must appear with the unit's lock free, or other threads that need the unit would
    // wait until the user closes the box.
    EXPECT_EQ(probe.freeAtBox, (std::vector<bool>{true, true}));
    // The room leaves the group although the call returned false: it cannot run the program that
    // the group now has.
    EXPECT_EQ(unit->m_awGroupIds[1], 0);
}

TEST_F(DayAssignmentTest, GroupDayKeysChangedWithoutARoomAreStillSavedAndSent) {
    CKavrelSetDoc doc(&host);
    const WORD key = NewProgram(doc, PROGTYPE_HOURS);
    doc.AddGroup();
    // Adding the program and the group came first. Both flags are reset so that what is checked at
    // the end must come from the assignment.
    doc.SetModifiedFlag(false);
    doc.SetClientFlag(kAllClients, DOCSECT_GROUPS, FALSE, TRUE);
    doc.m_nSelProgram = key;
    doc.m_nSelGroup = 1;
    host.QueueAnswer(IDYES);
    // No unit exists, so no room takes the program and the result is false, but the group's own
    // day keys still change. A caller must not take false to mean that the document is unchanged.
    EXPECT_FALSE(AssignGroupDays(doc, ID_GROUP_ASSIGN_WORKDAYS, {}));
    for (WORD d = 0; d < 7; ++d) EXPECT_EQ(GetGroupDayProgram(doc, 1, d, nullptr), d < 5 ? key : kNoProgram) << d;
    EXPECT_TRUE(doc.IsModified());
    EXPECT_TRUE(doc.GetClientMask(0) & (1u << DOCSECT_GROUPS));
}

TEST_F(DayAssignmentTest, GroupZeroOfAGSetAssignsOnlyToDevicesOfTheProgramsType) {
    CGKavrelSetDoc doc(&host);
    CGControlUnit* unit = AddUnit<CGControlUnit>(doc, 1, 3);
    unit->m_nFeatureBits = 0xFF;
    // Device 1 becomes the odd one out; devices 0 and 2 keep the type they were created with,
    // which suits the program.
    unit->m_anDeviceTypes[1] = DEVTYPE_SWITCH;
    doc.AddGroup();
    unit->m_awGroupIds[2] = 1;
    const WORD key = NewProgram(doc, PROGTYPE_PERIODS);
    doc.m_nSelProgram = key;
    // Group 0 stands for all positions that fit the program's type, not for a stored group.
    doc.m_nSelGroup = 0;
    host.QueueAnswer(IDYES);
    EXPECT_TRUE(AssignGroupDays(doc, ID_GROUP_ASSIGN_SUNDAY, {}));
    EXPECT_EQ(host.Boxes()[0].formatted,
              "Chcete skutečně přiřadit program: \"Program 1\"\nskupině: \"Všechny pozice dle typu programu\"?");
    // Sunday is day 6, hence bit 6 or 0x40.
    EXPECT_EQ(MaskOf(*unit, 0, key), 0x40);
    EXPECT_EQ(MaskOf(*unit, 1, key), 0);
    EXPECT_EQ(MaskOf(*unit, 2, key), 0x40);
    // The group with a member takes the program and the type of room.
    EXPECT_EQ(GetGroupDayProgram(doc, 1, 6, nullptr), key);
    EXPECT_EQ(doc.m_groups.Find(1)->m_nDeviceType, DEVTYPE_ROOM);
    EXPECT_EQ(GetGroupDayProgramRecord(doc, 1, 6), doc.m_programs.Find(key));
    EXPECT_EQ(GetGroupDayProgramRecord(doc, 1, 0), nullptr);
    // Valid days are 0 to 6. Day 7 and the unknown group 9 both give kNoProgram instead of
    // failing.
    EXPECT_EQ(GetGroupDayProgram(doc, 1, 7, nullptr), kNoProgram);
    EXPECT_EQ(GetGroupDayProgram(doc, 9, 0, nullptr), kNoProgram);
}

TEST_F(DayAssignmentTest, WeekAssignmentOfAGroupAssignsEachDayToEveryMember) {
    CKavrelSetDoc doc(&host);
    CControlUnit* first = AddUnit<CControlUnit>(doc, 1, 2);
    CControlUnit* second = AddUnit<CControlUnit>(doc, 2, 3);
    const WORD a = NewProgram(doc, PROGTYPE_HOURS);
    const WORD b = NewProgram(doc, PROGTYPE_HOURS);
    doc.AddGroup();
    first->m_awGroupIds[1] = 1;
    second->m_awGroupIds[2] = 1;
    doc.m_bLogEvents = TRUE;
    // Mode 1 makes the week assignment work on the selected group; mode 0, used further down,
    // takes the selected room.
    doc.m_nListMode = 1;
    doc.m_nSelGroup = 1;
    WeekAssignment seen;
    EXPECT_TRUE(AssignWeek(doc, [&](WeekAssignment& week) {
        // The copy is taken before the edit, so the checks on it see what the dialog was offered.
        seen = week;
        const int keys[7] = {a, a, b, b, kNoProgram, kNoProgram, a};
        std::copy(std::begin(keys), std::end(keys), week.dayKey);
        return true;
    }));
    EXPECT_EQ(seen.name, "Skupina 1");
    ASSERT_EQ(seen.choices.size(), 2u);
    EXPECT_EQ(seen.dayKey[0], kNoProgram);  // the older family: no entry matches
    // Program a runs on Monday, Tuesday and Sunday: 0x01, 0x02 and 0x40 make 0x43. Program b on
    // Wednesday and Thursday makes 0x0C.
    EXPECT_EQ(MaskOf(*first, 1, a), 0x43);
    EXPECT_EQ(MaskOf(*first, 1, b), 0x0C);
    EXPECT_EQ(MaskOf(*second, 2, a), 0x43);
    EXPECT_EQ(MaskOf(*first, 0, a) | MaskOf(*second, 0, b), 0);
    // One event per member and assigned day, numbering rooms from 1.
    std::vector<RecordingSink::Event> events = sink.Events();
    // Five days have a program and the group has two members, which makes ten events. They run day
    // by day: the first two are Monday for unit 1 and then for unit 2.
    ASSERT_EQ(events.size(), 10u);
    EXPECT_EQ(events[0].source, 1);
    EXPECT_EQ(events[0].param, 2);
    EXPECT_EQ(events[1].source, 2);
    EXPECT_EQ(events[1].param, 3);
    EXPECT_EQ(GetGroupDayProgram(doc, 1, 3, nullptr), b);
    EXPECT_TRUE(doc.GetClientMask(0) & (1u << DOCSECT_GROUPS));
}

TEST_F(DayAssignmentTest, AGGroupOfAnyDevicesAsksForItsTypeFirst) {
    CGKavrelSetDoc doc(&host);
    NewProgram(doc, PROGTYPE_HOURS);
    const WORD boiler = NewProgram(doc, PROGTYPE_BOILER);
    doc.AddGroup();
    doc.m_nListMode = 1;
    doc.m_nSelGroup = 1;
    // Declining the type question ends the call before the week is shown, and the group stays open
    // to any type.
    EXPECT_FALSE(AssignWeek(doc, [](WeekAssignment&) { return true; }, [](BYTE*) { return false; }));
    EXPECT_EQ(doc.m_groups.Find(1)->m_nDeviceType, DEVTYPE_ANY);
    WeekAssignment seen;
    EXPECT_TRUE(AssignWeek(
        doc,
        [&](WeekAssignment& week) {
            seen = week;
            return true;
        },
        [](BYTE* type) {
            *type = DEVTYPE_BOILER;
            return true;
        }));
    EXPECT_EQ(doc.m_groups.Find(1)->m_nDeviceType, DEVTYPE_BOILER);
    // Two programs exist, but the hours program does not fit a boiler and is left out of the
    // choices.
    ASSERT_EQ(seen.choices.size(), 1u);
    EXPECT_EQ(seen.choices[0].key, boiler);
    EXPECT_EQ(seen.dayKey[4], boiler);  // the first choice for a day without a key
}

TEST_F(DayAssignmentTest, WeekAssignmentOfARoomKeepsOwnSlotsAndDaysWithoutAProgram) {
    CGKavrelSetDoc doc(&host);
    CGControlUnit* unit = AddUnit<CGControlUnit>(doc, 3, 2);
    unit->m_nFeatureBits = 0xFF;
    const WORD key = NewProgram(doc, PROGTYPE_HOURS);
    unit->m_aaWeek[1][6] = 0;  // Sunday names no slot
    doc.m_nListMode = 0;
    doc.m_nSelRoom = 1;
    WeekAssignment seen;
    EXPECT_TRUE(AssignWeek(
        doc,
        [&](WeekAssignment& week) {
            seen = week;
            // Only Monday is changed; the other days go back just as they were offered.
            week.dayKey[0] = key;
            return true;
        },
        {}));
    // A negative key stands for an own program in a slot, here -1 for slot 1, while 0 means that
    // the day names no slot. Both must survive the round trip, so Tuesday stays on slot 1 and
    // Sunday stays at 0.
    EXPECT_EQ(seen.dayKey[1], -1);
    EXPECT_EQ(seen.dayKey[6], 0);
    ASSERT_GE(seen.choices.size(), 2u);
    EXPECT_EQ(seen.choices[0].key, key);
    EXPECT_EQ(seen.choices[1].key, -1);
    EXPECT_EQ(seen.choices[1].name, "Vlastní (pro místnost): 1");
    EXPECT_EQ(MaskOf(*unit, 1, key), 0x01);
    EXPECT_EQ(unit->m_aaWeek[1][1], 1);
    EXPECT_EQ(unit->m_aaWeek[1][6], 0);
}

TEST_F(DayAssignmentTest, TheMembersFindTheProgramAGroupRunsOnADay) {
    CKavrelSetDoc doc(&host);
    CControlUnit* first = AddUnit<CControlUnit>(doc, 1, 2);
    CControlUnit* second = AddUnit<CControlUnit>(doc, 2, 2);
    doc.AddGroup();
    second->m_awGroupIds[1] = 1;
    // Slot index 1 is slot number 2, so the week entry 2 below leads to key 7 and to the values in
    // m_abPrograms[1].
    second->m_awSlotIds[1] = 7;
    second->m_abPrograms[1][5] = 42;
    second->m_abWeek[1][2] = 2;
    first->m_awGroupIds[0] = 1;
    first->m_abWeek[0][2] = 0;  // names no slot: the search goes on
    first->m_abWeek[0][3] = 3;  // a free slot: the search goes on
    first->m_awSlotIds[2] = 0xFFFF;
    BYTE values[kProgramBytes]{};
    EXPECT_EQ(FindGroupDayProgram(doc, 1, 2, values), 7);
    EXPECT_EQ(values[5], 42);
    // An own program counts as found: the search stops at the first member with key 0 and does not
    // go on to the second. The values pointer may be null when just the key is wanted.
    EXPECT_EQ(FindGroupDayProgram(doc, 1, 0, nullptr), 0);  // the first member's own program
    EXPECT_EQ(FindGroupDayProgram(doc, 1, 7, nullptr), kNoProgram);
    EXPECT_EQ(FindGroupDayProgram(doc, 2, 0, nullptr), kNoProgram);
}
