// Defining a common program and browsing a unit's program slots.
#include "config/program_commands.h"
#include "config/set_names.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <future>
#include <thread>

#include "archive/archive_records.h"
#include "config/g_kavrel_set_doc.h"
#include "config/kavrel_set_doc.h"
#include "doc_test_support.h"

using namespace doctest;

namespace {

// The blocks of the unit marked for writing, by their data; the marks are
// taken off as the link would.
std::vector<const void*> TakeWrittenBlocks(CGControlUnit& unit) {
    std::vector<const void*> out;
    WORD address = 0, length = 0;
    BYTE kind = 0;
    void* data = nullptr;
    // The limit of 200 ends the loop even if a request were not cleared.
    for (int i = 0; i < 200 && unit.GetNextWriteBlock(&address, &kind, &data, &length); ++i) {
        out.push_back(data);
        // Without this the same block would be found again on the next turn.
        unit.ClearWriteRequest(address);
    }
    return out;
}

bool Contains(const std::vector<const void*>& blocks, const void* p) {
    // Compares addresses, not contents, so p must point to the start of a block's data.
    return std::find(blocks.begin(), blocks.end(), p) != blocks.end();
}

class ProgramCommandsTest : public DocTest {
protected:
    ProgramCommandsTest() {
        doc.m_strName = "Dum";
        doc.m_bLogEvents = TRUE;
        for (WORD a : {5, 9}) {
            auto* u = new CGControlUnit;
            u->m_wAddress = a;
            u->m_strName = "Jednotka " + std::to_string(a);
            // 0xFFFF marks a slot as free. The tests then set the few slots they need.
            std::fill(std::begin(u->m_awSlotIds), std::end(u->m_awSlotIds), WORD{0xFFFF});
            // Position 0xFFFF adds the unit at the end, so address 5 is unit index 0 and address 9
            // is index 1, in step with the units vector.
            doc.AddUnit(0xFFFF, u);
            units.push_back(u);
        }
        doc.AddProgram(PROGTYPE_HOURS, &key, nullptr);
        // Takes off the marks left by the setup, so that later calls show just what the tested
        // command wrote.
        for (CGControlUnit* u : units) TakeWrittenBlocks(*u);
        sink.Clear();
    }
    CGKavrelSetDoc doc{&host};
    std::vector<CGControlUnit*> units;
    WORD key = 0;
};

}  // namespace

TEST_F(ProgramCommandsTest, DefineCopiesChangedValuesIntoEverySlotOfTheProgram) {
    // Two slots of the first unit and one of the second name the program, to show that a change
    // reaches repeated slots as well as other units.
    units[0]->m_awSlotIds[2] = key;
    units[0]->m_awSlotIds[6] = key;
    units[1]->m_awSlotIds[1] = key;
    doc.m_nSelProgram = key;
    doc.m_nListMode = 1;
    int runs = 0;
    // Plays the dialog: it changes one value, counts its calls and returns true, as OK would.
    auto warmer = [&](const std::string& name, int type, BYTE* data) {
        ++runs;
        EXPECT_EQ(name, "Program 1");
        EXPECT_EQ(type, PROGTYPE_HOURS);
        data[7] = 24;
        return true;
    };
    // In list mode 1 the command is unavailable, even with a program selected, and the dialog must
    // not run.
    EXPECT_FALSE(CanDefineProgram(doc));
    EXPECT_FALSE(DefineSelectedProgram(doc, warmer));
    EXPECT_EQ(runs, 0);

    doc.m_nListMode = 2;
    ASSERT_TRUE(CanDefineProgram(doc));
    EXPECT_TRUE(DefineSelectedProgram(doc, warmer));
    EXPECT_EQ(doc.m_programs.Find(key)->m_abData[7], 24);
    // Taking the blocks clears their marks, so it is done once per unit and the result is kept for
    // the loop, which looks at the first unit twice.
    const std::vector<const void*> written[] = {TakeWrittenBlocks(*units[0]), TakeWrittenBlocks(*units[1])};
    for (auto [u, s] : {std::pair{0, 2}, {0, 6}, {1, 1}}) {
        EXPECT_EQ(units[u]->m_aaPrograms[s][7], 24);
        EXPECT_TRUE(Contains(written[u], units[u]->m_aaPrograms[s])) << u << " " << s;
    }
    const auto events = sink.Events();
    ASSERT_EQ(events.size(), 3u);
    // Each pair is the unit's address and the slot counted from 1, so slot index 2 of unit 5 is
    // logged as 3.
    const std::pair<WORD, WORD> expected[] = {{5, 3}, {5, 7}, {9, 2}};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(events[i].name, "Dum");
        EXPECT_EQ(events[i].code, EVENT_PROGRAM_CHANGE);
        EXPECT_EQ(events[i].source, expected[i].first);
        EXPECT_EQ(events[i].param, expected[i].second);
    }
    EXPECT_EQ(host.Hints().back(), HINT_PROGRAMDATA);

    // Unchanged values, or a cancelled dialog, store and log nothing.
    sink.Clear();
    // The program already holds 24 at this place, so setting it again changes nothing and the
    // result is false.
    EXPECT_FALSE(DefineSelectedProgram(doc, warmer));
    EXPECT_FALSE(DefineSelectedProgram(doc, [](const std::string&, int, BYTE* data) {
        data[0] = 30;
        return false;
    }));
    EXPECT_TRUE(sink.Events().empty());
    // The cancelled dialog wrote 30 into its data, but the stored program did not take it over.
    EXPECT_NE(doc.m_programs.Find(key)->m_abData[0], 30);
}

TEST_F(ProgramCommandsTest, BrowserLabelsTellOwnFreeAndCommonSlots) {
    // An id of 0 is an own program in use, 0xFFFF a free slot and any other value the key of a
    // common program, even where no such program exists.
    units[0]->m_awSlotIds[0] = 0;
    units[0]->m_awSlotIds[2] = key;
    units[0]->m_awSlotIds[3] = 77;  // names no program
    units[0]->m_awSlotIds[30] = 0;
    doc.m_nSelRoom = 0;
    UnitProgramSlots slots;
    ASSERT_TRUE(LoadUnitProgramSlots(doc, &slots));
    EXPECT_EQ(slots.unitName, "Jednotka 5");
    ASSERT_EQ(slots.slotCount, 40u);
    EXPECT_EQ(slots.labels[0], "Vlastní (pro místnost)");
    EXPECT_EQ(slots.labels[1], "Vlastní (pro místnost) - nepoužitý");
    EXPECT_EQ(slots.labels[2], "Společný - Program 1");
    EXPECT_EQ(slots.labels[3], "Společný - ");
    EXPECT_EQ(slots.labels[30], "Vlastní (pro boiler)");
    EXPECT_EQ(slots.labels[39], "Vlastní (pro spínač) - nepoužitý");
    // Own and free slots can be edited. Slot index 2 shows a common program and is locked here.
    EXPECT_EQ((std::vector<int>{slots.editable[0], slots.editable[1], slots.editable[2]}), (std::vector<int>{1, 1, 0}));
    // The type follows from the slot's position. Indices 19 and 20 lie on either side of a border,
    // while 30 is a boiler slot and 35 a switch slot.
    EXPECT_EQ((std::vector<int>{slots.types[19], slots.types[20], slots.types[30], slots.types[35]}),
              (std::vector<int>{0, 1, 2, 3}));
    // The name shows the number counted from 1, so index 35 appears as 36.
    EXPECT_EQ(FormatSlotName(35, true), "Vlastní (pro spínač): 36");

    CKavrelSetDoc older(&host);
    auto* unit = new CControlUnit;
    std::fill(std::begin(unit->m_awSlotIds), std::end(unit->m_awSlotIds), WORD{0xFFFF});
    unit->m_awSlotIds[0] = 0;
    older.AddUnit(0, unit);
    older.m_nSelRoom = 3;  // room 3 of the first unit
    ASSERT_TRUE(LoadUnitProgramSlots(older, &slots));
    // The same structure is filled again, now with the 30 slots of the older family, whose labels
    // name no device type.
    ASSERT_EQ(slots.slotCount, 30u);
    EXPECT_EQ(slots.labels[0], "Vlastní");
    EXPECT_EQ(slots.labels[1], "Vlastní - nepoužitý");
}

TEST_F(ProgramCommandsTest, BrowserDoesNotOpenWithoutTheUnitLock) {
    // The high word holds the unit index and the low word the room, so this is room 0 of the
    // second unit.
    doc.m_nSelRoom = 1 << 16;
    std::promise<void> locked, release;
    // The lock is held by another thread, so the browser has to wait for it. The two promises fix
    // the order: the browser is tried only once the lock is taken, and the lock is freed only
    // after that try.
    std::thread holder([&] {
        units[1]->Lock();
        locked.set_value();
        release.get_future().wait();
        units[1]->Unlock();
    });
    locked.get_future().wait();
    int opened = 0;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(BrowseUnitPrograms(doc, [&](UnitProgramSlots&, const MakeCommonProgram&) { return ++opened, true; }));
    // The command waits about two seconds for the lock before it gives up. The bound of 1900 ms
    // leaves room for timer differences.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1900));
    // Must come before the join, because the holder waits for this signal and the join would
    // otherwise not return.
    release.set_value();
    holder.join();
    EXPECT_EQ(opened, 0);
    // With the lock free the browser opens; cancelled, it stores nothing.
    EXPECT_FALSE(BrowseUnitPrograms(doc, [&](UnitProgramSlots&, const MakeCommonProgram&) { return ++opened, false; }));
    EXPECT_EQ(opened, 1);
}

TEST_F(ProgramCommandsTest, BrowserStoresEditedSlotsAndLinksNewCommonPrograms) {
    CGControlUnit& unit = *units[0];
    unit.m_awSlotIds[0] = 0;
    unit.m_awSlotIds[1] = 0;
    unit.m_awSlotIds[2] = key;
    std::memset(unit.m_aaPrograms[1], 18, kProgramBytes);
    // The slots are in use, so that the release of unused slots keeps them.
    for (int d = 0; d < 3; ++d) std::fill(std::begin(unit.m_aaWeek[d]), std::end(unit.m_aaWeek[d]), BYTE(d + 1));
    doc.m_nSelRoom = 0;
    WORD made = 0;
    ASSERT_TRUE(BrowseUnitPrograms(doc, [&](UnitProgramSlots& slots, const MakeCommonProgram& makeCommon) {
        slots.values[0][4] = 25;                  // an own program edited in place
        slots.values[1][0] = 22;                  // typed, then made a common program
        // Makes a common program from the values typed into slot index 1. The slot then carries
        // the new id, takes the program's name as its label and can no longer be edited.
        EXPECT_TRUE(makeCommon(1));
        made = slots.newIds[1];
        EXPECT_EQ(slots.labels[1], "Program " + std::to_string(made));
        EXPECT_EQ(slots.editable[1], 0);
        return true;
    }));
    ASSERT_NE(made, 0);
    EXPECT_EQ(unit.m_aaPrograms[0][4], 25);
    EXPECT_EQ(unit.m_awSlotIds[1], made);
    // The slot takes the values of the program it now names.
    EXPECT_EQ(unit.m_aaPrograms[1][0], 22);
    EXPECT_EQ(std::memcmp(unit.m_aaPrograms[1], doc.m_programs.Find(made)->m_abData, kProgramBytes), 0);
    const auto written = TakeWrittenBlocks(unit);
    EXPECT_TRUE(Contains(written, unit.m_aaPrograms[0]));
    EXPECT_TRUE(Contains(written, unit.m_aaPrograms[1]));
    // Slot index 2 was not changed, so it is not written to the unit.
    EXPECT_FALSE(Contains(written, unit.m_aaPrograms[2]));
    const auto events = sink.Events();
    ASSERT_EQ(events.size(), 2u);
    // One event is logged per stored slot, numbered from 1: the edited slot index 0 and the newly
    // linked index 1.
    EXPECT_EQ(events[0].param, 1);
    EXPECT_EQ(events[1].param, 2);
    EXPECT_EQ(host.Hints().back(), HINT_PROGRAMDATA);

    // OK without a change stores and logs nothing.
    sink.Clear();
    EXPECT_FALSE(BrowseUnitPrograms(doc, [](UnitProgramSlots&, const MakeCommonProgram&) { return true; }));
    EXPECT_TRUE(sink.Events().empty());
}

TEST_F(ProgramCommandsTest, BrowserDoesNotOpenOnAUnitThatCannotRunItsBoilers) {
    units[0]->m_anDeviceTypes[2] = DEVTYPE_BOILER;
    units[0]->m_nFeatureBits = FEATURE_PC;
    doc.m_nSelRoom = 0;
    int opened = 0;
    // Returns false as a cancelled browser would, so opened alone tells whether it was shown.
    const UnitProgramBrowser browser = [&](UnitProgramSlots&, const MakeCommonProgram&) { return ++opened, false; };
    EXPECT_FALSE(BrowseUnitPrograms(doc, browser));
    EXPECT_EQ(opened, 0);
    const auto posts = unitHost.Posts();
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].message, WM_FRAME_WARNING);
    // The warning carries the text number less 1000, here 57195.
    EXPECT_EQ(posts[0].lParam, 58195 - 1000);

    // The device types stay the same. Adding the boiler feature is enough to let the browser open.
    units[0]->m_nFeatureBits = FEATURE_PC | FEATURE_BOILER;
    BrowseUnitPrograms(doc, browser);
    EXPECT_EQ(opened, 1);
    // No room selected: nothing opens.
    doc.m_nSelRoom = -1;
    EXPECT_FALSE(CanBrowseUnitPrograms(doc));
    BrowseUnitPrograms(doc, browser);
    EXPECT_EQ(opened, 1);
}
