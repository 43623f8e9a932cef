// The program dialogs and the program commands run as the set window runs
// them.
#include <gtest/gtest.h>
#include <wx/wx.h>

#include <algorithm>
#include <cstring>

#include "config/g_kavrel_set_doc.h"
#include "config/gui/programs/browse_unit_programs_dlg.h"
#include "config/gui/programs/program_commands_gui.h"
#include "config/gui/programs/program_dialogs.h"
#include "config/gui/programs/program_editor.h"
#include "foundation/frame/tests/frame_test_support.h"
#include "testsupport/dialog_owner_test.h"
#include "testsupport/modal_script.h"
#include "testsupport/quiet_doc_host.h"

namespace {

using ProgramDialogs = DialogOwnerTest;

}  // namespace

// The dialogs are built but not shown. The cancel labels differ, "Zrušit" in the settings dialog
// and "Zruš" in the type dialog, so each is compared by itself.
TEST_F(ProgramDialogs, DialogsCarryTheirTexts) {
    CProgramSettingsDlg settings(owner);
    ExpectDialogTexts(settings, 30727000, {{1001, 0, 0}});
    EXPECT_EQ(LabelOf(settings, wxID_CANCEL), "Zrušit");
    CProgramTypeDlg type(owner);
    ExpectDialogTexts(type, 161000, {{1114, 161002, 10118}, {1022, 161003, 10118}, {1023, 161004, 10118},
                                     {1059, 161005, 10118}});
    EXPECT_EQ(LabelOf(type, wxID_CANCEL), "Zruš");
    CDeviceTypeDlg device(owner);
    ExpectDialogTexts(device, 30728000, {{1114, 30728002, 10117}, {1022, 30728003, 10117}, {1023, 30728004, 10117}});
    UnitProgramSlots slots;
    CBrowseUnitProgramsDlg browser(owner, slots, nullptr);
    ExpectDialogTexts(browser, 139000, {{1027, 0, 10063}, {1029, 0, 10064}, {1028, 0, 10061}, {1026, 0, 10062},
                                        {1108, 139001, 10068}});
}

TEST_F(ProgramDialogs, SettingsDialogHostsTheEditorOfTheType) {
    CProgramSettingsDlg none(owner);
    // With neither type nor data set, Prepare refuses and the editor stays null, so a caller must
    // check the result before using GetEditor.
    EXPECT_FALSE(none.Prepare());
    EXPECT_EQ(none.GetEditor(), nullptr);
    BYTE data[kProgramBytes] = {};
    // Types 1 and 2 share the periods editor, so the type cannot be told from the editor's kind
    // alone.
    const struct {
        int type;
        CProgramEditor::Kind kind;
    } cases[] = {{0, CProgramEditor::KIND_HOURS},
                 {1, CProgramEditor::KIND_PERIODS},
                 {2, CProgramEditor::KIND_PERIODS},
                 {3, CProgramEditor::KIND_SWITCH}};
    for (const auto& c : cases) {
        CProgramSettingsDlg dialog(owner);
        dialog.m_nType = c.type;
        dialog.m_pData = data;
        ASSERT_TRUE(dialog.Prepare());
        ASSERT_NE(dialog.GetEditor(), nullptr);
        EXPECT_EQ(dialog.GetEditor()->GetKind(), c.kind);
        EXPECT_TRUE(dialog.GetEditor()->IsShown());
    }
}

TEST_F(ProgramDialogs, TypeDialogsReturnTheChosenRadio) {
    CProgramTypeDlg type(owner);
    // ShowModal blocks until the dialog closes, so the script must exist before it; the step runs
    // inside that call and ends it with OK. Radio 1059 stands for type 3.
    ModalScript script({[](wxDialog& d) {
        ChooseRadio(d, 1059);
        ClickButton(d, wxID_OK);
    }});
    ASSERT_EQ(type.ShowModal(), wxID_OK);
    EXPECT_EQ(type.m_nType, 3);
    CDeviceTypeDlg device(owner);
    device.m_nDeviceType = 1;
    // No radio is touched here: the preset 1 must come back from OK unchanged.
    ModalScript keep({[](wxDialog& d) { ClickButton(d, wxID_OK); }});
    ASSERT_EQ(device.ShowModal(), wxID_OK);
    EXPECT_EQ(device.m_nDeviceType, 1);
}

TEST_F(ProgramDialogs, DefineRunsTheSettingsDialogOnTheSelectedProgram) {
    testsupport::QuietDocHost host;
    CGKavrelSetDoc doc(&host);
    WORD key = 0;
    doc.AddProgram(PROGTYPE_PERIODS, &key, nullptr);
    auto* unit = new CGControlUnit;
    // With 0xFFFF everywhere else, slot 22 is the only one linked to the new program's key.
    std::fill(std::begin(unit->m_awSlotIds), std::end(unit->m_awSlotIds), WORD{0xFFFF});
    unit->m_awSlotIds[22] = key;
    doc.AddUnit(0, unit);
    doc.m_nListMode = 2;
    ASSERT_TRUE(CanRunProgramDefine(doc));
    ModalScript script({[](wxDialog& d) {
        EXPECT_EQ(LabelOf(d, 1001), "Program 1");
        // The periods editor stores tenths of a degree above 5, so 22 becomes (22 - 5) * 10 = 170,
        // the byte expected below.
        TypeText(d, 1002, "22");
        d.FindWindow(1002)->SetFocus();
        ClickButton(d, wxID_OK);
    }});
    EXPECT_TRUE(RunProgramDefine(owner, doc));
    // If no dialog opened, the expectations inside the step would be skipped silently; the count
    // proves that it ran.
    EXPECT_EQ(script.StepsRun(), 1u);
    EXPECT_EQ(doc.m_programs.Find(key)->m_abData[0], 170);
    // The linked slot keeps its own copy of the bytes, which must follow the common program.
    EXPECT_EQ(unit->m_aaPrograms[22][0], 170);
}

TEST_F(ProgramDialogs, BrowserShowsSlotsAndLinksANewCommonProgramOnOk) {
    testsupport::QuietDocHost host;
    CGKavrelSetDoc doc(&host);
    auto* unit = new CGControlUnit;
    unit->m_strName = "Přízemí";
    std::fill(std::begin(unit->m_awSlotIds), std::end(unit->m_awSlotIds), WORD{0xFFFF});
    // Id 0 is shown below as the room's own program; once linked, the slot holds the key of the
    // common program instead, here 1.
    unit->m_awSlotIds[0] = 0;
    std::memset(unit->m_aaPrograms[0], 20, kProgramBytes);
    std::fill(std::begin(unit->m_aaWeek[0]), std::end(unit->m_aaWeek[0]), BYTE{1});
    doc.AddUnit(0, unit);
    doc.m_nSelRoom = 0;
    ASSERT_TRUE(CanRunUnitProgramBrowser(doc));
    ModalScript script({[](wxDialog& d) {
        auto& browser = dynamic_cast<CBrowseUnitProgramsDlg&>(d);
        EXPECT_EQ(LabelOf(d, 1028), "Přízemí");
        EXPECT_EQ(LabelOf(d, 1026), "Vlastní (pro místnost)");
        // The field counts from 1: "21" is index 20, still 0xFFFF, and opens the periods editor,
        // while "1" is index 0 and opens the hourly one.
        TypeText(d, 1027, "21");
        EXPECT_EQ(LabelOf(d, 1026), "Vlastní (pro místnost) - nepoužitý");
        EXPECT_EQ(browser.GetEditor()->GetKind(), CProgramEditor::KIND_PERIODS);
        TypeText(d, 1027, "1");
        EXPECT_EQ(browser.GetEditor()->GetKind(), CProgramEditor::KIND_HOURS);
        TypeText(d, 1002, "23");  // hour 0, then made a common program
        // Hour 0 has to be typed before this click, since the browser shows a common program
        // read-only.
        ClickButton(d, 1108);
        EXPECT_EQ(LabelOf(d, 1026), "Program 1");
        EXPECT_FALSE(dynamic_cast<wxTextCtrl*>(d.FindWindow(1002))->IsEditable());
        ClickButton(d, wxID_OK);
    }});
    EXPECT_TRUE(RunUnitProgramBrowser(owner, doc));
    EXPECT_EQ(script.StepsRun(), 1u);
    EXPECT_EQ(unit->m_awSlotIds[0], 1);
    // The hourly editor stores whole degrees, so 23 stays 23, unlike the scaled byte of a periods
    // program.
    EXPECT_EQ(doc.m_programs.Find(1)->m_abData[0], 23);
    EXPECT_EQ(unit->m_aaPrograms[0][0], 23);
}
