/*
 * Drives the application's main window through menu items, toolbar buttons, keys, dropped files
 * and a message from a second start, then checks the documents, recent files and settings that
 * result. A test queues its answer before the command that opens the dialog, because the dialog is
 * answered while the command is still being handled. Commands that open a document are followed by
 * a timed wait on the document list. The tests share one application object: the fixture closes
 * documents and clears answers around each test, but recent files, settings and written set files
 * carry over to later tests.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <wx/choicdlg.h>
#include <wx/dnd.h>
#include <wx/filedlg.h>
#include <wx/fontdlg.h>
#include <wx/stattext.h>

#include <string>
#include <vector>

#include "config/g_kavrel_set_doc.h"
#include "config/kavrel_set_doc.h"
#include "foundation/frame/dib.h"
#include "foundation/frame/frame_ids.h"
#include "foundation/frame/recent_file_list.h"
#include "platform/instance_channel.h"
#include "shell/about_dlg.h"
#include "shell/document_lookup.h"
#include "shell/tests/app_window_support.h"
#include "shell/tests/program_installation.h"

using namespace app_test;

namespace {

// An empty set file (no unit, so no link opens), written by the document of
// its family.
std::string WriteSet(const std::string& name) {
    // Declared first, since the temporary document below is given its address and must not outlive
    // it.
    program_test::SilentDocHost host;
    const std::string path = RunFolders().program + "/" + name;
    // The extension picks the class that writes the file: "Chata.ksf" goes through CKavrelSetDoc
    // and "Byt.gsf" through CGKavrelSetDoc. A failed save is recorded by EXPECT_TRUE, and the path
    // is still returned.
    if (name.ends_with(".ksf"))
        EXPECT_TRUE(CKavrelSetDoc(&host).OnSaveDocument(path));
    else
        EXPECT_TRUE(CGKavrelSetDoc(&host).OnSaveDocument(path));
    return path;
}

// Gives 0 when stat fails. The save test compares the number before and after a command to see
// that a new file took the place of the old one, which works without relying on timestamps.
ino_t Inode(const std::string& path) {
    struct stat st{};
    return stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// UTF-8, so that names with Czech letters compare byte for byte with the paths the tests build.
std::string FileOf(wxDocument* doc) { return doc->GetFilename().ToStdString(wxConvUTF8); }

// Matches the whole path exactly and gives null while no open document has it, so tests call it
// repeatedly inside WaitFor.
wxDocument* OpenDocumentAt(const std::string& path) {
    for (wxDocument* doc : Documents())
        if (FileOf(doc) == path) return doc;
    return nullptr;
}

// The File dialog is given the file as if the user had chosen it, with the
// filter of its kind (the set kinds in their order).
DialogAnswers::Answer PickFile(const std::string& path) {
    // The path is captured by value because the answer runs later, when the caller's string may be
    // gone.
    return [path](wxDialog* dialog) {
        auto* files = dynamic_cast<wxFileDialog*>(dialog);
        EXPECT_NE(files, nullptr);
        // EXPECT_NE records a failure without leaving the lambda, so the null pointer has to be
        // caught here before it is used.
        if (!files) return int(wxID_CANCEL);
        const wxString wanted = wxString::FromUTF8(path);
        files->SetPath(wanted);
        files->SetFilterIndex(path.ends_with(".ksf") ? 1 : 0);
        // The file chooser takes the path over on its own time.
        WaitFor([&] { return files->GetPath() == wanted; }, 5000);
        return int(wxID_OK);
    };
}

// The template choice of File New: the entry chosen and OK clicked, once the
// dialog is up.
DialogAnswers::Answer ChooseEntry(int index, std::vector<wxString>* offered) {
    // The answer keeps only the pointer, so the caller's vector must live until the dialog has
    // closed.
    return [index, offered](wxDialog* dialog) {
        EXPECT_NE(dynamic_cast<wxSingleChoiceDialog*>(dialog), nullptr);
        // wxWidgets' own title, in Czech.
        EXPECT_FALSE(dialog->GetTitle().empty());
        EXPECT_NE(dialog->GetTitle(), "Templates");
        // Queued rather than done at once, so that the choice and the click are handled by the
        // event loop once the dialog is running.
        dialog->CallAfter([dialog, index, offered] {
            for (wxWindow* w : dialog->GetChildren())
                if (auto* list = dynamic_cast<wxListBox*>(w)) {
                    for (unsigned i = 0; i < list->GetCount(); ++i) offered->push_back(list->GetString(i));
                    // Setting the selection from code sends no event; the choice counts only when
                    // the OK event below is handled.
                    list->SetSelection(index);
                }
            wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
            ok.SetEventObject(dialog->FindWindow(wxID_OK));
            dialog->ProcessWindowEvent(ok);
        });
        // No button id is given here, because the queued OK event is what ends the dialog.
        return int(wxID_NONE);
    };
}

// The three ways to a command: its menu item, its toolbar button, its keys.
enum class Way { Menu, Toolbar, Keys };
const char* NameOf(Way way) { return way == Way::Menu ? "menu" : way == Way::Toolbar ? "toolbar" : "keys"; }

class MainWindow : public testing::Test {
protected:
    // Answers are cleared before the documents are closed, so that an answer left over from an
    // earlier test cannot serve a dialog that closing raises.
    void SetUp() override {
        Answers().Clear();
        CloseAllDocuments();
    }
    // Documents are closed before the checks, so a dialog raised by closing still counts against
    // the test that caused it. The final clear keeps a failure here from spreading to the next
    // test.
    void TearDown() override {
        CloseAllDocuments();
        EXPECT_TRUE(Answers().AllAnswered());
        // Compared with an empty vector instead of calling empty(), so that a failure prints the
        // entries themselves.
        EXPECT_EQ(Answers().unexpected, std::vector<wxString>{});
        Answers().Clear();
    }
};

}  // namespace

TEST_F(MainWindow, FileNewOffersTheTwoSetKindsAndCreatesTheChosenOne) {
    struct Case {
        Way way;
        int choice;
        const char* kind;
    };
    // Each way is used once. Entry 0 of the choice must give kKindGSet and entry 1 kKindSet.
    const Case cases[] = {{Way::Menu, 0, kKindGSet}, {Way::Toolbar, 1, kKindSet}, {Way::Keys, 0, kKindGSet}};
    for (const Case& c : cases) {
        SCOPED_TRACE(NameOf(c.way));
        std::vector<wxString> offered;
        Answers().Expect(ChooseEntry(c.choice, &offered));
        // Documents from earlier rounds stay open, so the count is relative: 0 to 1, 1 to 2, then
        // 2 to 3. The new document is the last in the list.
        const size_t before = Documents().size();
        switch (c.way) {
            case Way::Menu: ASSERT_TRUE(ChooseMenu(U("Soubor"), U("Nový"))); break;
            case Way::Toolbar: ASSERT_TRUE(ClickTool(ID_FILE_NEW)); break;
            case Way::Keys: TypeKey('N', wxMOD_CONTROL); break;
        }
        ASSERT_TRUE(WaitFor([&] { return Documents().size() == before + 1; }));
        // The wait above ends at the first new document. Pumping on gives a command that was
        // handled twice the time to create a second one, which the next check would catch.
        Pump(100);
        EXPECT_EQ(Documents().size(), before + 1) << "one command, one document";
        EXPECT_EQ(KindOf(Documents().back()), c.kind);
        EXPECT_EQ(offered.size(), 2u);
        // TearDown checks the answers too; checking here ties a failure to the way named in the
        // trace.
        EXPECT_TRUE(Answers().AllAnswered());
        EXPECT_EQ(Answers().unexpected.size(), 0u);
    }
}

TEST_F(MainWindow, FileOpenOpensTheChosenFileAndTheRecentFilesOpenItAgain) {
    // The order matters: the files are opened in turn, so files[2] ends up newest in the recent
    // list and files[0] oldest.
    const std::vector<std::string> files = {WriteSet("Dům.gsf"), WriteSet("Chata.ksf"), WriteSet("Byt.gsf")};
    const Way ways[] = {Way::Menu, Way::Toolbar, Way::Keys};
    for (size_t i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(NameOf(ways[i]));
        Answers().Expect(PickFile(files[i]));
        switch (ways[i]) {
            case Way::Menu: ASSERT_TRUE(ChooseMenu(U("Soubor"), U("Otevři..."))); break;
            case Way::Toolbar: ASSERT_TRUE(ClickTool(ID_FILE_OPEN)); break;
            case Way::Keys: TypeKey('O', wxMOD_CONTROL); break;
        }
        ASSERT_TRUE(WaitFor([&] { return OpenDocumentAt(files[i]) != nullptr; }));
        EXPECT_TRUE(Answers().AllAnswered());
        EXPECT_EQ(Answers().unexpected.size(), 0u);
    }
    EXPECT_EQ(Documents().size(), 3u);
    // The documents are closed so that the reopened one below must be the only one.
    CloseAllDocuments();

    // The newest first, where the menu keeps the list: after print setup's
    // separator and before the one above Exit.
    wxMenu* file = Frame()->GetMenuBar()->GetMenu(0);
    std::vector<wxString> labels;
    // Separators become "-", so one comparison covers the labels, their order and the grouping.
    // GetItemLabel keeps the ampersands and the key text after the tab, which is why the expected
    // strings carry them.
    for (wxMenuItem* item : file->GetMenuItems()) labels.push_back(item->IsSeparator() ? "-" : item->GetItemLabel());
    const std::vector<wxString> expected = {
        U("&Nový\tCtrl+N"),  U("&Otevři...\tCtrl+O"),
        "-",                 U("Otevři &Archív"),
        U("Otevři &Události"), "-",
        U("Na&stavení tisku..."), "-",
        U("&1 ") + U(files[2].c_str()), U("&2 ") + U(files[1].c_str()),
        U("&3 ") + U(files[0].c_str()), "-",
        U("&Konec"),
    };
    // The comparison is exact, so the history may hold only these three files at this point. An
    // earlier test that adds a recent file could break it.
    EXPECT_EQ(labels, expected);

    // FILE1 plus 1 is the second entry, files[1]. That is "Chata.ksf", hence the kind kKindSet
    // below.
    ASSERT_TRUE(ChooseMenuItem(WxId(ID_FILE_MRU_FILE1) + 1));
    ASSERT_TRUE(WaitFor([&] { return OpenDocumentAt(files[1]) != nullptr; }));
    EXPECT_EQ(Documents().size(), 1u);
    EXPECT_EQ(KindOf(Documents()[0]), kKindSet);
}

TEST_F(MainWindow, ARecentFileThatIsGoneIsReportedAndLeavesTheList) {
    // The path is only named and never written, so opening it has to fail.
    const std::string gone = RunFolders().program + "/Zbořeno.gsf";
    auto* recent = static_cast<CRecentFileList*>(wxGetApp().GetDocManager()->GetFileHistory());
    // Adding it to the history puts it at the front, which makes it the entry that
    // ID_FILE_MRU_FILE1 opens below.
    recent->AddFileToHistory(wxString::FromUTF8(gone));
    wxString text, caption;
    Answers().Expect([&](wxDialog* dialog) {
        caption = dialog->GetTitle();
        for (wxWindow* w : dialog->GetChildren())
            if (auto* t = dynamic_cast<wxStaticText*>(w)) text = t->GetLabel();
        return int(wxID_OK);
    });
    ASSERT_TRUE(ChooseMenuItem(WxId(ID_FILE_MRU_FILE1)));
    EXPECT_EQ(text, U(("Soubor " + gone + " nelze otevřít.").c_str()));
    EXPECT_EQ(caption, U("Chyba"));
    // The whole list is searched, since after a removal the other entries move up and position 0
    // alone would prove little.
    for (size_t i = 0; i < recent->GetCount(); ++i) EXPECT_NE(recent->GetHistoryFile(i), wxString::FromUTF8(gone));
    EXPECT_TRUE(Documents().empty());
}

TEST_F(MainWindow, SaveWritesTheSetAndSaveAsAndCloseReachTheDocument) {
    const std::string path = WriteSet("Sklad.gsf");
    wxGetApp().OpenDocumentFile(path);
    ASSERT_TRUE(WaitFor([&] { return OpenDocumentAt(path) != nullptr; }));
    wxDocument* doc = OpenDocumentAt(path);

    // Ctrl+S and the toolbar's button write the file anew.
    for (Way way : {Way::Keys, Way::Toolbar}) {
        SCOPED_TRACE(NameOf(way));
        // Marks the document as changed, so that the IsModified check after the save can tell
        // whether the save cleared the mark.
        doc->Modify(true);
        const ino_t before = Inode(path);
        if (way == Way::Keys)
            TypeKey('S', wxMOD_CONTROL);
        else
            ASSERT_TRUE(ClickTool(ID_FILE_SAVE));
        // This wait needs a save that puts a new file in place of the old one. Overwriting the
        // same file would keep its inode number and the wait would time out.
        ASSERT_TRUE(WaitFor([&] { return Inode(path) != before; }));
        EXPECT_FALSE(doc->IsModified());
    }

    // Save As and Close as a set window's File menu sends them.
    auto send = [](int command) {
        // The event goes straight to the frame's handlers, without looking for a menu item. The
        // file dialog of Save As is modal, so it has been answered by the time ProcessWindowEvent
        // returns.
        wxCommandEvent event(wxEVT_MENU, WxId(command));
        event.SetEventObject(Frame());
        Frame()->ProcessWindowEvent(event);
        Pump(50);
    };
    const std::string copy = RunFolders().program + "/Sklad 2.gsf";
    Answers().Expect(PickFile(copy));
    send(ID_FILE_SAVE_AS);
    EXPECT_TRUE(program_test::Exists(copy));
    EXPECT_EQ(FileOf(doc), copy);
    auto* recent = static_cast<CRecentFileList*>(wxGetApp().GetDocManager()->GetFileHistory());
    ASSERT_GT(recent->GetCount(), 0u);
    // A document saved under a new name must also become the newest recent file.
    EXPECT_EQ(recent->GetHistoryFile(0).ToStdString(wxConvUTF8), copy);

    send(ID_FILE_CLOSE);
    EXPECT_TRUE(WaitFor([&] { return Documents().empty(); }));
}

TEST_F(MainWindow, PrintSetupFromTheFileMenuOpensThePrinterSetup) {
    wxString shown;
    Answers().Expect([&](wxDialog* dialog) {
        // The test asks only that some dialog came up, so any class name will do. Cancel leaves
        // the printer settings as they were.
        shown = dialog->GetClassInfo()->GetClassName();
        return int(wxID_CANCEL);
    });
    ASSERT_TRUE(ChooseMenu(U("Soubor"), U("Nastavení tisku")));
    EXPECT_TRUE(Answers().AllAnswered());
    EXPECT_FALSE(shown.empty());
}

TEST_F(MainWindow, ADroppedSetOpensAndAFileOfNoKindIsLeftAlone) {
    const std::string set = WriteSet("Dílna.ksf");
    auto* target = dynamic_cast<wxFileDropTarget*>(Frame()->GetDropTarget());
    ASSERT_NE(target, nullptr) << "the main window takes no dropped files";
    wxArrayString files;
    // The text file comes first and is never written, so the test also shows that a file of no
    // kind does not stop the set after it from opening.
    files.Add(wxString::FromUTF8(RunFolders().program + "/poznámky.txt"));
    files.Add(wxString::FromUTF8(set));
    // The drop target is called directly, with no real drag.
    target->OnDropFiles(20, 20, files);
    ASSERT_TRUE(WaitFor([&] { return OpenDocumentAt(set) != nullptr; }));
    EXPECT_EQ(Documents().size(), 1u);
}

TEST_F(MainWindow, AFileNamedToASecondStartOpensInTheRunningProgram) {
    const std::string set = WriteSet("Garáž.gsf");
    // Plays the part of the second start: the path is sent to the default instance socket, and the
    // document opens while WaitFor runs the event loop.
    ASSERT_TRUE(platform::InstanceChannel::SendRaise(platform::DefaultInstanceSocketPath(), set));
    ASSERT_TRUE(WaitFor([&] { return OpenDocumentAt(set) != nullptr; }));
}

TEST_F(MainWindow, AboutFromTheHelpMenuShowsTheVersion) {
    std::vector<wxString> texts;
    Answers().Expect([&](wxDialog* dialog) {
        EXPECT_NE(dynamic_cast<CAboutDlg*>(dialog), nullptr);
        EXPECT_EQ(dialog->GetId(), 100);
        EXPECT_EQ(dialog->GetTitle(), U("O aplikaci Zolvanta"));
        // The texts are gathered in child order, so texts[0] below is the first static text of the
        // dialog.
        for (wxWindow* w : dialog->GetChildren())
            if (auto* text = dynamic_cast<wxStaticText*>(w)) texts.push_back(text->GetLabel());
        return int(wxID_OK);
    });
    ASSERT_TRUE(ChooseMenu(U("Nápověda"), U("O aplikaci")));
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts[0], U("Zolvanta, verze ") + ZOLVANTA_VERSION);
}

TEST_F(MainWindow, TheFontChoiceBecomesTheProgramFontAndMarksTheSettings) {
    Settings& settings = wxGetApp().GetSettings();
    // Cancel changes nothing.
    settings.bConfigDirty = false;
    // A copy and not a reference, as otherwise the comparison after Cancel would set the font
    // against itself.
    const LOGFONT before = settings.logFont;
    Answers().Expect([](wxDialog*) { return int(wxID_CANCEL); });
    ASSERT_TRUE(ChooseMenu(U("Nastavení"), U("Písmo")));
    EXPECT_FALSE(settings.bConfigDirty);
    EXPECT_EQ(std::string(settings.logFont.lfFaceName), before.lfFaceName);

    Answers().Expect([](wxDialog* dialog) {
        auto* fonts = dynamic_cast<wxFontDialog*>(dialog);
        EXPECT_NE(fonts, nullptr);
        if (!fonts) return int(wxID_CANCEL);
        // What the dialog starts from: the program font and text colour.
        EXPECT_EQ(fonts->GetFontData().GetInitialFont().GetFaceName(), "Arial");
        // GetFontData returns a reference to the dialog's own data, so what is set here is what
        // the program reads after OK.
        fonts->GetFontData().SetChosenFont(wxFont(wxFontInfo(14).FaceName("DejaVu Serif").Bold().Italic()));
        fonts->GetFontData().SetColour(wxColour(200, 10, 20));
        return int(wxID_OK);
    });
    ASSERT_TRUE(ChooseMenu(U("Nastavení"), U("Písmo")));
    // The flag was still false after the cancelled dialog, so only this second choice can have set
    // it.
    EXPECT_TRUE(settings.bConfigDirty);
    // A COLORREF keeps red in its lowest byte: 200 is C8, 10 is 0A and 20 is 14, which gives
    // 00140AC8.
    EXPECT_EQ(settings.crText, 0x00140AC8u);
    EXPECT_EQ(std::string(settings.logFont.lfFaceName), "DejaVu Serif");
    EXPECT_EQ(settings.logFont.lfWeight, 700);
    EXPECT_EQ(settings.logFont.lfItalic, 1);
    // In a LOGFONT a negative height means the height of the characters, without the internal
    // leading of the cell.
    EXPECT_LT(settings.logFont.lfHeight, 0);
    EXPECT_EQ(wxGetApp().GetProgramFont().GetFaceName(), "DejaVu Serif");
    // The height in a LOGFONT is a whole number, so half a point is allowed for rounding.
    EXPECT_NEAR(wxGetApp().GetProgramFont().GetFractionalPointSize(), 14.0, 0.5);
}

TEST_F(MainWindow, TheFirstStartSaidThatTheSettingsFileCouldNotBeOpened) {
    // The text was kept from start-up, title first and message after the line break, so no command
    // is sent and no answer is queued.
    EXPECT_EQ(FirstStartBox(), U("Chyba\nNepodařilo se otevřít soubor s konfigurací programu."));
}

TEST_F(MainWindow, TheBackgroundPictureOfTheSettingsIsLoadedAtStartUp) {
    // ASSERT and not EXPECT, because the lines below follow pInfo.
    ASSERT_TRUE(g_dibBackground.IsLoaded());
    EXPECT_EQ(g_dibBackground.pInfo->biWidth, 2);
    EXPECT_EQ(g_dibBackground.pInfo->biBitCount, 24);
}
