// Groups, programs and rooms as the lists edit them: new keys and names,
// renames, membership with its day programs, deletions and counts, in both
// families.
#include <gtest/gtest.h>

#include <mutex>

#include "config/g_kavrel_set_doc.h"
#include "config/kavrel_set_doc.h"
#include "doc_test_support.h"

using namespace doctest;

namespace {

// Edits groups, programs and rooms through the document's list commands, with no link open, and
// reads the result from the records, the units' fields and the hints and boxes kept by the fake
// host. Commands work on the current selection, so a test sets m_nSelRoom or m_nSelGroup first and
// queues the answers to any question before the call. A room is named by one number with the
// unit's index in the high word and the room's index in the low word.
class SetListsTest : public DocTest {
protected:
    // A unit whose rooms all run their own program from slot 1.
    template <typename Unit>
    Unit* AddUnit(auto& doc, WORD address) {
        auto* unit = new Unit;
        unit->m_wAddress = address;
        // Day values count slots from 1, so slot 1 is m_awSlotIds[0]. An id of 0 there means the
        // unit's own program, any other id a common program of the set.
        unit->m_awSlotIds[0] = 0;
        for (auto& week : WeekOf(*unit))
            for (BYTE& day : week) day = 1;
        // The key 0xFFFF puts the unit behind those already there, so unit indexes follow the
        // order of the calls, not the addresses.
        doc.AddUnit(0xFFFF, unit);
        return unit;
    }
    // The two families name their week arrays differently; these overloads let AddUnit fill
    // either.
    static auto& WeekOf(CGControlUnit& u) { return u.m_aaWeek; }
    static auto& WeekOf(CControlUnit& u) { return u.m_abWeek; }
    std::string GroupName(CUnitSetDocBase& doc, WORD key) {
        std::lock_guard lock(doc.m_csLists);
        // The name is copied out while the lock is held. "(none)" tells a missing group from one
        // with an empty name.
        const CGroupRecord* g = doc.m_groups.Find(key);
        return g ? g->m_strName : "(none)";
    }
};

}  // namespace

TEST_F(SetListsTest, NewGroupsTakeTheSmallestFreeKeyAndAreNamedAfterIt) {
    CKavrelSetDoc doc(&host);
    doc.AddGroup();
    doc.AddGroup();
    doc.AddGroup();
    doc.AddGroup();
    {
        std::lock_guard lock(doc.m_csLists);
        // Removed straight from the list, which asks no question. Keys 1, 2 and 4 remain, so the
        // next group must get 3 and not 5.
        doc.m_groups.Remove(3);
    }
    doc.AddGroup();
    EXPECT_EQ(doc.m_nSelGroup, 3);
    EXPECT_EQ(GroupName(doc, 3), "Skupina 3");
    EXPECT_EQ(doc.m_groups.GetCount(), 4u);
    EXPECT_EQ(host.Hints().back(), HINT_GROUPS);
    EXPECT_TRUE(doc.GetClientMask(0) & (1u << DOCSECT_GROUPS));
}

TEST_F(SetListsTest, RenamesChangeTheSelectedRecordButNeverToAnEmptyName) {
    CGKavrelSetDoc doc(&host);
    doc.AddGroup();
    WORD program = 0;
    doc.AddProgram(PROGTYPE_HOURS, &program, nullptr);
    struct Case {
        const char* name;
        const char* expected;
    } cases[] = {{"Kuchyně", "Kuchyně"}, {"", "Kuchyně"}};
    // The second case builds on the first: the empty name must leave "Kuchyně" in place.
    for (const Case& c : cases) {
        const size_t hints = host.Hints().size();
        doc.SetGroupName(c.name);
        doc.SetProgramName(c.name);
        EXPECT_EQ(GroupName(doc, 1), c.expected);
        EXPECT_EQ(doc.m_programs.Find(program)->m_strName, c.expected);
        // The lists hear of it also when nothing changed, so that they show
        // the old name again.
        EXPECT_EQ(host.Hints().size(), hints + 2);
    }
}

TEST_F(SetListsTest, RoomRowsFollowTheUnitsAndNameTheirGroups) {
    CKavrelSetDoc doc(&host);
    CControlUnit* first = AddUnit<CControlUnit>(doc, 7);
    first->m_wRoomCount = 2;
    CControlUnit* second = AddUnit<CControlUnit>(doc, 3);
    second->m_wRoomCount = 1;
    // A unit without rooms gives no row, so the counts 2, 1 and 0 make three rows.
    AddUnit<CControlUnit>(doc, 9)->m_wRoomCount = 0;
    doc.AddGroup();
    doc.SetGroupName("Patro");
    second->m_awGroupIds[0] = 1;
    first->m_awGroupIds[1] = 5;  // names no group
    const std::vector<SetRoomRow> rows = doc.ReadRoomRows();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].itemData, 0x00000u);
    EXPECT_EQ(rows[1].itemData, 0x00001u);
    // Unit 1, room 0: the index 1 stands in the high word. The unit with address 3 comes last
    // because it was added second.
    EXPECT_EQ(rows[2].itemData, 0x10000u);
    EXPECT_EQ(rows[2].address, 3);
    EXPECT_EQ(rows[2].groupName, "Patro");
    EXPECT_EQ(rows[1].groupKey, 5);
    EXPECT_EQ(rows[1].groupName, "");
    EXPECT_FALSE(doc.HasDeviceTypes());
}

TEST_F(SetListsTest, TheFirstMemberBringsItsCommonProgramsAndKeyZeroTakesARoomOut) {
    CGKavrelSetDoc doc(&host);
    CGControlUnit* unit = AddUnit<CGControlUnit>(doc, 1);
    WORD program = 0;
    doc.AddProgram(PROGTYPE_HOURS, &program, nullptr);
    doc.AddGroup();
    // Room 2 runs the common program on Monday, its own on the other days.
    doc.m_nSelRoom = 2;
    // Bit 0 of the day mask is Monday, which is also index 0 of m_awDayPrograms.
    ASSERT_TRUE(unit->AssignProgram(program, PROGTYPE_HOURS, 2, 0x01, doc.m_programs.Find(program)->m_abData));
    doc.AddRoomToGroup(1);
    EXPECT_EQ(unit->m_awGroupIds[2], 1);
    EXPECT_EQ(doc.CountRoomsInGroup(1), 1);
    const CGroupRecord* group = doc.m_groups.Find(1);
    EXPECT_EQ(group->m_awDayPrograms[0], program);
    // A unit's own program cannot be shared, so Tuesday stays without a group program.
    EXPECT_EQ(group->m_awDayPrograms[1], kNoProgram);
    // A group of any devices takes the type of its first member.
    EXPECT_EQ(group->m_nDeviceType, DEVTYPE_ROOM);
    const std::vector<DWORD> hints = host.Hints();
    EXPECT_EQ(std::vector<DWORD>(hints.end() - 2, hints.end()), (std::vector<DWORD>{HINT_GROUPTYPES, HINT_GROUPCOUNTS}));
    EXPECT_EQ(doc.CountProgramUse(program), 1);

    doc.AddRoomToGroup(0);
    EXPECT_EQ(unit->m_awGroupIds[2], 0);
    EXPECT_EQ(doc.CountRoomsInGroup(1), 0);
    EXPECT_TRUE(host.Boxes().empty());
}

TEST_F(SetListsTest, ASecondMemberWithoutAGroupProgramForADayEndsOutsideTheGroup) {
    CKavrelSetDoc doc(&host);
    CControlUnit* unit = AddUnit<CControlUnit>(doc, 1);
    doc.AddGroup();
    doc.m_nSelRoom = 0;
    // Room 0 runs its own program on all seven days, so the group gets no program for any day, and
    // the second room finds none to take over.
    doc.AddRoomToGroup(1);
    ASSERT_EQ(unit->m_awGroupIds[0], 1);
    doc.m_nSelRoom = 1;
    doc.AddRoomToGroup(1);
    EXPECT_EQ(unit->m_awGroupIds[1], 0);
    EXPECT_EQ(host.BoxTexts(), std::vector<UINT>{58051});  // once, not per day
}

TEST_F(SetListsTest, AGDeviceOfAnotherTypeIsRefused) {
    CGKavrelSetDoc doc(&host);
    CGControlUnit* unit = AddUnit<CGControlUnit>(doc, 1);
    unit->m_anDeviceTypes[4] = DEVTYPE_BOILER;
    doc.AddGroup();
    doc.m_nSelRoom = 0;
    // The first member fixes the group's device type, so the boiler at index 4 no longer fits.
    doc.AddRoomToGroup(1);
    doc.m_nSelRoom = 4;
    const size_t hints = host.Hints().size();
    doc.AddRoomToGroup(1);
    EXPECT_EQ(unit->m_awGroupIds[4], 0);
    // A refusal changes nothing, so the views get no hint.
    EXPECT_EQ(host.Hints().size(), hints);
    ASSERT_EQ(host.BoxTexts(), std::vector<UINT>{58175});
    EXPECT_NE(host.Boxes()[0].formatted.find("\"Skupina 1\""), std::string::npos);
}

TEST_F(SetListsTest, DeletionsAskAndClearWhatUsedTheRecord) {
    CGKavrelSetDoc doc(&host);
    CGControlUnit* unit = AddUnit<CGControlUnit>(doc, 1);
    doc.AddGroup();
    unit->m_awGroupIds[3] = 1;
    WORD program = 0;
    doc.AddProgram(PROGTYPE_HOURS, &program, nullptr);
    // Index 6 is slot 7, which the week entry below runs on one day; that makes the single use
    // counted for the program.
    unit->m_awSlotIds[6] = program;
    unit->m_aaWeek[0][2] = 7;

    // One answer for the group and one for the program, used in the order of the calls.
    host.QueueAnswer(IDNO);
    host.QueueAnswer(IDNO);
    doc.DeleteGroup(1);
    doc.DeleteProgram(program);
    EXPECT_EQ(doc.m_groups.GetCount(), 1u);
    EXPECT_EQ(doc.CountProgramUse(program), 1);

    host.QueueAnswer(IDYES);
    host.QueueAnswer(IDYES);
    doc.DeleteGroup(1);
    doc.DeleteProgram(program);
    EXPECT_EQ(doc.m_groups.GetCount(), 0u);
    EXPECT_EQ(unit->m_awGroupIds[3], 0);
    EXPECT_EQ(doc.m_programs.Find(program), nullptr);
    // The slot keeps the values as the unit's own program.
    EXPECT_EQ(unit->m_awSlotIds[6], 0);
    // Each deletion asks again, also after an earlier No: two questions in each round.
    EXPECT_EQ(host.BoxTexts(), (std::vector<UINT>{58061, 58062, 58061, 58062}));
    EXPECT_EQ(host.Boxes()[0].caption, 58063u);
}

TEST_F(SetListsTest, ARoomRenameNeedsANameButAlwaysTellsTheViews) {
    CGKavrelSetDoc doc(&host);
    CGControlUnit* unit = AddUnit<CGControlUnit>(doc, 1);
    AddUnit<CGControlUnit>(doc, 2);
    doc.m_nSelRoom = static_cast<int>(RoomItemData(0, 5));
    doc.SetRoomName("Obývák");
    doc.SetRoomName("");
    EXPECT_EQ(unit->m_astrDeviceNames[5], "Obývák");
    // Both calls send the hint, though the empty name left "Obývák" unchanged.
    EXPECT_EQ(host.Hints(), (std::vector<DWORD>{HINT_ROOMS, HINT_ROOMS}));
}

TEST_F(SetListsTest, TheGroupDrawingSelectionIsEveryRoomWithoutASelectedGroup) {
    CKavrelSetDoc doc(&host);
    // A selected group gives its negated key; 0 and -1 both mean that no group is selected and
    // give 0.
    const std::pair<int, int> cases[] = {{3, -3}, {1, -1}, {0, 0}, {-1, 0}};
    for (auto [group, selection] : cases) {
        doc.m_nSelGroup = group;
        EXPECT_EQ(doc.GroupDrawSelection(), selection) << group;
    }
}

TEST_F(SetListsTest, WeekProgramNamesOfARoomAndOfAGroupsFirstMember) {
    CGKavrelSetDoc doc(&host);
    WORD key = 0;
    doc.AddProgram(PROGTYPE_HOURS, &key, nullptr);
    {
        std::lock_guard lock(doc.m_csLists);
        doc.m_programs.Find(key)->m_strName = "Denní";
    }
    CGControlUnit* unit = AddUnit<CGControlUnit>(doc, 1);
    unit->m_wDeviceCount = 2;
    unit->m_awSlotIds[1] = key;   // slot 2: the common program
    unit->m_awSlotIds[2] = 0;     // slot 3: own
    unit->m_awSlotIds[3] = 999;   // slot 4: a program the set no longer has
    unit->m_awSlotIds[32] = 0;    // slot 33: a boiler's own
    // Slots counted from 1: 3 looks at m_awSlotIds[2], finds 0 and so shows an own program; 2
    // finds the common key; 4 finds 999, which no program has; 0 is a day without a program and
    // gives an empty name.
    const BYTE week[7] = {3, 2, 33, 4, 0, 2, 2};
    for (int d = 0; d < 7; ++d) unit->m_aaWeek[1][d] = week[d];
    unit->m_awGroupIds[1] = 5;

    std::array<std::string, 7> names;
    // The call fills seven strings, one for each day, so the array must have room for them all.
    ASSERT_TRUE(doc.GetRoomWeekProgramNames(static_cast<int>(RoomItemData(0, 1)), names.data()));
    EXPECT_EQ(names, (std::array<std::string, 7>{"Vlastní (pro místnost): 3", "Denní", "Vlastní (pro boiler): 33",
                                                 "???: 999", "", "Denní", "Denní"}));
    // A group shows what its first member runs; own programs are unknown.
    ASSERT_TRUE(doc.GetGroupWeekProgramNames(5, names.data()));
    EXPECT_EQ(names, (std::array<std::string, 7>{"???", "Denní", "???", "???", "", "Denní", "Denní"}));
    EXPECT_FALSE(doc.GetGroupWeekProgramNames(6, names.data()));
    // A group without members fails and also clears the names left from the call before.
    EXPECT_EQ(names, (std::array<std::string, 7>{}));
    EXPECT_FALSE(doc.GetRoomWeekProgramNames(static_cast<int>(RoomItemData(1, 0)), names.data()));

    CKavrelSetDoc older(&host);
    AddUnit<CControlUnit>(older, 1)->m_wRoomCount = 1;
    ASSERT_TRUE(older.GetRoomWeekProgramNames(0, names.data()));
    // This family's text does not say whether the slot is a room's or a boiler's; slot 1 comes
    // from AddUnit.
    EXPECT_EQ(names[0], "Vlastní: 1");
}
