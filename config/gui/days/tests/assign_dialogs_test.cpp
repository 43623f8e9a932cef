// The days and week dialogs run by their commands as a set window runs
// them.
#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/wx.h>

#include "archive/archive_records.h"
#include "config/g_kavrel_set_doc.h"
#include "config/gui/days/assign_commands_gui.h"
#include "config/gui/days/assign_dialogs.h"
#include "config/kavrel_set_doc.h"
#include "config/tests/doc_test_support.h"
#include "testsupport/dialog_owner_test.h"
#include "testsupport/modal_script.h"

using namespace doctest;

namespace {

// Sends archive events to a recording sink during each test. The sink is a member of the fixture,
// so TearDown unregisters it before it is destroyed.
class AssignDialogs : public DialogOwnerTest {
protected:
    void SetUp() override {
        DialogOwnerTest::SetUp();
        SetArchiveSink(&sink);
    }
    void TearDown() override {
        SetArchiveSink(nullptr);
        DialogOwnerTest::TearDown();
    }
    static wxCheckBox* Box(wxDialog& d, int day) {
        return dynamic_cast<wxCheckBox*>(d.FindWindow(CAssignDaysDlg::IDC_MONDAY + day));
    }
    FakeHost host;
    RecordingSink sink;
};

}  // namespace

TEST_F(AssignDialogs, DialogsCarryTheirTexts) {
    CAssignDaysDlg days(owner);
    ExpectDialogTexts(days, 156000, {{1100, 156001, 0}, {1106, 156007, 0}});
    WeekAssignment week;
    // The constructor only loads the layout, and the lists are filled later by Prepare, so an
    // empty week is enough to check the texts.
    CWeekAssignDlg weekDlg(owner, week);
    ExpectDialogTexts(weekDlg, 140000, {{1001, 0, 10067}, {1030, 0, 10065}, {1036, 0, 10065}});
}

// Runs the command twice on one room: the first pass ticks a free day and confirms, the second
// ticks another and closes the dialog.
TEST_F(AssignDialogs, TheDaysDialogOffersOnlyTheDaysThatDoNotRunTheProgramYet) {
    CKavrelSetDoc doc(&host);
    doc.OnNewDocument();
    doc.StopWorker();
    WORD key = 0;
    doc.AddProgram(PROGTYPE_HOURS, &key, nullptr);
    auto* unit = new CControlUnit;
    unit->m_wRoomCount = 2;
    doc.AddUnit(0xFFFF, unit);
    // The mask 0x03 is Monday and Tuesday, the two days the dialog must show ticked and locked.
    ASSERT_TRUE(unit->AssignProgram(key, 1, 0x03, doc.m_programs.Find(key)->m_abData));
    doc.m_nSelRoom = 1;
    // The command works on the selected program, and the dialog text checked below names it by
    // this number.
    ASSERT_EQ(doc.m_nSelProgram, 2);
    ASSERT_TRUE(CanRunDayAssignment(doc, ID_ROOM_ASSIGN_DAYS));

    ModalScript script({[](wxDialog& d) {
        EXPECT_EQ(LabelOf(d, CAssignDaysDlg::IDC_TEXT), "Přiřaď program \"Program 2\" ke dnům:");
        for (int day = 0; day < 7; ++day) {
            EXPECT_EQ(Box(d, day)->GetValue(), day < 2) << day;
            EXPECT_EQ(Box(d, day)->IsEnabled(), day >= 2) << day;
        }
        // Day 4 is Friday, one of the five days still free.
        ClickCheckBox(d, CAssignDaysDlg::IDC_MONDAY + 4);
        ClickButton(d, wxID_OK);
    }});
    EXPECT_TRUE(RunDayAssignment(owner, doc, ID_ROOM_ASSIGN_DAYS));
    EXPECT_EQ(script.StepsRun(), 1u);
    // A week cell holds a slot number counted from 1, so it must be at least 1 before slot - 1 can
    // index the slot table.
    const BYTE slot = unit->m_abWeek[1][4];
    ASSERT_GE(slot, 1);
    EXPECT_EQ(unit->m_awSlotIds[slot - 1], key);
    // Room 0 was given no program by the test, so its Wednesday is the reference for a day left
    // alone in room 1.
    EXPECT_EQ(unit->m_abWeek[1][2], unit->m_abWeek[0][2]);  // Wednesday as before
    EXPECT_TRUE(host.Boxes().empty());

    // Closing the dialog assigns nothing.
    ModalScript close({[](wxDialog& d) {
        // Sunday is ticked first, so the check at the end shows that closing drops a tick already
        // made.
        ClickCheckBox(d, CAssignDaysDlg::IDC_MONDAY + 6);
        d.Close();
    }});
    EXPECT_FALSE(RunDayAssignment(owner, doc, ID_ROOM_ASSIGN_DAYS));
    EXPECT_EQ(close.StepsRun(), 1u);
    EXPECT_NE(unit->m_abWeek[1][6], slot);
}

// Covers the whole path of a group: the type question, the week dialog, the keys stored in the
// group and the events for its members.
TEST_F(AssignDialogs, TheWeekDialogOfAGroupAsksForTheTypeAndAssignsEveryMemberPerDay) {
    CGKavrelSetDoc doc(&host);
    WORD hours = 0, periods = 0, boiler = 0;
    doc.AddProgram(PROGTYPE_HOURS, &hours, nullptr);
    doc.AddProgram(PROGTYPE_BOILER, &boiler, nullptr);
    doc.AddProgram(PROGTYPE_PERIODS, &periods, nullptr);
    for (WORD address : {1, 2}) {
        auto* unit = new CGControlUnit;
        unit->m_wAddress = address;
        unit->m_wDeviceCount = 3;
        unit->m_nFeatureBits = 0xFF;
        unit->m_awSlotIds[0] = 0;
        // The address doubles as the device index: device 1 of unit 1 and device 2 of unit 2 join
        // the group. The different positions let the event parameters below tell the members
        // apart.
        unit->m_awGroupIds[address] = 1;
        doc.AddUnit(0xFFFF, unit);
    }
    doc.AddGroup();
    doc.m_bLogEvents = TRUE;
    doc.m_nListMode = 1;
    doc.m_nSelGroup = 1;
    ASSERT_TRUE(CanRunWeekAssignment(doc));
    // The dialog reports -1 for no preview, so -2 would mean that the second step never got as far
    // as reading it.
    int previewType = -2;
    // The steps follow the order in which the dialogs open: first the device type, then the week.
    ModalScript script({[](wxDialog& d) {
                            // The device-type question of a group of any devices.
                            ChooseRadio(d, 1114);
                            ClickButton(d, wxID_OK);
                        },
                        [&](wxDialog& d) {
                            EXPECT_EQ(LabelOf(d, CWeekAssignDlg::IDC_NAME), "Skupina 1");
                            auto* monday = dynamic_cast<wxChoice*>(d.FindWindow(CWeekAssignDlg::IDC_MONDAY));
                            ASSERT_NE(monday, nullptr);
                            // The room programs only; a day without a key shows the first.
                            ASSERT_EQ(monday->GetCount(), 2u);
                            EXPECT_EQ(monday->GetSelection(), 0);
                            // Entry 1 is the periods program: it was added third, but the boiler
                            // program before it is not offered for rooms.
                            ChooseEntry(d, CWeekAssignDlg::IDC_MONDAY + 2, 1);
                            // Read before OK ends the dialog, to see the preview follow the choice
                            // just made.
                            previewType = static_cast<CWeekAssignDlg&>(d).GetPreviewType();
                            ClickButton(d, wxID_OK);
                        }});
    EXPECT_TRUE(RunWeekAssignment(owner, doc));
    EXPECT_EQ(script.StepsRun(), 2u);
    EXPECT_EQ(previewType, PROGTYPE_PERIODS);
    // The answer to the type question is stored in the group itself.
    EXPECT_EQ(doc.m_groups.Find(1)->m_nDeviceType, DEVTYPE_ROOM);
    // Only Wednesday was changed by hand; the other six days take the hours program their boxes
    // showed at opening.
    for (int day = 0; day < 7; ++day)
        EXPECT_EQ(doc.m_groups.Find(1)->m_awDayPrograms[day], day == 2 ? periods : hours) << day;
    // Two members, seven days: one event each, the device counted from 1.
    const std::vector<RecordingSink::Event> events = sink.Events();
    ASSERT_EQ(events.size(), 14u);
    EXPECT_EQ(events[0].code, EVENT_ASSIGNMENT_CHANGE);
    EXPECT_EQ(events[0].source, 1);
    // Device index 1 is logged as 2, and index 2 of the other unit as 3. The first two events come
    // from different units, so both members are handled for a day before the next day begins.
    EXPECT_EQ(events[0].param, 2);
    EXPECT_EQ(events[1].source, 2);
    EXPECT_EQ(events[1].param, 3);
}
