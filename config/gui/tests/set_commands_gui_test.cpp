// The set windows' menus driven as a user drives them: the File commands of
// the document manager, the unit list with its unit dialogs, the service
// commands with their questions and the password, the rename and insert
// commands, and the operation pane.
#include <wx/prntbase.h>

#include <filesystem>

#include "archive/data_files.h"
#include "archive/gui/arch_dialogs.h"
#include "config/gui/programs/program_dialogs.h"
#include "config/gui/dialogs/unit_dlg.h"
#include "config/gui/dialogs/unit_list_dlg.h"
#include "config/gui/set_command_ids.h"
#include "foundation/settings/settings.h"
#include "res/string_table.h"
#include "set_window_test_support.h"
#include "testsupport/modal_script.h"

using namespace set_window_test;

namespace {

// Looks up expected messages by number, so the tests need not repeat their wording.
std::string Text(unsigned id) { return std::string(res::LoadString(id)); }

// Clicks the button of a message box whose label holds the text.
void Answer(wxDialog& box, const wxString& label) {
    for (wxWindow* child : box.GetChildren()) {
        auto* button = dynamic_cast<wxButton*>(child);
        if (!button || !button->GetLabel().Contains(label)) continue;
        // Sends the click event straight to the button's handler, without a mouse or focus. The
        // event object is set because a real click carries it too.
        wxCommandEvent click(wxEVT_BUTTON, button->GetId());
        click.SetEventObject(button);
        button->GetEventHandler()->ProcessEvent(click);
        return;
    }
    // Marks the test as failed but does not stop it, and no button is pressed in the box.
    ADD_FAILURE() << "no button " << label;
}
void Yes(wxDialog& box) { Answer(box, "Ano"); }

// Joins all static texts of the box without a separator, so a search in the result does not depend
// on which label holds the words.
std::string MessageText(wxDialog& box) {
    std::string text;
    for (wxWindow* child : box.GetChildren())
        if (auto* s = dynamic_cast<wxStaticText*>(child)) text += s->GetLabel().ToStdString(wxConvUTF8);
    return text;
}

// Adds menu access by visible titles to the set window fixture, so a test also fails when an item
// has moved to another popup or lost its label.
class SetCommandsGuiTest : public SetWindowTest {
protected:
    // Records the exit code instead of ending the process, so a test can check that the program
    // would have ended.
    void RequestExit(int exitCode) override { exits.push_back(exitCode); }

    // The item of the menu bar's popup (by its title) whose label starts
    // with the text; wxNOT_FOUND when there is none.
    int MenuItem(const char* popup, const char* text) {
        // Asks the frame each time, because the bar changes with the open set window.
        wxMenuBar* bar = frame->GetMenuBar();
        const int index = bar ? bar->FindMenu(wxString::FromUTF8(popup)) : wxNOT_FOUND;
        if (index == wxNOT_FOUND) return wxNOT_FOUND;
        // The label is compared without mnemonic and shortcut. The first match from the top wins,
        // so a text that begins several labels finds the uppermost one. Submenus are not searched.
        for (wxMenuItem* item : bar->GetMenu(index)->GetMenuItems())
            if (!item->IsSeparator() && item->GetItemLabelText().StartsWith(wxString::FromUTF8(text)))
                return item->GetId();
        return wxNOT_FOUND;
    }
    // The menu of the item with its items brought up to date, as opening it
    // does; nullptr when there is no such item.
    wxMenu* OpenMenu(const char* popup, const char* text, int* id) {
        *id = MenuItem(popup, text);
        wxMenu* menu = nullptr;
        if (*id == wxNOT_FOUND || !frame->GetMenuBar()->FindItem(*id, &menu) || !menu) return nullptr;
        // Sends the update events for the items. Without it the enabled and checked states could
        // date from before the test changed the document.
        menu->UpdateUI(frame);
        return menu;
    }
    // Chooses the item; false when it is missing or disabled.
    bool Choose(const char* popup, const char* text) {
        int id = 0;
        wxMenu* menu = OpenMenu(popup, text, &id);
        if (!menu || !menu->IsEnabled(id)) return false;
        // Runs the command at once. If it opens a modal dialog, this call does not return until
        // the dialog closes, so the ModalScript must exist before Choose is called.
        menu->SendEvent(id);
        Pump(50);
        return true;
    }
    bool IsChecked(const char* popup, const char* text) {
        int id = 0;
        wxMenu* menu = OpenMenu(popup, text, &id);
        // False also stands for a missing item, so a negative check alone would not prove that the
        // item exists.
        return menu && menu->IsChecked(id);
    }

    // Exit codes in the order they were requested; empty as long as the program would still be
    // running.
    std::vector<int> exits;
};

}  // namespace

TEST_F(SetCommandsGuiTest, EachFamilyBringsItsMenuWithTheRecentFilesInTheFileMenu) {
    ASSERT_NE(OpenSet(kG), nullptr);
    EXPECT_NE(MenuItem("Servis", "Připnout komunikaci"), wxNOT_FOUND);
    EXPECT_NE(MenuItem("Soubor", "Poslední nastavení"), wxNOT_FOUND);
    EXPECT_FALSE(Choose("Servis", "Načti všechna data"));
    // Disconnected: nothing goes to the units.
    EXPECT_FALSE(Choose("Servis", "Zapiš všechna data"));
    EXPECT_FALSE(Choose("Servis", "Synchronizace času"));
    EXPECT_TRUE(IsChecked("Zobrazit", "Teploty"));
    // Choosing the view that is already checked switches to the other one: afterwards consumption
    // is checked and the document's flag is set.
    EXPECT_TRUE(Choose("Zobrazit", "Teploty"));
    EXPECT_TRUE(IsChecked("Zobrazit", "Spotřeby"));
    EXPECT_TRUE(document->Core().m_bShowConsumption);
    // Forces the G set shut, so that the bar examined next comes from the older family's window.
    manager->CloseDocuments(true);
    Pump(50);
    ASSERT_NE(OpenSet(kOlder), nullptr);
    EXPECT_EQ(MenuItem("Servis", "Připnout komunikaci"), wxNOT_FOUND);
    EXPECT_NE(MenuItem("Servis", "Nulování spotřeb tepla"), wxNOT_FOUND);
}

TEST_F(SetCommandsGuiTest, SaveAndCloseFromTheSetWindowsFileMenu) {
    ASSERT_NE(OpenSet(kOlder), nullptr);
    const std::string path = folder + "/Chata.ksf";
    // A file name together with the saved mark lets Save write directly; otherwise wxDocument
    // would turn to Save As and ask for a name.
    document->SetFilename(wxString::FromUTF8(path), true);
    document->SetDocumentSaved(true);
    // An unmodified document that was saved before is not written again, so the file checked below
    // would not appear.
    document->Modify(true);
    ASSERT_TRUE(Choose("Soubor", "Ulož"));
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_FALSE(document->IsModified());
    // Saving has cleared the modified flag, so closing raises no question and needs no script.
    ASSERT_TRUE(Choose("Soubor", "Zavři"));
    Pump(100);
    EXPECT_TRUE(manager->GetDocumentsVector().empty());
}

TEST_F(SetCommandsGuiTest, AddingAGUnitNamesItsDeviceAfterTheTypeAndReadsTheUnit) {
    ASSERT_NE(OpenSet(kG), nullptr);
    std::string shownName;
    // The steps follow the nesting: the list opens the unit dialog, the unit dialog returns to the
    // list, and the question comes once the list is accepted.
    ModalScript script({[](wxDialog& list) { ClickButton(list, 1008); },
                        [&](wxDialog& unit) {
                            ChooseEntry(unit, 1011, 11);
                            TypeText(unit, 1011, "Místnost 12");
                            // Choosing the type replaces the name just typed: "Místnost 12"
                            // becomes "Boiler 12". The number is the list index 11 plus one.
                            ChooseRadio(unit, 1136);
                            shownName = dynamic_cast<wxComboBox*>(unit.FindWindow(1011))->GetValue().utf8_str();
                            ClickButton(unit, wxID_OK);
                        },
                        [](wxDialog& list) { ClickButton(list, wxID_OK); },
                        [&](wxDialog& question) {
                            EXPECT_NE(MessageText(question).find("načíst všechna data"), std::string::npos);
                            Yes(question);
                        }});
    ASSERT_TRUE(Choose("Nastavení", "Konfigurace"));
    EXPECT_EQ(shownName, "Boiler 12");
    auto& doc = dynamic_cast<CGSetDocAdapter&>(*document).Set();
    ASSERT_EQ(doc.GetUnitCount(), 1u);
    CGControlUnit* unit = doc.GetUnitByIndex(0);
    EXPECT_EQ(unit->m_astrDeviceNames[11], "Boiler 12");
    EXPECT_EQ(unit->m_anDeviceTypes[11], DEVTYPE_BOILER);
    // The user agreed to read the unit, so no write may be waiting for it.
    EXPECT_FALSE(unit->HasPendingWrite());
    EXPECT_TRUE(doc.IsModified());
}

TEST_F(SetCommandsGuiTest, OlderCircuitCountsAreCutToSevenWhenTheFieldIsLeft) {
    ASSERT_NE(OpenSet(kOlder), nullptr);
    int listed = 0;
    std::string fourth;
    ModalScript script({[](wxDialog& list) { ClickButton(list, 1008); },
                        [&](wxDialog& unit) {
                            // The last field gets 9, two above the limit of 7, while the other
                            // three are exactly at it.
                            for (auto [id, count] : {std::pair{1004, "7"}, {1005, "7"}, {1006, "7"}, {1008, "9"}})
                                TypeText(unit, id, count);
                            // Typing by script moves no real focus, so the event that triggers the
                            // limit is sent by hand.
                            wxFocusEvent left(wxEVT_KILL_FOCUS, 1008);
                            unit.FindWindow(1008)->GetEventHandler()->ProcessEvent(left);
                            listed = static_cast<int>(dynamic_cast<wxComboBox*>(unit.FindWindow(1011))->GetCount());
                            fourth = dynamic_cast<wxTextCtrl*>(unit.FindWindow(1008))->GetValue().utf8_str();
                            ClickButton(unit, wxID_OK);
                        },
                        [](wxDialog& list) { ClickButton(list, wxID_OK); }});
    ASSERT_TRUE(Choose("Nastavení", "Konfigurace"));
    // Four circuits of 7 rooms give 28 names; with the uncut 9 there would be 30.
    EXPECT_EQ(listed, 28);
    EXPECT_EQ(fourth, "7");
    CControlUnit* unit = dynamic_cast<CKSetDocAdapter&>(*document).Set().GetUnitByIndex(0);
    ASSERT_NE(unit, nullptr);
    for (BYTE rooms : unit->m_abCircuitRooms) EXPECT_EQ(rooms, 7);
    // No question for the older family; the basic program went in.
    EXPECT_EQ(unit->m_awSlotIds[unit->m_abWeek[0][0] - 1], 1);
}

TEST_F(SetCommandsGuiTest, WrongResetPasswordsEndTheProgramAtTheFourthAndCancelCountsNothing) {
    ASSERT_NE(OpenSet(kOlder), nullptr);
    SetAdminPassword(settings, "tajne");
    auto& doc = dynamic_cast<CKSetDocAdapter&>(*document).Set();
    // The accessor returns a reference, so the count can be reset here, and earlier wrong entries
    // cannot shift the limit.
    doc.WrongPasswordCount() = 0;
    doc.m_bConnected = 1;
    std::vector<std::string> messages;
    // One full wrong attempt: confirm the question, enter a wrong password and collect the
    // message. Each call needs a new script, because the command opens its dialogs afresh.
    const auto wrongOnce = [&] {
        ModalScript script({[](wxDialog& question) { Yes(question); },
                            [](wxDialog& password) {
                                TypeText(password, 1077, "spatne");
                                ClickButton(password, wxID_OK);
                            },
                            [&](wxDialog& box) { messages.push_back(TakeMessage(box)); }});
        ASSERT_TRUE(Choose("Servis", "Nulování spotřeb tepla"));
    };
    {
        // Closing the password dialog ends the command after two steps, with no message.
        ModalScript script({[](wxDialog& question) { Yes(question); }, [](wxDialog& password) { password.Close(); }});
        ASSERT_TRUE(Choose("Servis", "Nulování spotřeb tepla"));
        EXPECT_EQ(script.StepsRun(), 2u);
    }
    // Three wrong entries bring three messages and no exit. Had the cancelled attempt counted, the
    // third one here would already be the fourth.
    for (int i = 0; i < 3; ++i) wrongOnce();
    EXPECT_EQ(messages.size(), 3u);
    EXPECT_TRUE(exits.empty());
    wrongOnce();
    ASSERT_EQ(messages.size(), 4u);
    // The fourth message has its own text, and exit code 1 is requested exactly once.
    EXPECT_EQ(messages[3], Text(58138));
    EXPECT_EQ(exits, std::vector<int>{1});
    // The flag was set by hand with no link behind it, so it is cleared before the fixture takes
    // the document down.
    doc.m_bConnected = 0;
}

TEST_F(SetCommandsGuiTest, TheOperationPaneShowsTheLinkStatus) {
    ASSERT_NE(OpenSet(kG), nullptr);
    CUnitSetDocBase& doc = document->Core();
    doc.m_bConnected = 1;
    // The pane shows the first two numbers in hexadecimal: 0x05 as "05" and 0x1A0 as "1A0", with
    // the 3 after the slash.
    doc.SetOperationStatus(58072, 0x05, 0x1A0, 3);
    // The pane text is renewed on idle, so the test triggers that itself before reading it.
    frame->IdleUpdate();
    const int pane = frame->CommandToPaneIndex(ID_INDICATOR_OPERATION);
    // Rules out both an unknown command and the first pane, which is the plain separator pane.
    ASSERT_GT(pane, 0);
    EXPECT_EQ(frame->GetPaneText(pane).ToStdString(wxConvUTF8), "Čtení: 05 - 1A0/3");
    doc.m_bConnected = 0;
    frame->IdleUpdate();
    EXPECT_EQ(frame->GetPaneText(pane).ToStdString(wxConvUTF8), "Odpojeno");
}

TEST_F(SetCommandsGuiTest, ANewGProgramTakesTheChosenTypeAndRoomsAreRenamedFromTheMenu) {
    ASSERT_NE(OpenSet(kG), nullptr);
    AddUnits(1, 4);
    {
        ModalScript script({[](wxDialog& type) {
            ChooseRadio(type, 1023);
            ClickButton(type, wxID_OK);
        }});
        ASSERT_TRUE(Choose("Úpravy", "Vložit program"));
    }
    CUnitSetDocBase& doc = document->Core();
    {
        // Held only for this block, so the lock on the lists is free again before the next menu
        // command runs.
        std::lock_guard lock(doc.m_csLists);
        const CProgram* program = doc.m_programs.Find(static_cast<WORD>(doc.m_nSelProgram));
        ASSERT_NE(program, nullptr);
        EXPECT_EQ(program->m_dwType, static_cast<DWORD>(PROGTYPE_BOILER));
    }
    // Sets the current room directly instead of clicking in the list; the rename command works on
    // this selection.
    doc.m_nSelRoom = 2;
    {
        ModalScript script({[](wxDialog& rename) {
            TypeText(rename, 1004, "Obývák");
            ClickButton(rename, wxID_OK);
        }});
        ASSERT_TRUE(Choose("Místnost", "Přejmenovat místnost"));
    }
    EXPECT_EQ(doc.GetRoomName(2), "Obývák");
    // Deleting asks; after No the program stays but is no longer current.
    {
        ModalScript script({[](wxDialog& question) { Answer(question, "Ne"); }});
        ASSERT_TRUE(Choose("Úpravy", "Smazat program"));
    }
    // With no program selected the delete item is disabled, which is why the second Choose returns
    // false.
    EXPECT_EQ(doc.m_nSelProgram, -1);
    EXPECT_FALSE(Choose("Úpravy", "Smazat program"));
}

TEST_F(SetCommandsGuiTest, ClosingTheUnitListKeepsTheNewUnitButDropsTheWriteAllSwitch) {
    ASSERT_NE(OpenSet(kOlder), nullptr);
    // Ticks the switch and adds a unit, then closes the list without OK. The unit was already
    // accepted in its own dialog and stays, while the switch is taken over only with the list's
    // OK.
    ModalScript script({[](wxDialog& list) {
                            ClickCheckBox(list, 1146);
                            ClickButton(list, 1008);
                        },
                        [](wxDialog& unit) { ClickButton(unit, wxID_OK); },
                        [](wxDialog& list) { list.Close(); }});
    ASSERT_TRUE(Choose("Nastavení", "Konfigurace"));
    auto& doc = dynamic_cast<CKSetDocAdapter&>(*document).Set();
    EXPECT_EQ(doc.GetUnitCount(), 1u);
    EXPECT_FALSE(doc.m_bWriteAllOnOpen);
    EXPECT_TRUE(doc.IsModified());
}

TEST_F(SetCommandsGuiTest, UnitAndTypeDialogsCarryTheirIdsLabelsAndTooltips) {
    ASSERT_NE(OpenSet(kG), nullptr);
    auto& doc = dynamic_cast<CGSetDocAdapter&>(*document).Set();
    {
        CUnitListDlg list(frame, &doc, nullptr);
        ExpectDialogTexts(list, 202000,
                          {{1013, 0, 10000}, {1012, 202003, 10003}, {1008, 202004, 10001}, {1009, 202005, 10002},
                           {1146, 202006, 10007}});
        // A new set has no units, so the counter label starts at zero.
        EXPECT_EQ(LabelOf(list, 1007), "0");
    }
    {
        CUnitDlg older(frame, UnitDialogValues{});
        ExpectDialogTexts(older, 203000,
                          {{1002, 0, 10008}, {1003, 0, 10009}, {1004, 0, 10011}, {1005, 0, 10011}, {1006, 0, 10011},
                           {1008, 0, 10011}, {1011, 0, 10010}});
    }
    {
        CGUnitDlg g(frame, GUnitDialogValues{}, false, nullptr);
        ExpectDialogTexts(g, 203000,
                          {{1002, 0, 10008}, {1003, 0, 10009}, {1004, 0, 10012}, {1011, 0, 10010},
                           {1126, 30726004, 10014}, {1136, 30726005, 10015}, {1137, 30726006, 10016},
                           {1144, 0, 10013}});
    }
    {
        CProgramTypeDlg type(frame);
        ExpectDialogTexts(type, 161000,
                          {{1114, 161002, 10118}, {1022, 161003, 10118}, {1023, 161004, 10118}, {1059, 161005, 10118}});
    }
    {
        CDeviceTypeDlg type(frame);
        type.m_nDeviceType = 1;
        ExpectDialogTexts(type, 30728000, {{1114, 30728002, 10117}, {1022, 30728003, 10117}, {1023, 30728004, 10117}});
    }
}

TEST_F(SetCommandsGuiTest, TheGUnitDialogRefusesTooManyDevicesAndWarnsOfATakenAddress) {
    ASSERT_NE(OpenSet(kG), nullptr);
    GUnitDialogValues values;
    values.address = 7;
    std::vector<std::string> messages;
    // 29 devices are refused and the dialog stays open. 28 passes, and the warning about the
    // address follows, but it does not prevent the OK.
    ModalScript script({[](wxDialog& unit) {
                            TypeText(unit, 1004, "29");
                            ClickButton(unit, wxID_OK);
                        },
                        [&](wxDialog& box) { messages.push_back(TakeMessage(box)); },
                        [](wxDialog& unit) {
                            TypeText(unit, 1004, "28");
                            ClickButton(unit, wxID_OK);
                        },
                        [&](wxDialog& box) { messages.push_back(TakeMessage(box)); }});
    // The last argument tells the dialog whether an address is in use; here only 7 is, the one the
    // values start with.
    CGUnitDlg dialog(frame, values, false, [](long address) { return address == 7; });
    EXPECT_EQ(dialog.ShowModal(), wxID_OK);
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0], Text(58250));
    EXPECT_EQ(messages[1], Text(58252));
    EXPECT_EQ(dialog.GetValues().count, 28);
}

TEST_F(SetCommandsGuiTest, TheMonthlyFilesOpenFromTheFileMenuOnlyForANamedSet) {
    ASSERT_NE(OpenSet(kG), nullptr);
    // Without a set name both commands are disabled.
    document->Core().m_strName.clear();
    EXPECT_FALSE(Choose("Soubor", "Otevři Archív"));
    EXPECT_FALSE(Choose("Soubor", "Otevři Události"));
    document->Core().m_strName = "Dum";
    // The open-data dialog lists the set's months; cancelled, nothing opens.
    bool listed = false;
    // Casting inside the step proves which dialog came up; its name and mode are read before
    // Cancel ends it.
    ModalScript script({[&](wxDialog& months) {
        auto* dialog = dynamic_cast<COpenDataDlg*>(&months);
        listed = dialog && dialog->m_strConfigName == "Dum" && dialog->m_nMode == CDataFileLists::kArchive;
        months.EndModal(wxID_CANCEL);
    }});
    EXPECT_TRUE(Choose("Soubor", "Otevři Archív"));
    EXPECT_TRUE(listed);
    // The set itself is the only document left, so the cancelled dialog opened nothing.
    EXPECT_EQ(manager->GetDocumentsVector().size(), 1u);
}

TEST_F(SetCommandsGuiTest, PrintPreviewAndExportOfTheFocusedListComeFromTheFileMenu) {
    ASSERT_NE(OpenSet(kG), nullptr);
    EXPECT_NE(MenuItem("Soubor", "Export dat"), wxNOT_FOUND);
    EXPECT_TRUE(Choose("Soubor", "Náhled tisku"));
    // The preview opens in its own top-level window, not as a modal dialog, so it is given time to
    // appear and then searched for.
    Pump(200);
    bool preview = false;
    for (wxWindow* w : wxTopLevelWindows)
        if (auto* p = dynamic_cast<wxPreviewFrame*>(w)) {
            preview = true;
            // Closing a top-level window only schedules its deletion, so the loop can go on; the
            // Pump after it lets the deletion happen.
            p->Close(true);
        }
    Pump(100);
    EXPECT_TRUE(preview);
}

TEST_F(SetCommandsGuiTest, TheGlobalLevelsOpenFromTheProgramMenu) {
    ASSERT_NE(OpenSet(kOlder), nullptr);
    // The exchange levels must be missing for the older family before the G family is opened to
    // use them.
    EXPECT_EQ(MenuItem("Program", "Globální výměnné"), wxNOT_FOUND);
    manager->CloseDocuments(true);
    Pump(50);
    ASSERT_NE(OpenSet(kG), nullptr);
    std::vector<wxString> titles;
    // One step for each of the two commands: it notes the title and cancels. The order of the
    // titles therefore shows which command opened which dialog.
    ModalScript script({[&](wxDialog& d) { titles.push_back(d.GetTitle()); d.EndModal(wxID_CANCEL); },
                        [&](wxDialog& d) { titles.push_back(d.GetTitle()); d.EndModal(wxID_CANCEL); }});
    EXPECT_TRUE(Choose("Program", "Globální překryvné"));
    EXPECT_TRUE(Choose("Program", "Globální výměnné"));
    EXPECT_EQ(titles, (std::vector<wxString>{wxString::FromUTF8(Text(159000)), wxString::FromUTF8(Text(30732000))}));
}
