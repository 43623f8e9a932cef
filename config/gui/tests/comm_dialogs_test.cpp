/*
 * Drives the communication and modem dialogs of both families through their real controls and
 * checks the values they hand back. Most tests build a dialog from the fixture's values, queue
 * steps in a ModalScript and then call ShowModal, which blocks while the steps type and click. A
 * step that opens a further dialog or message box is followed by a step for that window, so the
 * order of the steps mirrors the nesting. The last test runs the settings command against real
 * documents and looks at the stored fields.
 */
#include <gtest/gtest.h>
#include <unistd.h>
#include <wx/docview.h>
#include <wx/wx.h>

#include <cstdlib>

#include "config/g_kavrel_set_doc.h"
#include "config/gui/dialogs/comm_dlg.h"
#include "config/gui/dialogs/comm_settings_command.h"
#include "config/gui/dialogs/modem_dlg.h"
#include "config/gui/set_document.h"
#include "config/gui/set_view.h"
#include "foundation/message_box.h"
#include "config/kavrel_set_doc.h"
#include "foundation/frame/main_frame.h"
#include "foundation/frame/tests/frame_test_support.h"
#include "foundation/gui/file_chooser.h"
#include "links/modem_lines.h"
#include "platform/program_folder.h"
#include "res/string_table.h"
#include "testsupport/modal_script.h"

using frame_test::Pump;

namespace {

// Fetches expected wording from the string table, so that the tests follow a change of text there.
std::string Text(unsigned id) { return std::string(res::LoadString(id)); }

// The controls both communication dialogs share.
const std::vector<ControlTexts> kSharedControls = {
    {544, 0, 10017},     {545, 0, 10018},     {546, 0, 10019},     {547, 0, 10020},     {548, 0, 10021},
    {552, 0, 10022},     {553, 0, 10023},     {549, 201009, 10025}, {550, 201010, 10024}, {551, 201011, 10026},
    {1057, 0, 10027},    {1058, 0, 10028},    {1055, 0, 10029},    {1056, 0, 10030},    {1076, 201020, 10031},
    {1077, 0, 10032},    {1078, 155000, 10033}, {1065, 201017, 10034}, {1066, 201018, 0}, {1180, 0, 0}};

// The controls that a modem connection greys. They exist in the dialogs of both families; 554 is
// left out because the G dialog does not have it.
constexpr int kSerialControls[] = {544, 545, 546, 547, 548, 552, 553, 549, 550, 551};

// Reads a control's current text whatever its class. A missing control, or one of another class,
// gives an empty string, since the casts then yield null.
std::string Value(wxWindow& dialog, int id) {
    wxWindow* w = dialog.FindWindow(id);
    if (auto* t = dynamic_cast<wxTextCtrl*>(w)) return t->GetValue().ToStdString(wxConvUTF8);
    if (auto* c = dynamic_cast<wxComboBox*>(w)) return c->GetValue().ToStdString(wxConvUTF8);
    if (auto* c = dynamic_cast<wxChoice*>(w)) return c->GetStringSelection().ToStdString(wxConvUTF8);
    return {};
}

// Needs a dialog that has every id of the list, because the result of FindWindow is used directly.
// A false result therefore means that all of them are grey.
bool AnyEnabled(wxWindow& dialog) {
    for (int id : kSerialControls)
        if (dialog.FindWindow(id)->IsEnabled()) return true;
    return false;
}

// Supplies an owner window, two made-up modem lines and a set of valid starting values, so the
// tests do not depend on the machine's serial ports.
class CommDialogs : public testing::Test {
protected:
    void SetUp() override {
        // The second name has a bracketed description, which the port list test expects to be cut
        // off.
        SetModemLineSource([] {
            return std::vector<ModemLineDevice>{{"ttyS0", "/dev/ttyS0"}, {"ttyUSB0 (Modem 56k)", "/dev/ttyUSB0"}};
        });
        owner = new wxFrame(nullptr, wxID_ANY, "owner");
        owner->Show();
        values.port = "COM2";
        values.baud = "9600";
        // The access period is above the band, so the older dialog accepts these values when a
        // test leaves them alone.
        values.accessSeconds = 10;
        values.bandSeconds = 4;
    }
    void TearDown() override {
        // The line source and the file chooser hook outlive a single test, so both are put back
        // here even if the test set only one of them.
        SetModemLineSource(nullptr);
        SetFileChooserHook(nullptr);
        owner->Destroy();
    }
    wxFrame* owner = nullptr;
    CommDialogValues values;
};

}  // namespace

TEST_F(CommDialogs, ControlsCarryTheirIdsLabelsAndTooltips) {
    CCommDlg older(owner, values);
    // A copy, so the shared list stays as it is for the G dialog further down.
    std::vector<ControlTexts> olderControls = kSharedControls;
    olderControls.push_back({554, 0, 0});
    olderControls.push_back({1059, 0, 10035});
    ExpectDialogTexts(older, 201000, olderControls);
    // The RTS list keeps the DTR wording of its tooltip.
    EXPECT_EQ(Text(10023), "Řízení směru komunikace DTR signálem");
    auto* parity = dynamic_cast<wxChoice*>(older.FindWindow(547));
    ASSERT_EQ(parity->GetCount(), 5u);
    EXPECT_EQ(parity->GetString(0).ToStdString(wxConvUTF8), "Žádná");
    EXPECT_EQ(dynamic_cast<wxChoice*>(older.FindWindow(545))->GetCount(), 13u);
    EXPECT_EQ(dynamic_cast<wxChoice*>(older.FindWindow(546))->GetString(0), "4");
    EXPECT_EQ(dynamic_cast<wxChoice*>(older.FindWindow(554))->GetString(2).ToStdString(wxConvUTF8), "Znak po znaku");
    // Control 1138 belongs to the G dialog only; in the same way 554 and 1059 are checked below to
    // be absent there.
    EXPECT_EQ(older.FindWindow(1138), nullptr);

    CGCommDlg g(owner, values);
    std::vector<ControlTexts> gControls = kSharedControls;
    // 1066 and 1180 are listed a second time with 10141 in the last column, where the shared list
    // has 0.
    gControls.insert(gControls.end(), {{1138, 30731001, 10140}, {1161, 30731002, 10127}, {1162, 0, 10128},
                                       {1066, 201018, 10141}, {1180, 0, 10141}});
    ExpectDialogTexts(g, 201000, gControls);
    EXPECT_EQ(g.FindWindow(554), nullptr);
    EXPECT_EQ(g.FindWindow(1059), nullptr);

    CModemDlg modem(owner, 0, "123", 0);
    ExpectDialogTexts(modem, 172000, {{1156, 0, 10129}, {1161, 0, 0}, {1162, 0, 0}, {1158, 0, 0}, {1160, 0, 0},
                                {1159, 0, 0}, {1163, 0, 10130}, {1181, 0, 10142}});
    // The access code is a secret: its field masks what is typed.
    EXPECT_TRUE(modem.FindWindow(1181)->HasFlag(wxTE_PASSWORD));
}

TEST_F(CommDialogs, PortListOffersTheSerialDevicesAndTakesATypedName) {
    CCommDlg dialog(owner, values);
    auto* port = dynamic_cast<wxComboBox*>(dialog.FindWindow(544));
    // The devices are offered by short name: "ttyUSB0 (Modem 56k)" becomes "ttyUSB0". The stored
    // "COM2" is not among them and still shows as the value.
    ASSERT_EQ(port->GetCount(), 2u);
    EXPECT_EQ(port->GetString(0), "ttyS0");
    EXPECT_EQ(port->GetString(1), "ttyUSB0");
    EXPECT_EQ(port->GetValue(), "COM2");
    FileChoiceRequest asked;
    // Stands in for the file dialog: it keeps the request for the checks below and answers with a
    // fixed path, so no extra script step is needed for it.
    SetFileChooserHook([&](const FileChoiceRequest& request, std::string* path) {
        asked = request;
        *path = "/tmp/zachyt.txt";
        return true;
    });
    ModalScript script({[](wxDialog& d) {
        TypeText(d, 544, "COM10");
        ClickButton(d, 1078);
        // Entry 3 of the speed list is the 2400 expected below.
        ChooseEntry(d, 545, 3);
        ClickButton(d, wxID_OK);
    }});
    ASSERT_EQ(dialog.ShowModal(), wxID_OK);
    EXPECT_EQ(dialog.Values().port, "COM10");
    EXPECT_EQ(dialog.Values().baud, "2400");
    EXPECT_EQ(dialog.Values().captureFile, "/tmp/zachyt.txt");
    EXPECT_EQ(asked.title, Text(58131));
    EXPECT_EQ(asked.wildcard, "Textové soubory (*.txt)|*.txt|Vše (*.*)|*.*");
    EXPECT_EQ(asked.defaultExt, "txt");
    EXPECT_TRUE(asked.save);
}

TEST_F(CommDialogs, OlderFamilyRefusesAPeriodTheLinkCannotPollWith) {
    // Equal numbers are refused and 5 over 4 is accepted, which puts the limit at an access period
    // greater than the band.
    struct Case {
        const char* access;
        const char* band;
        bool refused;
    } cases[] = {{"0", "0", true}, {"4", "4", true}, {"5", "4", false}};
    for (const Case& c : cases) {
        CCommDlg dialog(owner, values);
        std::string message;
        // A refused case uses all three steps: the entry, the message, and Cancel in the dialog
        // that stayed open. An accepted case closes on the first step, so the message stays empty.
        ModalScript script({[&](wxDialog& d) {
                                TypeText(d, 1057, c.access);
                                TypeText(d, 1058, c.band);
                                ClickButton(d, wxID_OK);
                            },
                            [&](wxDialog& box) { message = TakeMessage(box); },
                            [](wxDialog& d) { ClickButton(d, wxID_CANCEL); }});
        EXPECT_EQ(dialog.ShowModal(), c.refused ? wxID_CANCEL : wxID_OK) << c.access << "/" << c.band;
        EXPECT_EQ(message, c.refused ? Text(201050) : "") << c.access << "/" << c.band;
    }
    // The G family's dialog takes the numbers as typed.
    CGCommDlg g(owner, values);
    // Access 0 with the band of 4 from the fixture would be refused by the older dialog.
    ModalScript script({[](wxDialog& d) {
        TypeText(d, 1057, "0");
        ClickButton(d, wxID_OK);
    }});
    EXPECT_EQ(g.ShowModal(), wxID_OK);
    EXPECT_EQ(g.Values().accessSeconds, 0u);
}

TEST_F(CommDialogs, ModemRadioOpensTheModemDialogAndGreysTheSerialControls) {
    // A line and a number are stored but the modem flag is not set, so the dialog starts with its
    // serial controls enabled.
    values.modemLine = 0;
    values.modemDial = "111";
    CGCommDlg dialog(owner, values);
    EXPECT_TRUE(AnyEnabled(dialog));
    std::string caps[5];
    bool greyed = false;
    // Choosing the radio button opens the modem dialog from inside the first step. The second step
    // runs in that dialog and the third again in the outer one.
    ModalScript script({[](wxDialog& d) { ChooseRadio(d, 1161); },
                        [&](wxDialog& modem) {
                            EXPECT_EQ(modem.GetId(), 172);
                            auto* lines = dynamic_cast<wxChoice*>(modem.FindWindow(1156));
                            EXPECT_EQ(lines->GetCount(), 2u);
                            EXPECT_EQ(lines->GetSelection(), 0);
                            // The captions are read after the line has changed from 0 to 1, so
                            // they describe the newly chosen line.
                            ChooseEntry(modem, 1156, 1);
                            int i = 0;
                            for (int id : {1161, 1162, 1158, 1160, 1159}) caps[i++] = LabelOf(modem, id);
                            TypeText(modem, 1163, "0212345678");
                            TypeText(modem, 1181, "4321");
                            ClickButton(modem, wxID_OK);
                        },
                        [&](wxDialog& d) {
                            // Recorded while the dialog is still up, straight after the modem
                            // dialog was accepted. Both radio buttons must stay usable, or the
                            // user could not get back to the modem dialog.
                            greyed = !AnyEnabled(d);
                            EXPECT_TRUE(d.FindWindow(1161)->IsEnabled());
                            EXPECT_TRUE(d.FindWindow(1162)->IsEnabled());
                            ClickButton(d, wxID_OK);
                        }});
    ASSERT_EQ(dialog.ShowModal(), wxID_OK);
    EXPECT_EQ(script.StepsRun(), 3u);
    EXPECT_TRUE(greyed);
    EXPECT_EQ(caps[0], "Hlasový (telefon)");
    EXPECT_EQ(caps[1], "Modemová data");
    EXPECT_EQ(caps[2], "115200 B/s");
    EXPECT_EQ(caps[3], "Ano");
    EXPECT_EQ(caps[4], "2.0");
    EXPECT_TRUE(dialog.Values().modem);
    EXPECT_EQ(dialog.Values().modemLine, 1);
    // The phone number and the access code are stored as one string joined by "@".
    EXPECT_EQ(dialog.Values().modemDial, "0212345678@4321");
}

TEST_F(CommDialogs, DialStringSplitsIntoTheModemFieldsAndJoinsBack) {
    struct Case {
        const char* code;  // typed; nullptr: Cancel
        const char* dial;
        int line;
    } cases[] = {{"0", "0212345678", 1}, {"77", "0212345678@77", 1}, {nullptr, "0212345678@4321", 0}};
    for (const Case& c : cases) {
        // Each case starts from the same stored string, whatever the one before it did.
        values.modem = TRUE;
        values.modemLine = 0;
        values.modemDial = "0212345678@4321";
        CGCommDlg dialog(owner, values);
        EXPECT_FALSE(AnyEnabled(dialog));  // a modem set opens with the serial controls grey
        std::string phone, code;
        ModalScript script({[](wxDialog& d) { ClickButton(d, 1162); },
                            [&](wxDialog& modem) {
                                phone = Value(modem, 1163);
                                code = Value(modem, 1181);
                                ChooseEntry(modem, 1156, 1);
                                if (!c.code) return ClickButton(modem, wxID_CANCEL);
                                TypeText(modem, 1181, c.code);
                                ClickButton(modem, wxID_OK);
                            },
                            [](wxDialog& d) { ClickButton(d, wxID_OK); }});
        // The outer dialog is accepted in every case, also after Cancel in the modem dialog.
        ASSERT_EQ(dialog.ShowModal(), wxID_OK);
        EXPECT_EQ(phone, "0212345678");
        EXPECT_EQ(code, "4321");
        EXPECT_EQ(dialog.Values().modemDial, c.dial);
        EXPECT_EQ(dialog.Values().modemLine, c.line);
    }
}

TEST_F(CommDialogs, AccessCodeAboveFiveDigitsIsRefused) {
    CModemDlg dialog(owner, 0, "123", 0);
    std::string message;
    // 100000 brings the message and leaves the dialog open, so the third step can correct the
    // entry to 99999, the highest code accepted.
    ModalScript script({[](wxDialog& d) {
                            TypeText(d, 1181, "100000");
                            ClickButton(d, wxID_OK);
                        },
                        [&](wxDialog& box) { message = TakeMessage(box); },
                        [](wxDialog& d) {
                            TypeText(d, 1181, "99999");
                            ClickButton(d, wxID_OK);
                        }});
    ASSERT_EQ(dialog.ShowModal(), wxID_OK);
    // The message names the permitted range, 0 to 99999.
    EXPECT_EQ(message, res::FormatString(61714, 0L, 99999L));
    EXPECT_EQ(dialog.GetAccessCode(), 99999u);
}

TEST_F(CommDialogs, TheStoredLineStaysSelectedBehindALineWithoutAName) {
    SetModemLineSource([] {
        return std::vector<ModemLineDevice>{{"", "/dev/ttyS0"}, {"ttyS1", "/dev/ttyS1"}, {"ttyS2", "/dev/ttyS2"}};
    });
    CModemDlg dialog(owner, 2, "123", 0);
    auto* lines = dynamic_cast<wxChoice*>(dialog.FindWindow(1156));
    ASSERT_EQ(lines->GetCount(), 2u);
    EXPECT_EQ(lines->GetStringSelection(), "ttyS2");
    ModalScript script({[](wxDialog& d) { ClickButton(d, wxID_OK); }});
    ASSERT_EQ(dialog.ShowModal(), wxID_OK);
    // The result is the line number 2, not the list position 1.
    EXPECT_EQ(dialog.GetLine(), 2);
}

TEST_F(CommDialogs, ModemDialogWithoutLinesStaysEmpty) {
    SetModemLineSource([] { return std::vector<ModemLineDevice>{}; });
    CModemDlg dialog(owner, 3, "123", 0);
    EXPECT_EQ(dynamic_cast<wxChoice*>(dialog.FindWindow(1156))->GetCount(), 0u);
    EXPECT_EQ(LabelOf(dialog, 1158), "");
    EXPECT_EQ(dialog.GetLine(), 3);
}

TEST_F(CommDialogs, TheCommandStoresTheDialogsValuesInTheDocument) {
    // mkdtemp replaces the six X characters in place, so this has to be a writable array.
    char tmpl[] = "/tmp/zolvanta-commdlg-XXXXXX";
    const std::string folder = mkdtemp(tmpl);
    platform::SetProgramFolder(folder);
    wxDocManager* manager = nullptr;
    CMainFrame* frame = frame_test::CreateDocumentFrame(&manager);
    ASSERT_NE(frame, nullptr);
    RegisterSetDocumentTemplates(*manager);
    // Fetches a template by its registration index: 0 is the G family, 1 the older one.
    auto templ = [&](int i) { return static_cast<wxDocTemplate*>(manager->GetTemplates().Item(i)->GetData()); };

    auto* g = dynamic_cast<CGSetDocAdapter*>(templ(0)->CreateDocument(wxEmptyString, wxDOC_NEW));
    ASSERT_NE(g, nullptr);
    g->OnNewDocument();
    ModalScript gScript({[](wxDialog& d) { ChooseRadio(d, 1161); },
                         [](wxDialog& modem) {
                             TypeText(modem, 1163, "0212345678");
                             TypeText(modem, 1181, "4321");
                             ClickButton(modem, wxID_OK);
                         },
                         [](wxDialog& d) { ClickButton(d, wxID_OK); }});
    EXPECT_TRUE(RunCommunicationSettings(frame, *g));
    EXPECT_EQ(g->Set().m_nModemLine, 0);
    EXPECT_EQ(g->Set().m_strModemDial, "0212345678@4321");
    EXPECT_TRUE(g->Set().m_bConfigured);

    auto* older = dynamic_cast<CKSetDocAdapter*>(templ(1)->CreateDocument(wxEmptyString, wxDOC_NEW));
    ASSERT_NE(older, nullptr);
    older->OnNewDocument();
    // The older family's command first shows a question; the button clicked there leads on to the
    // dialog.
    ModalScript olderScript({[](wxDialog& question) { ClickButton(question, wxID_HIGHEST + 1000 + IDNO); },
                             [](wxDialog& d) {
                                 TypeText(d, 1057, "7");
                                 TypeText(d, 1058, "3");
                                 ClickButton(d, wxID_OK);
                             }});
    EXPECT_TRUE(RunCommunicationSettings(frame, *older));
    EXPECT_EQ(olderScript.StepsRun(), 2u);
    // The dialog works in seconds and the document in milliseconds: 7 becomes 7000 and 3 becomes
    // 3000.
    EXPECT_EQ(older->Set().m_nAccessPeriod, 7000u);
    EXPECT_EQ(older->Set().m_nForbiddenBand, 3000u);

    // The frame and its documents go first, so the folder is removed only after they are done with
    // it.
    frame_test::DestroyDocumentFrame(frame, manager);
    std::system(("rm -rf '" + folder + "'").c_str());
}
