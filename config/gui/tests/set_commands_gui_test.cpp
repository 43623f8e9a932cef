// The set windows' menus driven as a user drives them: the File commands of
// the document manager, the unit list with its unit dialogs, the service
// commands with their questions and the password, the rename and insert
// commands, and the operation pane.
#include <filesystem>

#include "config/gui/set_command_ids.h"
#include "foundation/settings/settings.h"
#include "res/string_table.h"
#include "set_window_test_support.h"
#include "testsupport/modal_script.h"

using namespace set_window_test;

namespace {

std::string Text(unsigned id) { return std::string(res::LoadString(id)); }

// Clicks the button of a message box whose label holds the text.
void Answer(wxDialog& box, const wxString& label) {
    for (wxWindow* child : box.GetChildren()) {
        auto* button = dynamic_cast<wxButton*>(child);
        if (!button || !button->GetLabel().Contains(label)) continue;
        wxCommandEvent click(wxEVT_BUTTON, button->GetId());
        click.SetEventObject(button);
        button->GetEventHandler()->ProcessEvent(click);
        return;
    }
    ADD_FAILURE() << "no button " << label;
}
void Yes(wxDialog& box) { Answer(box, "Ano"); }

std::string MessageText(wxDialog& box) {
    std::string text;
    for (wxWindow* child : box.GetChildren())
        if (auto* s = dynamic_cast<wxStaticText*>(child)) text += s->GetLabel().ToStdString(wxConvUTF8);
    return text;
}

class SetCommandsGuiTest : public SetWindowTest {
protected:
    void RequestExit(int exitCode) override { exits.push_back(exitCode); }

    // The item of the menu bar's popup (by its title) whose label starts
    // with the text; wxNOT_FOUND when there is none.
    int MenuItem(const char* popup, const char* text) {
        wxMenuBar* bar = frame->GetMenuBar();
        const int index = bar ? bar->FindMenu(wxString::FromUTF8(popup)) : wxNOT_FOUND;
        if (index == wxNOT_FOUND) return wxNOT_FOUND;
        for (wxMenuItem* item : bar->GetMenu(index)->GetMenuItems())
            if (!item->IsSeparator() && item->GetItemLabelText().StartsWith(wxString::FromUTF8(text)))
                return item->GetId();
        return wxNOT_FOUND;
    }
    // Opens the menu (its items come up to date) and chooses the item;
    // false when it is missing or disabled.
    bool Choose(const char* popup, const char* text) {
        const int id = MenuItem(popup, text);
        wxMenu* menu = nullptr;
        if (id == wxNOT_FOUND || !frame->GetMenuBar()->FindItem(id, &menu)) return false;
        menu->UpdateUI(frame);
        if (!menu->IsEnabled(id)) return false;
        menu->SendEvent(id);
        Pump(50);
        return true;
    }
    bool IsChecked(const char* popup, const char* text) {
        const int id = MenuItem(popup, text);
        wxMenu* menu = nullptr;
        if (id == wxNOT_FOUND || !frame->GetMenuBar()->FindItem(id, &menu)) return false;
        menu->UpdateUI(frame);
        return menu->IsChecked(id);
    }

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
    EXPECT_TRUE(Choose("Zobrazit", "Teploty"));
    EXPECT_TRUE(IsChecked("Zobrazit", "Spotřeby"));
    EXPECT_TRUE(document->Core().m_bShowConsumption);
    manager->CloseDocuments(true);
    Pump(50);
    ASSERT_NE(OpenSet(kOlder), nullptr);
    EXPECT_EQ(MenuItem("Servis", "Připnout komunikaci"), wxNOT_FOUND);
    EXPECT_NE(MenuItem("Servis", "Nulování spotřeb tepla"), wxNOT_FOUND);
}

TEST_F(SetCommandsGuiTest, SaveAndCloseFromTheSetWindowsFileMenu) {
    ASSERT_NE(OpenSet(kOlder), nullptr);
    const std::string path = folder + "/Chata.ksf";
    document->SetFilename(wxString::FromUTF8(path), true);
    document->SetDocumentSaved(true);
    document->Modify(true);
    ASSERT_TRUE(Choose("Soubor", "Ulož"));
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_FALSE(document->IsModified());
    ASSERT_TRUE(Choose("Soubor", "Zavři"));
    Pump(100);
    EXPECT_TRUE(manager->GetDocumentsVector().empty());
}

TEST_F(SetCommandsGuiTest, AddingAGUnitNamesItsDeviceAfterTheTypeAndReadsTheUnit) {
    ASSERT_NE(OpenSet(kG), nullptr);
    std::string shownName;
    ModalScript script({[](wxDialog& list) { ClickButton(list, 1008); },
                        [&](wxDialog& unit) {
                            ChooseEntry(unit, 1011, 11);
                            TypeText(unit, 1011, "Místnost 12");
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
    EXPECT_FALSE(unit->HasPendingWrite());
    EXPECT_TRUE(doc.IsModified());
}
