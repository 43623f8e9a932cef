/*
 * Runs the settings dialogs through scripted user input and checks the values, messages and stored
 * passwords that result. A test that needs a modal loop queues its steps in a ModalScript before
 * it calls ShowModal or the command. One step then runs for each modal turn, and a message box
 * takes a step of its own between two turns of the dialog behind it. A refused entry therefore
 * needs three steps: the bad input, the message, and the dialog again. Message text is copied out
 * with TakeMessage and compared after the loop has ended.
 */
#include <gtest/gtest.h>
#include <wx/wx.h>

#include <memory>

#include "foundation/frame/tests/frame_test_support.h"
#include "foundation/gui/file_chooser.h"
#include "foundation/settings/gui/archiving_dlg.h"
#include "foundation/settings/gui/password_dialogs.h"
#include "foundation/settings/gui/preference_dialogs.h"
#include "foundation/settings/gui/rename_dlg.h"
#include "foundation/settings/settings.h"
#include "res/string_table.h"
#include "testsupport/dialog_owner_test.h"
#include "testsupport/modal_script.h"

using frame_test::WaitFor;

namespace {

std::string Text(unsigned id) { return std::string(res::LoadString(id)); }

using SettingsDialogs = DialogOwnerTest;

}  // namespace

// Each row gives a control id, the string id of its label and the string id of its tooltip. A zero
// does not claim that the label is empty: control 1003 of the rename dialog has a zero here and is
// then found to carry the label it was given.
TEST_F(SettingsDialogs, ControlsCarryTheirIdsLabelsAndTooltips) {
    const Settings s;
    {
        CDisplayDlg d(owner, LoadDisplayValues(s));
        ExpectDialogTexts(d, 145000,
                    {{1060, 145001, 10040}, {1059, 145002, 10039}, {1052, 145003, 10036}, {1058, 0, 10041},
                     {1056, 145005, 10042}, {1074, 0, 10046},      {1075, 155000, 10033}, {1073, 145006, 10043},
                     {1022, 145007, 10044}, {1023, 145008, 10045}, {1079, 145009, 10047}, {1055, 145010, 10037},
                     {1057, 145011, 10038}, {1109, 145012, 10049}, {1081, 145013, 10048}, {1110, 145014, 10050},
                     {1061, 145015, 10120}, {1172, 145016, 10132}, {1173, 145017, 10133}, {1174, 0, 10134}});
        EXPECT_EQ(ToolTipOf(d, wxID_CANCEL), Text(10006));
        // A literal is compared here because the other rows name their texts by string id; this
        // one pins the wording and the inner quotation marks.
        EXPECT_EQ(Text(145003), "Zobrazit sloupec \"Pozice\"");
    }
    {
        CGeneralDlg d(owner, LoadGeneralValues(s));
        ExpectDialogTexts(d, 158000, {{1110, 0, 10057}});
    }
    {
        CNetworkDlg d(owner, LoadNetworkValues(s));
        ExpectDialogTexts(d, 174000,
                    {{1175, 0, 10135}, {1139, 174003, 10138}, {1178, 174004, 10139}, {544, 0, 10136},
                     {1138, 174007, 10137}, {1176, 0, 174009}});
    }
    {
        CAdminDlg d(owner);
        ExpectDialogTexts(d, 151000, {{1080, 0, 0}, {1081, 0, 0}});
        // No password is ever shown: both fields start empty and are masked.
        for (int id : {1080, 1081}) {
            // The cast gives access to GetValue; FindWindow by itself returns the base window
            // type.
            auto* field = dynamic_cast<wxTextCtrl*>(d.FindWindow(id));
            EXPECT_TRUE(field->GetValue().empty());
            EXPECT_TRUE(field->HasFlag(wxTE_PASSWORD));
        }
    }
    {
        CPasswordDlg d(owner);
        ExpectDialogTexts(d, 209000, {{1077, 0, 0}});
        // This dialog has no Cancel button, so the tests below that leave it without confirming
        // call EndModal with wxID_CANCEL instead of clicking.
        EXPECT_EQ(d.FindWindow(wxID_CANCEL), nullptr);
        EXPECT_TRUE(d.FindWindow(1077)->HasFlag(wxTE_PASSWORD));
    }
    {
        CRenameDlg d(owner, "Obývák", "místnost");
        ExpectDialogTexts(d, 138000, {{1003, 0, 0}, {1004, 0, 0}});
        EXPECT_EQ(LabelOf(d, 1003), "místnost");
    }
    {
        CArchivingDlg d(owner, ArchivingDialogValues{});
        ExpectDialogTexts(d, 146000,
                    {{1062, 146001, 10056}, {1061, 146002, 10051}, {1063, 0, 10052}, {1064, 146003, 10053},
                     {1066, 0, 10052}, {1065, 146004, 10054}, {1067, 0, 10052}, {1068, 146005, 10055},
                     {1069, 146006, 10121}, {1070, 146007, 10123}});
        auto* periods = dynamic_cast<wxChoice*>(d.FindWindow(1063));
        // The count must hold before entry 5, the last of the six, can be read, hence the ASSERT.
        // The archiving test further down picks this same entry and expects a period of 60.
        ASSERT_EQ(periods->GetCount(), 6u);
        EXPECT_EQ(periods->GetString(5).ToStdString(wxConvUTF8), "60. minut");
    }
}

// The range is 3 to 15 and the typed size is 20, so OK must bring up the message and leave the
// dialog running. Cancel then ends it, and Values must still hold the size from the settings.
TEST_F(SettingsDialogs, GraphSizeOutsideItsRangeKeepsTheDialogOpenAndStoresNothing) {
    Settings s;
    std::string message;
    bool stillOpen = false;
    CDisplayDlg dialog(owner, LoadDisplayValues(s));
    ModalScript script({[](wxDialog& d) {
                            TypeText(d, 1058, "20");
                            ClickButton(d, wxID_OK);
                        },
                        [&](wxDialog& box) { message = TakeMessage(box); },
                        [&](wxDialog& d) {
                            // The addresses are compared to prove that the third step meets the
                            // very dialog that refused the entry, not a new one opened after the
                            // message.
                            stillOpen = &d == &dialog;
                            ClickButton(d, wxID_CANCEL);
                        }});
    EXPECT_EQ(dialog.ShowModal(), wxID_CANCEL);
    // The limits are passed as long, the type that the Case table below also uses for the same
    // message.
    EXPECT_EQ(message, res::FormatString(61714, 3L, 15L));
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(dialog.Values().graphSize, s.nGraphSize);
}

// Covers the way from the controls to the values in one pass: a browsed file, a radio button, a
// check box and a number, all taken on a single OK.
TEST_F(SettingsDialogs, DisplayDialogTakesTheChosenPictureAndSwitches) {
    Settings s;
    FileChoiceRequest asked;
    // The hook answers in place of the file chooser, so browsing needs no step in the script. It
    // keeps a copy of the request so that title, filter and extension can be checked afterwards.
    SetFileChooserHook([&](const FileChoiceRequest& request, std::string* path) {
        asked = request;
        *path = "/tmp/dlazba.bmp";
        return true;
    });
    CDisplayDlg dialog(owner, LoadDisplayValues(s));
    ModalScript script({[](wxDialog& d) {
        // Browsing only supplies the file name; the picture mode is chosen by a separate click on
        // its radio button, which gives mode 2.
        ClickButton(d, 1075);
        ChooseRadio(d, 1023);
        ClickCheckBox(d, 1172);
        TypeText(d, 1058, "9");
        ClickButton(d, wxID_OK);
    }});
    ASSERT_EQ(dialog.ShowModal(), wxID_OK);
    SetFileChooserHook(nullptr);
    EXPECT_EQ(asked.title, Text(58132));
    EXPECT_EQ(asked.wildcard, "Bitmapa (*.bmp)|*.bmp|Vše (*.*)|*.*");
    EXPECT_EQ(asked.defaultExt, "bmp");
    EXPECT_TRUE(asked.mustExist);
    EXPECT_EQ(dialog.Values().backgroundFile, "/tmp/dlazba.bmp");
    EXPECT_EQ(dialog.Values().backgroundMode, 2);
    // One click inverts the box, so the expected value is the opposite of the setting, whatever
    // its default is.
    EXPECT_EQ(dialog.Values().gridLines, !s.bGridLines);
    EXPECT_EQ(dialog.Values().graphSize, 9);
}

// The same message with the range in it answers both a number outside the limits and text that is
// no number, as the "x" case shows.
TEST_F(SettingsDialogs, NumberFieldsRefuseValuesOutsideTheirRange) {
    // The numbers lie directly beside a limit: 33 above 32, and 1024 below 1025. The dialog is
    // stricter about the port than the settings loader, which accepts values from 1 upwards.
    struct Case {
        const char* what;
        int field;
        const char* typed;
        long min, max;
    } cases[] = {
        {"general", 1110, "33", 5, 32},
        {"general", 1110, "x", 5, 32},
        {"network", 544, "1024", 1025, 65535},
    };
    const Settings s;
    for (const Case& c : cases) {
        std::unique_ptr<wxDialog> dialog;
        if (std::string(c.what) == "general")
            dialog = std::make_unique<CGeneralDlg>(owner, LoadGeneralValues(s));
        else
            dialog = std::make_unique<CNetworkDlg>(owner, LoadNetworkValues(s));
        // The message and the script are created anew for each case, so no text or unused step
        // carries over from the case before.
        std::string message;
        ModalScript script({[&](wxDialog& d) {
                                TypeText(d, c.field, c.typed);
                                ClickButton(d, wxID_OK);
                            },
                            [&](wxDialog& box) { message = TakeMessage(box); },
                            [](wxDialog& d) { ClickButton(d, wxID_CANCEL); }});
        EXPECT_EQ(dialog->ShowModal(), wxID_CANCEL) << c.typed;
        EXPECT_EQ(message, res::FormatString(61714, c.min, c.max)) << c.typed;
    }
}

// A prefix length of 33 is beyond the 32 bits of an IPv4 address. The message must name just that
// entry, not the whole list, and the same dialog must then accept a corrected list.
TEST_F(SettingsDialogs, NetworkDialogRefusesAnUnreadableClientListAndTakesAGoodOne) {
    const Settings s;
    CNetworkDlg dialog(owner, LoadNetworkValues(s));
    // Field 1176 has no label text of its own, so its content is read with GetValue; it starts
    // with the default list from the settings.
    EXPECT_EQ(LabelOf(dialog, 1176).empty(), true);
    EXPECT_EQ(dynamic_cast<wxTextCtrl*>(dialog.FindWindow(1176))->GetValue(), "127.0.0.1");
    std::string message;
    ModalScript script({[](wxDialog& d) {
                            TypeText(d, 1176, "127.0.0.1, 10.0.0.0/33");
                            ClickButton(d, wxID_OK);
                        },
                        [&](wxDialog& box) { message = TakeMessage(box); },
                        [](wxDialog& d) {
                            TypeText(d, 1176, "127.0.0.1, 10.0.0.0/8");
                            // 1178 is the client radio button, which is returned as function 1.
                            ChooseRadio(d, 1178);
                            TypeText(d, 544, "4000");
                            ClickButton(d, wxID_OK);
                        }});
    ASSERT_EQ(dialog.ShowModal(), wxID_OK);
    EXPECT_EQ(message, res::FormatString(174010, "10.0.0.0/33"));
    EXPECT_EQ(dialog.Values().permittedClients, "127.0.0.1, 10.0.0.0/8");
    EXPECT_EQ(dialog.Values().function, 1);
    EXPECT_EQ(dialog.Values().port, 4000);
}

// Goes through the whole change: current password, two entries that differ, the message, and a
// corrected second entry. Afterwards only the new password may match.
TEST_F(SettingsDialogs, AdministratorEntriesThatDifferAreRefusedWithTheirMessage) {
    Settings s;
    SetAdminPassword(s, "stare");
    // SetAdminPassword has just set this flag. It is cleared so that the check at the end proves
    // that the command itself marked the settings as changed.
    s.bConfigDirty = false;
    std::string message;
    ModalScript script({[](wxDialog& d) {  // the current password
                            TypeText(d, 1077, "stare");
                            ClickButton(d, wxID_OK);
                        },
                        [](wxDialog& d) {
                            TypeText(d, 1080, "nove");
                            // The entries differ only in the accent of the last letter, so a
                            // comparison that ignored accents would let them pass.
                            TypeText(d, 1081, "nové");
                            ClickButton(d, wxID_OK);
                        },
                        [&](wxDialog& box) {
                            EXPECT_EQ(box.GetTitle().ToStdString(wxConvUTF8), Text(58022));
                            message = TakeMessage(box);
                        },
                        [](wxDialog& d) {
                            // Only the second field is typed again. The dialog is accepted because
                            // the first still holds "nove" after the message.
                            TypeText(d, 1081, "nove");
                            ClickButton(d, wxID_OK);
                        }});
    EXPECT_TRUE(RunAdminSettings(owner, s));
    EXPECT_EQ(message, Text(58141));
    EXPECT_TRUE(CheckAdminPassword(s, "nove"));
    EXPECT_FALSE(CheckAdminPassword(s, "stare"));
    EXPECT_NE(s.strAdminPassword.find("pbkdf2"), std::string::npos);  // kept as its hash
    EXPECT_TRUE(s.bConfigDirty);
}

// The typed "Stare" differs from the stored password only in its capital letter. A wrong entry and
// a closed window must end alike: false is returned and the settings keep their password.
TEST_F(SettingsDialogs, AWrongCurrentPasswordEndsTheCommandSilently) {
    for (bool cancel : {false, true}) {
        Settings s;
        SetAdminPassword(s, "stare");
        // Comparing the stored text shows that nothing was written, even under the same password,
        // because a new hash would have a new random salt.
        const std::string hash = s.strAdminPassword;
        ModalScript script({[cancel](wxDialog& d) {
            TypeText(d, 1077, "Stare");
            if (cancel)
                d.EndModal(wxID_CANCEL);  // the window closed
            else
                ClickButton(d, wxID_OK);
        }});
        EXPECT_FALSE(RunAdminSettings(owner, s));
        EXPECT_EQ(script.StepsRun(), 1u);  // no message, no administrator dialog
        EXPECT_EQ(s.strAdminPassword, hash);
    }
}

// With no password stored there is no current one to ask for, so the first dialog must be the one
// with the two new entries.
TEST_F(SettingsDialogs, TheFirstCommandThatNeedsAPasswordAsksForANewOne) {
    Settings s;
    ASSERT_FALSE(HasAdminPassword(s));
    wxString firstTitle;
    ModalScript script({[&](wxDialog& d) {
        firstTitle = d.GetTitle();
        TypeText(d, 1080, "spravce");
        TypeText(d, 1081, "spravce");
        ClickButton(d, wxID_OK);
    }});
    EXPECT_EQ(EnsureAdminPassword(owner, s), AdminPasswordState::NewlySet);
    EXPECT_EQ(firstTitle.ToStdString(wxConvUTF8), Text(151000));
    EXPECT_TRUE(CheckAdminPassword(s, "spravce"));
    // The password is now there, so this call must return without a dialog; the script has no step
    // left to answer one.
    EXPECT_EQ(EnsureAdminPassword(owner, s), AdminPasswordState::Present);

    // A fresh object without a password, whose dialog is cancelled, must report that the password
    // is still missing.
    Settings none;
    ModalScript cancel({[](wxDialog& d) { ClickButton(d, wxID_CANCEL); }});
    EXPECT_EQ(EnsureAdminPassword(owner, none), AdminPasswordState::Missing);
}

// Typed text counts only when confirmed. The second round types the same word and closes the
// dialog, and the entry must come back with empty text.
TEST_F(SettingsDialogs, PasswordDialogTellsWhetherItWasConfirmed) {
    ModalScript ok({[](wxDialog& d) {
        TypeText(d, 1077, "heslo");
        ClickButton(d, wxID_OK);
    }});
    PasswordEntry entry = AskPassword(owner);
    EXPECT_TRUE(entry.confirmed);
    EXPECT_EQ(entry.text, "heslo");
    ModalScript closed({[](wxDialog& d) {
        TypeText(d, 1077, "heslo");
        d.EndModal(wxID_CANCEL);
    }});
    entry = AskPassword(owner);
    EXPECT_FALSE(entry.confirmed);
    EXPECT_TRUE(entry.text.empty());
}

// Checks which controls are enabled when the dialog opens and after a switch is clicked, and how a
// period that is not in the list is shown and returned.
TEST_F(SettingsDialogs, ArchivingSwitchesEnableTheirControls) {
    ArchivingDialogValues older;
    older.actual = older.desired = older.consumption = TRUE;
    {
        CArchivingDlg d(owner, older);
        EXPECT_FALSE(d.FindWindow(1068)->IsEnabled());
        EXPECT_FALSE(d.FindWindow(1069)->IsEnabled());
        EXPECT_TRUE(d.FindWindow(1066)->IsEnabled());
    }
    ArchivingDialogValues g = older;
    g.extended = TRUE;
    // The two periods test both ways of selecting: 45 has no entry and falls back to index 0,
    // while 20 is found at index 3.
    g.periodDesired = 45;  // not in the list: the first entry
    g.periodConsumption = 20;
    CArchivingDlg dialog(owner, g);
    EXPECT_EQ(dynamic_cast<wxChoice*>(dialog.FindWindow(1066))->GetSelection(), 0);
    EXPECT_EQ(dynamic_cast<wxChoice*>(dialog.FindWindow(1067))->GetSelection(), 3);
    // Both flags start as false and are set only inside the step, so a step that never ran would
    // fail the checks below.
    bool periodOff = false, backfillOff = false;
    ModalScript script({[&](wxDialog& d) {
        EXPECT_TRUE(d.FindWindow(1069)->IsEnabled());
        ClickCheckBox(d, 1064);  // desired temperatures off
        // Switching off the desired temperatures must disable their period list and also control
        // 1069, which was enabled a moment before.
        periodOff = !d.FindWindow(1066)->IsEnabled();
        backfillOff = !d.FindWindow(1069)->IsEnabled();
        ChooseEntry(d, 1063, 5);
        ClickButton(d, wxID_OK);
    }});
    ASSERT_EQ(dialog.ShowModal(), wxID_OK);
    EXPECT_TRUE(periodOff);
    EXPECT_TRUE(backfillOff);
    EXPECT_FALSE(dialog.Values().desired);
    EXPECT_EQ(dialog.Values().periodActual, 60u);
    // The list showed its first entry for 45, but showing it must not replace the value; only a
    // real selection, as with the 60 above, does.
    EXPECT_EQ(dialog.Values().periodDesired, 45u);  // unchanged without a choice
}

// Both names hold letters outside ASCII, so the test also covers their conversion to the control
// and back to UTF-8.
TEST_F(SettingsDialogs, RenameDialogReturnsTheTypedName) {
    CRenameDlg dialog(owner, "Obývák", "místnost");
    ModalScript script({[](wxDialog& d) {
        EXPECT_EQ(dynamic_cast<wxTextCtrl*>(d.FindWindow(1004))->GetValue().ToStdString(wxConvUTF8), "Obývák");
        TypeText(d, 1004, "Kuchyně");
        ClickButton(d, wxID_OK);
    }});
    ASSERT_EQ(dialog.ShowModal(), wxID_OK);
    EXPECT_EQ(dialog.GetNewName(), "Kuchyně");
}
