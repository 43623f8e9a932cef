// The level dialogs driven as a user does, through the commands that run
// them for a document: what they show and what their OK leaves in the unit.
#include <gtest/gtest.h>
#include <wx/checklst.h>
#include <wx/choice.h>
#include <wx/datectrl.h>
#include <wx/dateevt.h>
#include <wx/spinbutt.h>
#include <wx/wx.h>

#include <cstring>

#include "archive/archive_records.h"
#include "config/g_kavrel_set_doc.h"
#include "config/g_overlay_levels.h"
#include "config/gui/levels/level_commands.h"
#include "config/kavrel_set_doc.h"
#include "config/tests/doc_test_support.h"
#include "foundation/window_messages.h"
#include "testsupport/modal_script.h"
#include "units/draw_geometry.h"

using namespace doctest;

namespace {

// Gives the text of an edit or the selected entry of a choice. Another kind of control, or a
// missing one, is recorded as a failure and gives an empty string, so the test goes on.
std::string Value(wxWindow& dialog, int id) {
    wxWindow* w = dialog.FindWindow(id);
    if (auto* t = dynamic_cast<wxTextCtrl*>(w)) return t->GetValue().ToStdString(wxConvUTF8);
    if (auto* c = dynamic_cast<wxChoice*>(w)) return c->GetStringSelection().ToStdString(wxConvUTF8);
    ADD_FAILURE() << "no value control " << id;
    return {};
}

// The cast is not checked, so the id must belong to a check box of the dialog.
bool Checked(wxWindow& dialog, int id) { return dynamic_cast<wxCheckBox*>(dialog.FindWindow(id))->GetValue(); }

// Setting a date picker from code sends no change event, so one is made and processed by hand, as
// if the user had picked the date.
void PickDate(wxWindow& dialog, int id, int day, int month, int year) {
    auto* picker = dynamic_cast<wxDatePickerCtrl*>(dialog.FindWindow(id));
    // A failed assertion leaves only this helper; the calling test carries on.
    ASSERT_NE(picker, nullptr) << id;
    const wxDateTime date(static_cast<wxDateTime::wxDateTime_t>(day), wxDateTime::Month(month - 1), year);
    picker->SetValue(date);
    wxDateEvent changed(picker, date, wxEVT_DATE_CHANGED);
    picker->GetEventHandler()->ProcessEvent(changed);
}

// A click on a row of a check list: on its box it ticks, else it selects.
void ClickRow(wxWindow& dialog, int id, int row, bool onBox) {
    auto* list = dynamic_cast<wxCheckListBox*>(dialog.FindWindow(id));
    ASSERT_NE(list, nullptr) << id;
    // Neither Check nor SetSelection sends an event. The state is changed first, so that the
    // handler of the event sent below already finds the new tick or selection.
    if (onBox) list->Check(static_cast<unsigned>(row), !list->IsChecked(static_cast<unsigned>(row)));
    else list->SetSelection(row);
    wxCommandEvent e(onBox ? wxEVT_CHECKLISTBOX : wxEVT_LISTBOX, id);
    e.SetEventObject(list);
    e.SetInt(row);
    list->GetEventHandler()->ProcessEvent(e);
}

// Moves the button and sends the event that a click on it would cause. The position may be one
// beyond the levels: one step down from 1 sends 0, which the dialog shows as 4.
void Spin(wxWindow& dialog, int steps) {
    auto* spin = dynamic_cast<wxSpinButton*>(dialog.FindWindow(1032));
    ASSERT_NE(spin, nullptr);
    const int position = spin->GetValue() + steps;
    spin->SetValue(position);
    wxSpinEvent e(wxEVT_SPIN, 1032);
    e.SetEventObject(spin);
    e.SetPosition(position);
    spin->GetEventHandler()->ProcessEvent(e);
}

std::vector<std::string> Entries(wxWindow& dialog, int id) {
    std::vector<std::string> out;
    auto* c = dynamic_cast<wxChoice*>(dialog.FindWindow(id));
    for (unsigned i = 0; i < c->GetCount(); ++i) out.push_back(c->GetString(i).ToStdString(wxConvUTF8));
    return out;
}

using Logged = std::pair<WORD, WORD>;

// Gives each test two fresh documents with one unit each. The G-family unit has a room, a boiler
// and a switch as devices; the older unit has three rooms, of which the first two are given names.
// The tests drive a dialog through its command and then look into the units by the raw pointers
// kept here.
class LevelDialogs : public DocTest {
protected:
    LevelDialogs() {
        owner = new wxFrame(nullptr, wxID_ANY, "owner");
        owner->Show();
        // Both documents log events, since several tests compare the log after an OK.
        for (CUnitSetDocBase* doc : {static_cast<CUnitSetDocBase*>(&g), static_cast<CUnitSetDocBase*>(&older)}) {
            doc->m_strName = "Dum";
            doc->m_bLogEvents = TRUE;
        }
        gUnit = new CGControlUnit;
        gUnit->m_wAddress = 5;
        gUnit->m_strName = "Přízemí";
        gUnit->m_wDeviceCount = 3;
        const char* names[] = {"Kuchyň", "Kotel", "Čerpadlo"};
        const BYTE types[] = {DEVTYPE_ROOM, DEVTYPE_BOILER, DEVTYPE_SWITCH};
        for (int d = 0; d < 3; ++d) {
            gUnit->m_astrDeviceNames[d] = names[d];
            gUnit->m_anDeviceTypes[d] = types[d];
        }
        g.AddUnit(0, gUnit);
        // The keys matter: the boiler test later expects key 2, the boiler program, behind the
        // slot it stored.
        AddProgram(g, 1, "Den", PROGTYPE_HOURS);
        AddProgram(g, 2, "Ohřev", PROGTYPE_BOILER);

        oldUnit = new CControlUnit;
        oldUnit->m_wAddress = 2;
        oldUnit->m_wRoomCount = 3;
        oldUnit->m_astrRoomNames[0] = "Obývák";
        oldUnit->m_astrRoomNames[1] = "Ložnice";
        older.AddUnit(0, oldUnit);
        AddProgram(older, 1, "Den", PROGTYPE_HOURS);
    }
    // A wxWidgets top-level window is ended with Destroy, which puts off the deletion until its
    // pending events are handled, and not with delete.
    ~LevelDialogs() override { owner->Destroy(); }
    static void AddProgram(CUnitSetDocBase& doc, WORD key, const char* name, int type) {
        // Insert must come first, as Current is then taken to be the new program.
        doc.m_programs.Insert(key);
        CProgram* p = doc.m_programs.Current();
        p->m_strName = name;
        p->SetType(type, nullptr);
    }
    // Returns the logged events and empties the log, so a second call sees only what was logged in
    // between.
    std::vector<Logged> Events() {
        const std::vector<Logged> out = sink.CodesAndParams();
        sink.Clear();
        return out;
    }

    wxFrame* owner = nullptr;
    CGKavrelSetDoc g{&host};
    CKavrelSetDoc older{&host};
    CGControlUnit* gUnit = nullptr;
    CControlUnit* oldUnit = nullptr;
};

}  // namespace

// Types 25:70 and picks 5 May 1990 in three dialogs. The clock ends as 23:59 in each, but the date
// becomes 1 January 1996 in the G-family unit and stays as picked in the older one.
TEST_F(LevelDialogs, TimesAreClampedOnOkAndOnlyTheGFamilyClampsTheYear) {
    struct Case {
        const char* dialog;
        std::function<bool()> run;
        std::function<LevelTime()> stored;
    };
    const Case cases[] = {
        {"30729", [&] { return RunOverlayLevels(owner, g, 0, 0); },
         [&] { return FromGLevelTime(gUnit->m_aOverlayStart[0]); }},
        {"159", [&] { return RunGlobalOverlayLevels(owner, g); },
         [&] { return FromGLevelTime(gUnit->m_aOverlayStart[0]); }},
        {"141", [&] { return RunOverlayLevels(owner, older, 0, 0); },
         [&] {
             // The older unit's time has its own field names, so it is copied into a LevelTime to
             // be compared with the same expected type.
             const auto& t = oldUnit->m_aOverlayStart[0];
             return LevelTime{t.bHour, t.bMinute, t.bDay, t.bMonth, t.wYear};
         }},
    };
    // In the order of the cases above, as both arrays are indexed by i.
    const LevelTime expected[] = {{23, 59, 1, 1, 1996}, {23, 59, 1, 1, 1996}, {23, 59, 5, 5, 1990}};
    for (int i = 0; i < 3; ++i) {
        const Case& c = cases[i];
        // The first two cases use the same G-family unit, so the level switched on by the first is
        // cleared before the second.
        gUnit->m_nOverlayFlags = 0;
        ModalScript script({[&](wxDialog& d) {
            EXPECT_EQ(d.GetTitle().ToStdString(wxConvUTF8), std::string(i == 1 ? "Globální překryvné programy"
                                                                               : "Překryvné programy"));
            // Dialog 159 is left out because its switch is control 1140 and the script relies on
            // its initial state.
            if (i != 1) ClickCheckBox(d, 1051);
            TypeText(d, 1033, "25");
            TypeText(d, 1034, "70");
            PickDate(d, 1166, 5, 5, 1990);
            ClickButton(d, wxID_OK);
        }});
        ASSERT_TRUE(c.run()) << c.dialog;
        EXPECT_EQ(c.stored(), expected[i]) << c.dialog;
    }
}

TEST_F(LevelDialogs, TheLevelNumberWrapsWhenTypedOrSpun) {
    // Bit 3 stands for level 4, so only that level is switched on. The check box thereby proves
    // that the level's data was loaded along with its number.
    gUnit->m_nOverlayFlags = 0x08;
    ModalScript script({[&](wxDialog& d) {
        EXPECT_EQ(LabelOf(d, 1045), "nejnižší");
        EXPECT_FALSE(Checked(d, 1051));
        TypeText(d, 1031, "0");
        EXPECT_EQ(Value(d, 1031), "4");
        EXPECT_EQ(LabelOf(d, 1045), "nejvyšší");
        EXPECT_TRUE(Checked(d, 1051));
        TypeText(d, 1031, "5");
        EXPECT_EQ(Value(d, 1031), "1");
        EXPECT_FALSE(Checked(d, 1051));
        // Goes from 1 to position 0, shown as 4. The next step goes to 5, shown as 1, and the last
        // one to 2.
        Spin(d, -1);
        EXPECT_EQ(Value(d, 1031), "4");
        Spin(d, +1);
        EXPECT_EQ(Value(d, 1031), "1");
        Spin(d, +1);
        EXPECT_EQ(LabelOf(d, 1045), "nízká");
        ClickButton(d, wxID_CANCEL);
    }});
    EXPECT_FALSE(RunOverlayLevels(owner, g, 0, 0));
    // A Cancel and a dialog that never opened both return false. The step count shows that the
    // script, with its checks, did run.
    EXPECT_EQ(script.StepsRun(), 1u);
}

// Changes level 2, looks at level 3 and returns. Level 3 must appear untouched and level 2 must
// still have its tick, switch and end hour, all before OK writes anything to the unit.
TEST_F(LevelDialogs, EditsOfALevelStayWithItWhenAnotherLevelIsShown) {
    ModalScript script({[&](wxDialog& d) {
        TypeText(d, 1031, "2");
        ClickRow(d, 1128, 0, true);
        ClickCheckBox(d, 1051);
        TypeText(d, 1038, "21");
        TypeText(d, 1031, "3");
        EXPECT_FALSE(Checked(d, 1051));
        EXPECT_FALSE(dynamic_cast<wxCheckListBox*>(d.FindWindow(1128))->IsChecked(0));
        TypeText(d, 1031, "2");
        EXPECT_TRUE(Checked(d, 1051));
        EXPECT_TRUE(dynamic_cast<wxCheckListBox*>(d.FindWindow(1128))->IsChecked(0));
        EXPECT_EQ(Value(d, 1038), "21");
        ClickButton(d, wxID_OK);
    }});
    ASSERT_TRUE(RunOverlayLevels(owner, g, 0, 0));
    // Bit 1 alone is set, for level 2. Level 3 was merely visited and stays off.
    EXPECT_EQ(gUnit->m_nOverlayFlags, 0x02);
    EXPECT_EQ(gUnit->m_aOverlayEnd[1].hour, 21);
    // The first index is the level counted from 0, the second the device. A ticked device has a
    // slot other than 0, and the same device in level 3 still has 0.
    EXPECT_NE(gUnit->m_aaOverlaySlots[1][0], 0);
    EXPECT_EQ(gUnit->m_aaOverlaySlots[2][0], 0);
}

// Selecting a row decides which programs are listed, and ticking it assigns the program then
// shown. The script never picks a program itself, so the stored one can only come from the list's
// own selection.
TEST_F(LevelDialogs, ABoilerRowListsOnlyBoilerProgramsAndATickedRowTakesTheShownOne) {
    ModalScript script({[&](wxDialog& d) {
        // Nothing is listed before a device is chosen.
        EXPECT_TRUE(Entries(d, 1129).empty());
        ClickRow(d, 1128, 0, false);
        EXPECT_EQ(Entries(d, 1129).front(), "Den");
        ClickRow(d, 1128, 1, false);
        const std::vector<std::string> boiler = Entries(d, 1129);
        ASSERT_FALSE(boiler.empty());
        EXPECT_EQ(boiler.front(), "Ohřev");
        // Besides the program added by the fixture, the list may hold entries with "boiler" in
        // their names. The hours program "Den" would fail here.
        for (const std::string& name : boiler) EXPECT_TRUE(name == "Ohřev" || name.find("boiler") != std::string::npos) << name;
        ClickRow(d, 1128, 1, true);
        ClickCheckBox(d, 1051);
        ClickButton(d, wxID_OK);
    }});
    ASSERT_TRUE(RunOverlayLevels(owner, g, 0, 0));
    const BYTE s = gUnit->m_aaOverlaySlots[0][1];
    // Slots count from 1, and 0 means none, hence the s - 1 below. The assertion stops the test
    // before a 0 could index ahead of the array.
    ASSERT_GE(s, 31);
    EXPECT_EQ(gUnit->m_awSlotIds[s - 1], 2);
    EXPECT_EQ(gUnit->m_aaOverlaySlots[0][0], 0);
    EXPECT_EQ(Events(), (std::vector<Logged>{{EVENT_OVERLAY_ON, 1}, {EVENT_OVERLAY_CHANGE, 1}}));
}

// Starts with two rooms set in level 1, switches the first row to all rooms, to a single room and
// back, and checks the other rows each time. After OK the second row's room must be gone from the
// unit as well.
TEST_F(LevelDialogs, AllRoomsInTheFirstRowDisablesTheOtherRows) {
    oldUnit->m_abOverlayActive[0] = 0xFF;
    oldUnit->m_abOverlayRooms[0][0] = 1;
    oldUnit->m_abOverlayRooms[0][1] = 2;
    ModalScript script({[&](wxDialog& d) {
        EXPECT_EQ(Value(d, 1052), "Obývák");
        EXPECT_EQ(Value(d, 1053), "Ložnice");
        ChooseEntry(d, 1052, 0);
        EXPECT_EQ(Value(d, 1052), "Všechny místnosti");
        // Covers the room choices 1053 to 1056 and, five ids further on, the program choices 1058
        // to 1061 of the same rows.
        for (int id = 1053; id <= 1056; ++id) {
            EXPECT_FALSE(d.FindWindow(id)->IsEnabled()) << id;
            EXPECT_FALSE(d.FindWindow(id + 5)->IsEnabled()) << id + 5;
            EXPECT_EQ(Value(d, id), "Žádná") << id;
        }
        ChooseEntry(d, 1052, 2);
        // Control 1057, the first row's own program, is skipped because it is not disabled by the
        // choice of all rooms.
        for (int id = 1053; id <= 1061; ++id)
            if (id != 1057) EXPECT_TRUE(d.FindWindow(id)->IsEnabled()) << id;
        ChooseEntry(d, 1052, 0);
        ClickButton(d, wxID_OK);
    }});
    ASSERT_TRUE(RunOverlayLevels(owner, older, 0, 0));
    EXPECT_EQ(oldUnit->m_abOverlayRooms[0][0], 0);
    EXPECT_EQ(oldUnit->m_abOverlayRooms[0][1], 0);
    // The level was already on, so only the change is logged, with no event for switching on.
    EXPECT_EQ(Events(), (std::vector<Logged>{{EVENT_OVERLAY_CHANGE, 1}}));
}

// The dialog shows values that the unit does not hold: a proposed room and a first program for an
// empty row. OK without an edit must return true and still leave rooms, slots, log and modified
// flag alone.
TEST_F(LevelDialogs, AnOkWithoutEditsStoresNeitherTheProposedRoomNorTheFirstPrograms) {
    // Gives the second row of level 1 no program, so that what the dialog shows there is only its
    // fallback.
    oldUnit->m_abOverlaySlots[0][1] = 0;
    BYTE rooms[4][5], slots[4][5];
    std::memcpy(rooms, oldUnit->m_abOverlayRooms, sizeof rooms);
    std::memcpy(slots, oldUnit->m_abOverlaySlots, sizeof slots);
    ModalScript script({[&](wxDialog& d) {
        // Room index 1 opens the first inactive level, proposed for it.
        EXPECT_EQ(Value(d, 1031), "1");
        EXPECT_EQ(Value(d, 1052), "Ložnice");
        // A row without a program shows the first entry.
        EXPECT_EQ(Value(d, 1058), "Den");
        ClickButton(d, wxID_OK);
    }});
    // Room index 1 is the second room, "Ložnice", which the dialog holds as entry 2.
    ASSERT_TRUE(RunOverlayLevels(owner, older, 0, 1));
    EXPECT_EQ(std::memcmp(rooms, oldUnit->m_abOverlayRooms, sizeof rooms), 0);
    EXPECT_EQ(std::memcmp(slots, oldUnit->m_abOverlaySlots, sizeof slots), 0);
    EXPECT_TRUE(Events().empty());
    EXPECT_FALSE(older.IsModified());
}

TEST_F(LevelDialogs, TheGraphOfTheShownProgramReadsOutTheHourAndValueUnderTheMouse) {
    CProgram* day = older.m_programs.Find(1);
    // Gives each hour its own value, so that a shifted hour field would show: hour 7 holds 10 + 7
    // = 17.
    for (int h = 0; h < 24; ++h) day->m_abData[h] = static_cast<BYTE>(10 + h);
    ModalScript script({[&](wxDialog& d) {
        ChooseEntry(d, 1057, 0);
        EXPECT_EQ(Value(d, 1002 + 7), "17");
        // The preview is a child made inside the placeholder 1048, and mouse events have to go to
        // it and not to the frame.
        wxWindow* graph = d.FindWindow(1048)->GetChildren().front();
        const wxSize size = graph->GetClientSize();
        // Hands the mouse event straight to the preview, so the test does not depend on the real
        // pointer.
        auto move = [&](wxEventType type, int x, int y) {
            wxMouseEvent e(type);
            e.SetEventObject(graph);
            e.m_x = x;
            e.m_y = y;
            graph->GetEventHandler()->ProcessEvent(e);
        };
        const int y = size.y / 2;
        // Half past seven lies in the middle of hour 7, so rounding to a pixel is unlikely to
        // reach a neighbouring hour.
        move(wxEVT_MOTION, TimeToX(size.x, 7, 30), y);
        UINT hour = 0, value = 0;
        // The expected value comes from the same function the preview uses. The test thus checks
        // that the readout passes it on, not the geometry itself.
        ASSERT_TRUE(PointToProgram(PROGTYPE_HOURS, TimeToX(size.x, 7, 30), y, size.x, size.y, &hour, &value, nullptr));
        EXPECT_EQ(LabelOf(d, 1050), "7h - " + std::to_string(value) + "°C");
        move(wxEVT_LEAVE_WINDOW, -1, -1);
        EXPECT_EQ(LabelOf(d, 1050), "");
        ClickButton(d, wxID_CANCEL);
    }});
    EXPECT_FALSE(RunOverlayLevels(owner, older, 0, 0));
}

// The first round picks a date, overrides its weekday and switches the level on. The second
// reopens the dialog and presses OK without an edit, which must keep the weekday and still log a
// change.
TEST_F(LevelDialogs, AnExchangeDateShowsItsWeekdayAndEveryOkOfAnEnabledLevelLogsItsChange) {
    for (int round = 0; round < 2; ++round) {
        ModalScript script({[&](wxDialog& d) {
            if (round == 0) {
                PickDate(d, 1171, 15, 3, 2024);
                EXPECT_EQ(Value(d, 1130), "pátek");
                // Picking 15 March 2024 set Friday. Entry 0 now replaces it with Sunday while the
                // date stays, so the stored weekday no longer follows from the date.
                ChooseEntry(d, 1130, 0);
                ClickCheckBox(d, 1051);
            } else {
                EXPECT_EQ(Value(d, 1130), "neděli");
                EXPECT_TRUE(Checked(d, 1051));
            }
            ClickButton(d, wxID_OK);
        }});
        ASSERT_TRUE(RunExchangeLevels(owner, g, 0));
    }
    EXPECT_EQ(gUnit->m_aExchange[0].day, 15);
    EXPECT_EQ(gUnit->m_aExchange[0].weekday, 0);
    // The first OK logs switching on and a change; the second logs just a change, because the
    // level was on already.
    EXPECT_EQ(Events(), (std::vector<Logged>{{EVENT_EXCHANGE_ON, 1},
                                             {EVENT_EXCHANGE_CHANGE, 1},
                                             {EVENT_EXCHANGE_CHANGE, 1}}));
}

// The script ticks no unit and leaves the switch alone, so it relies on the dialog opening with
// the unit checked and the switch on.
TEST_F(LevelDialogs, GlobalExchangeSwitchesTheLevelInTheCheckedUnits) {
    ModalScript script({[&](wxDialog& d) {
        EXPECT_EQ(d.GetTitle().ToStdString(wxConvUTF8), "Globální výměnné programy");
        EXPECT_TRUE(Checked(d, 1140));
        TypeText(d, 1031, "3");
        PickDate(d, 1171, 15, 3, 2024);
        EXPECT_EQ(Value(d, 1130), "pátek");
        ClickButton(d, wxID_OK);
    }});
    ASSERT_TRUE(RunGlobalExchangeLevels(owner, g));
    // Bit 2 stands for level 3, the number typed above.
    EXPECT_EQ(gUnit->m_nExchangeFlags, 0x04);
    // Weekdays count from Sunday as 0, so Friday is 5.
    EXPECT_EQ(gUnit->m_aExchange[2].weekday, 5);
    EXPECT_EQ(Events(), (std::vector<Logged>{{EVENT_EXCHANGE_ON, 3}, {EVENT_EXCHANGE_CHANGE, 3}}));
}

// Types 12 hours, expects 8 in the unit and again in a second dialog. The last part checks that a
// unit without telephone control opens no dialog and posts a warning instead.
TEST_F(LevelDialogs, ATelephoneDurationAboveEightHoursReopensAsEight) {
    ModalScript first({[&](wxDialog& d) {
        EXPECT_EQ(d.GetTitle().ToStdString(wxConvUTF8), "Telefonní programy");
        ClickRow(d, 1128, 0, true);
        ClickCheckBox(d, 1051);
        TypeText(d, 1134, "12");
        ClickButton(d, wxID_OK);
    }});
    ASSERT_TRUE(RunTelephoneLevels(owner, g, 0));
    EXPECT_EQ(gUnit->m_anPhoneHours[0], 8);
    ModalScript second({[&](wxDialog& d) {
        EXPECT_EQ(Value(d, 1134), "8");
        ClickButton(d, wxID_CANCEL);
    }});
    EXPECT_FALSE(RunTelephoneLevels(owner, g, 0));

    // Assigns the whole set of feature bits, which takes telephone control away from the unit.
    // Earlier posts are then cleared, so that the single one counted below belongs to this call.
    gUnit->m_nFeatureBits = FEATURE_PC;
    unitHost.ClearPosts();
    // This step would close the dialog if one opened, so a failure does not leave the test
    // waiting. Zero steps run proves that none did.
    ModalScript none({[&](wxDialog& d) { d.EndModal(wxID_CANCEL); }});
    EXPECT_FALSE(RunTelephoneLevels(owner, g, 0));
    EXPECT_EQ(none.StepsRun(), 0u);
    const auto posts = unitHost.Posts();
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].message, static_cast<unsigned>(WM_FRAME_WARNING));
    EXPECT_EQ(posts[0].lParam + 1000, 58194);
}

TEST_F(LevelDialogs, TheDialogsCarryTheirTooltips) {
    // The level edit, its spin button and the priority word appear in all six dialogs, so their
    // expected texts are written once and added to each case.
    const std::vector<ControlTexts> shared = {{1031, 0, 10073}, {1032, 0, 10074}, {1045, 0, 10075}};
    // Takes the list by value, so the shared entries are added to a copy that belongs to the case.
    auto with = [&](std::vector<ControlTexts> extra) {
        extra.insert(extra.end(), shared.begin(), shared.end());
        return extra;
    };
    struct Case {
        std::function<bool()> run;
        unsigned title;
        std::vector<ControlTexts> controls;
    };
    // Each title number is the dialog's number times 1000, so dialog 141 has 141000 and dialog
    // 30729 has 30729000.
    const Case cases[] = {
        {[&] { return RunOverlayLevels(owner, older, 0, 0); }, 141000,
         with({{1001, 0, 10061}, {1051, 141004, 10076}, {1052, 0, 10085}, {1057, 0, 10084}, {1002, 0, 10058},
               {1048, 0, 10060}, {1050, 0, 10059}, {1033, 0, 10080}, {1167, 0, 10081}})},
        {[&] { return RunOverlayLevels(owner, g, 0, 0); }, 30729000,
         with({{1051, 141004, 10076}, {1128, 0, 10083}, {1129, 0, 10084}})},
        {[&] { return RunGlobalOverlayLevels(owner, g); }, 159000,
         with({{1140, 159001, 10116}, {1111, 0, 10104}, {1027, 0, 10105}})},
        {[&] { return RunExchangeLevels(owner, g, 0); }, 162000,
         with({{1051, 162003, 10076}, {1171, 0, 10079}, {1130, 0, 10082}})},
        {[&] { return RunGlobalExchangeLevels(owner, g); }, 30732000,
         with({{1140, 30732001, 10119}, {1111, 0, 10104}, {1171, 0, 10079}})},
        {[&] { return RunTelephoneLevels(owner, g, 0); }, 30730000,
         with({{1134, 0, 10086}, {1128, 0, 10083}, {1129, 0, 10084}})},
    };
    for (const Case& c : cases) {
        ModalScript script({[&](wxDialog& d) {
            ExpectDialogTexts(d, c.title, c.controls);
            // Cancel keeps the units unchanged from one case to the next and makes each command
            // return false.
            ClickButton(d, wxID_CANCEL);
        }});
        EXPECT_FALSE(c.run());
        // Needed because false is also the result when no dialog opens, in which case no text
        // would have been checked.
        EXPECT_EQ(script.StepsRun(), 1u) << c.title;
    }
}
