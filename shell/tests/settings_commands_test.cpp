/*
 * Takes each settings command through a shown main frame: the test chooses a command, a
 * ModalScript fills in the dialogs that open, and the test then checks the fixture's Settings, the
 * recorded hints and the count of sends. The script has to exist before the command is chosen,
 * because the modal dialog keeps ProcessCommand from returning until a step has closed it. The
 * commands reach the fixture only through the three callbacks bound in SetUp.
 */
#include "shell/settings_commands.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <wx/uiaction.h>
#include <wx/wx.h>

#include <cstdio>

#include "foundation/frame/dib.h"
#include "foundation/frame/splash_wnd.h"
#include "foundation/frame/tests/frame_test_support.h"
#include "foundation/gui/file_chooser.h"
#include "foundation/settings/settings.h"
#include "network/socket_address.h"
#include "res/string_table.h"
#include "shell/net_start_settings.h"
#include "testsupport/modal_script.h"

using namespace frame_test;

namespace {

class SettingsCommands : public testing::Test {
protected:
    void SetUp() override {
        CSplashWnd::EnableSplashScreen(false);
        frame = new CMainFrame;
        ASSERT_TRUE(frame->Create("Zolvanta", wxDefaultPosition, wxSize(900, 700)));
        frame->Show();
        // The callbacks capture the fixture and work on its own members, so the frame must be gone
        // before the fixture is.
        BindSettingsCommands(*frame, {[this]() -> Settings& { return settings; },
                                      [this](unsigned hint) { hints.push_back(hint); },
                                      [this] { ++adminSends; }});
        Pump(100);
    }
    void TearDown() override {
        frame->Destroy();
        // Destroy only schedules a top-level window for deletion; handling events here lets that
        // happen while the members behind the callbacks still exist.
        Pump(50);
    }
    // The command chosen in the main menu.
    bool Choose(int command) {
        Pump(50);  // the menu's enabled states come with an idle pass
        return frame->ProcessCommand(WxId(command));
    }

    CMainFrame* frame = nullptr;
    Settings settings;
    // One entry per call of the hint callback, so a test sees both the value and how often it was
    // sent.
    std::vector<unsigned> hints;
    int adminSends = 0;
};

}  // namespace

TEST_F(SettingsCommands, DisplayCommandStoresTheValuesAndTellsEveryDocument) {
    ModalScript script({[](wxDialog& d) {
        EXPECT_EQ(d.GetId(), 145);
        TypeText(d, 1058, "6");
        ClickButton(d, wxID_OK);
    }});
    ASSERT_TRUE(Choose(ID_SETTINGS_DISPLAY));
    EXPECT_EQ(settings.nGraphSize, 6);
    EXPECT_TRUE(settings.bConfigDirty);
    // The braces make a list of one element with the value 20, so this also checks that exactly
    // one hint was sent.
    EXPECT_EQ(hints, std::vector<unsigned>{20});

    // Graph size 20: refused, and Cancel afterwards leaves the old size.
    std::string message;
    // The refused OK opens a message box, which is the second top dialog; closing it uncovers the
    // settings dialog, which counts as a third. Without the Cancel in that last step the dialog
    // would stay open and Choose would not return.
    ModalScript refused({[](wxDialog& d) {
                             TypeText(d, 1058, "20");
                             ClickButton(d, wxID_OK);
                         },
                         [&](wxDialog& box) { box.EndModal(wxID_OK); },
                         [](wxDialog& d) { ClickButton(d, wxID_CANCEL); }});
    ASSERT_TRUE(Choose(ID_SETTINGS_DISPLAY));
    EXPECT_EQ(refused.StepsRun(), 3u);
    EXPECT_EQ(settings.nGraphSize, 6);
    EXPECT_EQ(hints.size(), 1u);
}

TEST_F(SettingsCommands, DisplayCommandLoadsTheChosenBackgroundPicture) {
    // mkdtemp writes the final name into this array, so it cannot be a string literal pointer.
    char folder[] = "/tmp/zolvanta-display-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string picture = std::string(folder) + "/dlazba.bmp";
    wxImage tile(24, 16);
    tile.SetRGB(wxRect(0, 0, 24, 16), 200, 120, 40);
    ASSERT_TRUE(tile.SaveFile(wxString::FromUTF8(picture), wxBITMAP_TYPE_BMP));
    // The hook answers in place of the file chooser. It holds a reference to the local picture, so
    // it has to be removed before the test ends.
    SetFileChooserHook([&](const FileChoiceRequest&, std::string* path) {
        *path = picture;
        return true;
    });
    ModalScript script({[](wxDialog& d) {
        ClickButton(d, 1075);
        ChooseRadio(d, 1023);
        ClickButton(d, wxID_OK);
    }});
    ASSERT_TRUE(Choose(ID_SETTINGS_DISPLAY));
    SetFileChooserHook(nullptr);
    EXPECT_EQ(settings.strBackgroundFile, picture);
    EXPECT_EQ(settings.nBackgroundMode, 2);
    ASSERT_TRUE(g_dibBackground.IsLoaded());
    EXPECT_EQ(g_dibBackground.bitmap.GetWidth(), 24);
    EXPECT_EQ(hints, std::vector<unsigned>{20});
    // The picture is a global that outlives the fixture; freeing it keeps it out of the tests that
    // follow.
    FreeDib(&g_dibBackground);
    std::remove(picture.c_str());
    rmdir(folder);
}

TEST_F(SettingsCommands, GeneralCommandStoresTheProgramTemperature) {
    ModalScript script({[](wxDialog& d) {
        EXPECT_EQ(d.GetId(), 158);
        TypeText(d, 1110, "21");
        ClickButton(d, wxID_OK);
    }});
    ASSERT_TRUE(Choose(ID_SETTINGS_GENERAL));
    EXPECT_EQ(settings.nDefaultProgramTemp, 21);
}

TEST_F(SettingsCommands, PermittedClientsEditedInTheNetworkDialogReachTheNextNetworkStart) {
    ModalScript script({[](wxDialog& d) {
        EXPECT_EQ(d.GetId(), 174);
        TypeText(d, 1176, "127.0.0.1 10.0.0.0/8");
        ClickButton(d, wxID_OK);
    }});
    ASSERT_TRUE(Choose(ID_SETTINGS_NETWORK));
    EXPECT_EQ(settings.strPermittedClients, "127.0.0.1 10.0.0.0/8");
    EXPECT_TRUE(settings.bConfigDirty);

    const NetSettings start = NetStartSettings(settings, false);
    CPermittedAddresses permitted;
    ASSERT_TRUE(permitted.Parse(start.strPermittedClients));
    // The /8 entry fixes only the top byte, 0x0A, so the lower three bytes may be anything; the
    // top byte 0xC0 below fits neither entry.
    EXPECT_TRUE(permitted.IsPermitted(0x0A010203));   // 10.1.2.3
    EXPECT_FALSE(permitted.IsPermitted(0xC0A80001));  // 192.168.0.1
    EXPECT_EQ(start.nPort, settings.nNetPort);
}

TEST_F(SettingsCommands, CtrlAltEnterChangesTheAdministratorPasswordAndSendsIt) {
    // With a password stored, dialog 209 asks for it before dialog 151 takes the new one, hence
    // two steps.
    SetAdminPassword(settings, "stare");
    ModalScript script({[](wxDialog& d) {
                            EXPECT_EQ(d.GetId(), 209);
                            TypeText(d, 1077, "stare");
                            ClickButton(d, wxID_OK);
                        },
                        [](wxDialog& d) {
                            EXPECT_EQ(d.GetId(), 151);
                            TypeText(d, 1080, "nove");
                            TypeText(d, 1081, "nove");
                            ClickButton(d, wxID_OK);
                        }});
    // Simulated keys go to the window that has the keyboard focus, so the frame must have it
    // before the key is sent.
    frame->Raise();
    frame->SetFocus();
    Pump(100);
    wxUIActionSimulator keys;
    keys.Char(WXK_RETURN, wxMOD_CONTROL | wxMOD_ALT);
    // The key travels through the window system and is handled in a later event pass, so the
    // result is waited for, up to ten seconds.
    ASSERT_TRUE(WaitFor([&] { return adminSends == 1; }, 10000));
    EXPECT_TRUE(CheckAdminPassword(settings, "nove"));

    // A wrong current password through the menu: nothing changes, no message.
    const std::string hash = settings.strAdminPassword;
    ModalScript wrong({[](wxDialog& d) {
        TypeText(d, 1077, "stare");
        ClickButton(d, wxID_OK);
    }});
    ASSERT_TRUE(Choose(ID_SETTINGS_ADMIN));
    // The old password no longer fits after the change above. One step run means that neither a
    // message box nor dialog 151 followed.
    EXPECT_EQ(wrong.StepsRun(), 1u);
    EXPECT_EQ(settings.strAdminPassword, hash);
    EXPECT_EQ(adminSends, 1);
}

TEST_F(SettingsCommands, WithNoPasswordTheAdministratorCommandAsksForANewOne) {
    // Fresh Settings hold no password, so there is nothing to ask for and dialog 151 comes first.
    ModalScript script({[](wxDialog& d) {
        EXPECT_EQ(d.GetId(), 151);
        TypeText(d, 1080, "prvni");
        TypeText(d, 1081, "prvni");
        ClickButton(d, wxID_OK);
    }});
    ASSERT_TRUE(Choose(ID_SETTINGS_ADMIN));
    EXPECT_TRUE(CheckAdminPassword(settings, "prvni"));
    EXPECT_EQ(adminSends, 1);
}
