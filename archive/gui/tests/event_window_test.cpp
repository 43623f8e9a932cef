// The event window driven as a user drives it: its menu, its toolbar, the
// filter dialog and the list's header, over a small month of events.
#include <gtest/gtest.h>
#include <unistd.h>
#include <wx/checklst.h>
#include <wx/dcmemory.h>
#include <wx/docview.h>
#include <wx/filedlg.h>
#include <wx/modalhook.h>
#include <wx/uiaction.h>
#include <wx/wx.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "archive/archive_records.h"
#include "archive/data_files.h"
#include "archive/gui/event_app_services.h"
#include "archive/gui/event_document.h"
#include "archive/gui/event_filter_dlg.h"
#include "archive/gui/event_list_view.h"
#include "archive/gui/event_printout.h"
#include "archive/gui/event_view.h"
#include "foundation/frame/app_host.h"
#include "foundation/frame/tests/frame_test_support.h"
#include "foundation/gui/view_hint.h"
#include "foundation/settings/settings.h"
#include "platform/cp1250.h"
#include "platform/program_folder.h"
#include "testsupport/modal_script.h"

using namespace frame_test;

namespace {

EVENTREC Event(BYTE day, BYTE hour, BYTE minute, BYTE second, WORD source, WORD code, WORD param = 0) {
    EVENTREC e;
    e.day = day, e.hour = hour, e.minute = minute, e.second = second;
    e.source = source, e.code = code, e.param = param;
    return e;
}

// Appending creates a missing file and lengthens an existing one, which lets a test grow a month
// that is already open. Each record takes exactly EVENTREC_SIZE bytes.
void AppendEvents(const std::string& path, const std::vector<EVENTREC>& events) {
    std::ofstream out(path, std::ios::binary | std::ios::app);
    for (const EVENTREC& e : events) {
        BYTE bytes[EVENTREC_SIZE];
        EncodeEventRec(e, bytes);
        out.write(reinterpret_cast<const char*>(bytes), EVENTREC_SIZE);
    }
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The file dialog is given the file as if the user had chosen it; the name
// it offered is kept.
class FileDialogAnswer : public wxModalDialogHook {
public:
    // The hook works from construction to destruction, so the object must exist before the command
    // that opens the file dialog.
    explicit FileDialogAnswer(std::string path) : m_path(std::move(path)) { Register(); }
    ~FileDialogAnswer() override { Unregister(); }
    wxString offered;

protected:
    int Enter(wxDialog* dialog) override {
        auto* files = dynamic_cast<wxFileDialog*>(dialog);
        // Any other dialog that comes up meanwhile is cancelled without being shown, so it cannot
        // block the test.
        if (!files) return wxID_CANCEL;
        // Read before SetPath replaces the name that the program offered.
        offered = files->GetFilename();
        const wxString wanted = wxString::FromUTF8(m_path);
        files->SetPath(wanted);
        // The file chooser takes the path over on its own time.
        WaitFor([&] { return files->GetPath() == wanted; }, 5000);
        // An answer other than wxID_NONE keeps the dialog from being shown, and the caller goes on
        // as if OK had been pressed.
        return wxID_OK;
    }
    void Exit(wxDialog*) override {}

private:
    std::string m_path;
};

// The fixture answers for the application: settings, unit names, the data-file lists, the choice
// of a month and requests to open documents. The last two are also logged in asked and opened, so
// a test can check what the window requested.
class EventWindowTest : public ::testing::Test, public IAppHost, public IEventAppServices {
protected:
    // IAppHost
    Settings& GetSettings() override { return settings; }
    // IEventAppServices: the application's answers, from the test's folder.
    bool FindUnitName(const std::string&, WORD address, std::string* name, std::vector<std::string>*) override {
        // Only address 5 has a name. The other sources make the list fall back to its own wording,
        // such as "ŘJ č.07" for source 7.
        if (address != 5) return false;
        *name = unitName;
        return true;
    }
    CDataFileLists& DataFiles() override { return lists; }
    bool IsClientMode() const override { return false; }
    bool ChooseDataMonth(wxWindow*, int kind, const std::string& configName, WORD* year, WORD* month) override {
        asked.push_back(std::to_string(kind) + " " + configName);
        *year = 2004, *month = 3;
        return true;
    }
    wxDocument* OpenDocumentOfType(const std::string& path, const std::string& kind, const std::string& replacePath,
                                   bool noActivate) override {
        // The path is logged without the temporary folder, whose name differs in each run. It must
        // be at least as long as the folder's name, or substr throws.
        opened.push_back(kind + " " + path.substr(folder.size()));
        for (auto node = manager->GetDocuments().GetFirst(); node; node = node->GetNext()) {
            auto* doc = static_cast<wxDocument*>(node->GetData());
            const std::string file = doc->GetFilename().ToStdString(wxConvUTF8);
            // With a replacePath, the document showing that file loads the new path. Without one,
            // only a document already showing the path itself is reloaded, and only under
            // noActivate. No new document is created here, so other requests end with nullptr.
            if (file == (replacePath.empty() ? path : replacePath) && (noActivate || !replacePath.empty())) {
                doc->OnOpenDocument(wxString::FromUTF8(path));
                doc->UpdateAllViews();
                return doc;
            }
        }
        return nullptr;
    }

    void SetUp() override {
        char cwd[4096];
        if (getcwd(cwd, sizeof cwd)) workingFolder = cwd;
        // A writable array, because mkdtemp puts the real name in place of the X letters.
        char tmpl[] = "/tmp/zolvanta-events-XXXXXX";
        folder = mkdtemp(tmpl);
        platform::SetProgramFolder(folder);
        mkdir((folder + "/Data").c_str(), 0777);
        // The file name carries the month as yymm, so 0403 is March 2004.
        march = folder + "/Data/Dum.0403.kef";
        // Arrival order is not time order; one record came twice.
        AppendEvents(march, {Event(4, 10, 0, 0, 7, 1), Event(3, 8, 30, 59, 0, EVENT_CONFIG_START),
                             Event(3, 8, 31, 0, 5, 14, 5), Event(3, 8, 0, 0, 5, 20), Event(3, 8, 0, 0, 5, 20)});
        // February exists and January does not, which gives the month change one step that works
        // and one that finds no file.
        AppendEvents(folder + "/Data/Dum.0402.kef", {Event(1, 1, 0, 0, 0, 1)});
        // Scanned after both files are written, since the step to another month goes by these
        // lists.
        lists.Scan(folder + "/Data");
        SetAppHost(this);
        SetEventAppServices(this);
        ASSERT_TRUE(window.Open(wxPoint(0, 0), wxSize(1000, 700)));
        frame = window.frame;
        manager = window.manager;
        RegisterEventDocumentTemplate(*manager);
        Pump(100);
    }
    void TearDown() override {
        // The window closes while the hosts are still set, because closing writes the column
        // widths into the settings.
        window.Close();
        SetEventAppServices(nullptr);
        SetAppHost(nullptr);
        // Opening an archive makes the program folder the current one.
        if (!workingFolder.empty() && chdir(workingFolder.c_str()) != 0) ADD_FAILURE() << "chdir";
        std::system(("rm -rf '" + folder + "'").c_str());
    }

    CUdalDocView* Open(const std::string& path) {
        wxDocument* doc = manager->CreateDocument(wxString::FromUTF8(path), wxDOC_SILENT);
        Pump(100);
        // List() and the tests use this pointer, so they need an Open that succeeded first.
        document = dynamic_cast<CUdalDocAdapter*>(doc);
        return doc ? dynamic_cast<CUdalDocView*>(doc->GetFirstView()) : nullptr;
    }
    CUdalView* List() { return static_cast<CUdalDocView*>(document->GetFirstView())->GetList(); }

    // The cell texts of the list as the control shows them.
    std::vector<std::string> Column(int column) {
        // Read from the control and not from the document, so that sorting, filtering and the
        // wording of the cells are all part of the check.
        std::vector<std::string> cells;
        for (long row = 0; row < List()->GetItemCount(); ++row)
            cells.push_back(List()->GetItemText(row, column).ToStdString(wxConvUTF8));
        return cells;
    }

    bool ChooseMenu(const wxString& popup, const wxString& text) { return frame_test::ChooseMenu(frame, popup, text); }
    bool ClickTool(int command) { return frame_test::ClickTool(frame, command); }
    std::string OperationPane() {
        // Brings the panes up to date first, so the text is not left over from before the last
        // command.
        frame->UpdateStatusPanes();
        return frame->GetPaneText(frame->CommandToPaneIndex(ID_INDICATOR_OPERATION)).ToStdString(wxConvUTF8);
    }
    bool OperationPaneEnabled() {
        frame->UpdateStatusPanes();
        return frame->IsPaneEnabled(frame->CommandToPaneIndex(ID_INDICATOR_OPERATION));
    }

    Settings settings;
    CDataFileLists lists;
    std::string folder, march, workingFolder;
    DocumentFrame window;
    CMainFrame* frame = nullptr;
    wxDocManager* manager = nullptr;
    CUdalDocAdapter* document = nullptr;
    std::vector<std::string> opened, asked;
    std::string unitName = "Kotelna";
};

TEST_F(EventWindowTest, ListShowsTheMonthInTimeOrderWithTheWindowsBars) {
    ASSERT_NE(Open(march), nullptr);
    EXPECT_EQ(frame->GetToolBarId(), 131u);
    EXPECT_NE(frame->GetMenuBar()->FindMenu("Data"), wxNOT_FOUND);
    // Five records give four rows: the doubled one of 08:00:00 appears once, and 10:00:00 comes
    // last because it belongs to the 4th, the others to the 3rd.
    EXPECT_EQ(Column(kEventTime), (std::vector<std::string>{"08:00:00", "08:30:59", "08:31:00", "10:00:00"}));
    // Source 0 is shown as the program itself, source 5 by the name from FindUnitName, and source
    // 7 by its number because no name is found.
    EXPECT_EQ(Column(kEventSource), (std::vector<std::string>{"Kotelna", "Program", "Kotelna", "ŘJ č.07"}));
    EXPECT_EQ(Column(kEventText)[0], "Neznámá událost č.20");
    EXPECT_EQ(OperationPane(), " ");
    EXPECT_FALSE(OperationPaneEnabled());
}

TEST_F(EventWindowTest, ExportThroughTheMenuWritesTheRowsInTheListsOrder) {
    ASSERT_NE(Open(march), nullptr);
    const std::string target = folder + "/export.txt";
    FileDialogAnswer answer(target);
    ASSERT_TRUE(ChooseMenu("Soubor", "Export"));
    ASSERT_TRUE(WaitFor([&] { return access(target.c_str(), F_OK) == 0; }, 5000));
    const std::string text = ReadFile(target);
    // The export is in code page 1250 with CR LF line ends, so the UTF-8 literal is converted
    // before the bytes are compared.
    const std::string expected = platform::Utf8ToCp1250(
        "Datum\tČas\tZdroj\tUdálost\r\n"
        "03.03.2004\t08:00:00\tKotelna\tNeznámá událost č.20\r\n"
        "03.03.2004\t08:30:59\tProgram\tSpuštění konfigurace.\r\n");
    EXPECT_EQ(text.substr(0, expected.size()), expected);
    // The heading and the four rows of the list, each ended by a line feed.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 5);
    EXPECT_EQ(answer.offered, wxString::FromUTF8("Seznam událostí.txt"));
}

TEST_F(EventWindowTest, TimeFilterThroughTheDialogAndMonthChangeSwitchingItOff) {
    ASSERT_NE(Open(march), nullptr);
    // The script must stand before the tool is clicked: the dialog is modal, and the steps run
    // while the click is still being handled.
    ModalScript script({[](wxDialog& d) {
        EXPECT_FALSE(d.FindWindow(CFilterDlg::IDC_START_DAY)->IsEnabled());
        ClickCheckBox(d, CFilterDlg::IDC_TIME_ON);
        EXPECT_TRUE(d.FindWindow(CFilterDlg::IDC_START_DAY)->IsEnabled());
        TypeText(d, CFilterDlg::IDC_START_DAY, "3");
        TypeText(d, CFilterDlg::IDC_START_HOUR, "8");
        TypeText(d, CFilterDlg::IDC_START_MINUTE, "0");
        TypeText(d, CFilterDlg::IDC_END_DAY, "3");
        TypeText(d, CFilterDlg::IDC_END_HOUR, "8");
        TypeText(d, CFilterDlg::IDC_END_MINUTE, "30");
        ClickButton(d, wxID_OK);
    }});
    ASSERT_TRUE(ClickTool(ID_FILTER));
    // Exactly one dialog came up, so the values were accepted without a message box.
    ASSERT_EQ(script.StepsRun(), 1u);
    // 8:30:59 lies in the minute 8:30, 8:31:00 does not.
    EXPECT_EQ(Column(kEventTime), (std::vector<std::string>{"08:00:00", "08:30:59"}));
    EXPECT_EQ(OperationPane(), "Filtr: od 8:00 3.3. do 8:30 3.3.");
    EXPECT_TRUE(OperationPaneEnabled());

    ASSERT_TRUE(ChooseMenu("Data", U("Předchozí")));
    // The filter had to go with the month: February's only event, on the 1st at 01:00, lies
    // outside the range set for March and would be hidden.
    EXPECT_EQ(document->Events().Month(), 2);
    EXPECT_EQ(Column(kEventTime), (std::vector<std::string>{"01:00:00"}));
    EXPECT_EQ(OperationPane(), " ");
    // No file for the month before: nothing happens.
    ASSERT_TRUE(ChooseMenu("Data", U("Předchozí")));
    EXPECT_EQ(document->Events().Month(), 2);
}

TEST_F(EventWindowTest, OutOfRangeTimeKeepsTheDialogOpen) {
    ASSERT_NE(Open(march), nullptr);
    bool stayedOpen = false;
    std::string message;
    // Three steps for three moments: the filter dialog, the message box over it, and the filter
    // dialog again once the message is gone.
    ModalScript script({[&](wxDialog& d) {
                            ExpectDialogTexts(d, 211000,
                                              {{CFilterDlg::IDC_TIME_ON, 211002, 10099},
                                               {CFilterDlg::IDC_START_DAY, 0, 10100},
                                               {CFilterDlg::IDC_END_MINUTE, 0, 10101},
                                               {CFilterDlg::IDC_SOURCE_ON, 211002, 10102},
                                               {CFilterDlg::IDC_SOURCES, 0, 10103}});
                            ClickCheckBox(d, CFilterDlg::IDC_TIME_ON);
                            // One above the highest value that the message allows.
                            TypeText(d, CFilterDlg::IDC_END_MINUTE, "61");
                            ClickButton(d, wxID_OK);
                        },
                        [&](wxDialog& box) { message = TakeMessage(box); },
                        [&](wxDialog& d) {
                            // The list of sources exists in the filter dialog and not in a message
                            // box, so finding it shows which dialog is still up.
                            stayedOpen = d.FindWindow(CFilterDlg::IDC_SOURCES) != nullptr;
                            // Ends the modal loop; without it the menu command would not return.
                            d.EndModal(wxID_CANCEL);
                        }});
    ASSERT_TRUE(ChooseMenu("Data", "Filtr"));
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(message, "Zadejte celé číslo mezi 0 a 60.");
    // The rejected input must not have reached the document, although the box was already ticked
    // in the dialog.
    EXPECT_FALSE(document->Events().filter.timeOn);
}

TEST_F(EventWindowTest, SourceFilterHidesTheUncheckedSources) {
    ASSERT_NE(Open(march), nullptr);
    ModalScript script({[](wxDialog& d) {
        ClickCheckBox(d, CFilterDlg::IDC_SOURCE_ON);
        auto* sources = dynamic_cast<wxCheckListBox*>(d.FindWindow(CFilterDlg::IDC_SOURCES));
        // A failed ASSERT leaves only this lambda, not the whole test.
        ASSERT_NE(sources, nullptr);
        ASSERT_TRUE(sources->IsEnabled());
        // The entries are found by the name shown, here the one the fixture gives for address 5.
        const int kotelna = sources->FindString("Kotelna");
        ASSERT_NE(kotelna, wxNOT_FOUND);
        EXPECT_TRUE(sources->IsChecked(kotelna));
        sources->Check(kotelna, false);
        ClickButton(d, wxID_OK);
    }});
    ASSERT_TRUE(ChooseMenu("Data", "Filtr"));
    // Both rows of source 5 disappear, and the other two keep their time order.
    EXPECT_EQ(Column(kEventSource), (std::vector<std::string>{"Program", U("ŘJ č.07").ToStdString(wxConvUTF8)}));
    EXPECT_EQ(OperationPane(), "Filtr: dle zdroje");
}

TEST_F(EventWindowTest, HeaderClicksSortBySourceDescendingAcrossAReload) {
    ASSERT_NE(Open(march), nullptr);
    // The simulated mouse acts on the real screen, so the window has to be in front.
    frame->Raise();
    Pump(200);
    CUdalView* list = List();
    // The header sits above the rows: the middle of the source column's title.
    const int x = list->GetColumnWidth(0) + list->GetColumnWidth(1) + list->GetColumnWidth(2) / 2;
    wxRect firstRow;
    ASSERT_TRUE(list->GetItemRect(0, firstRow));
    // The rows begin at y = 0 of the main window and the header lies just above. With rows 20
    // pixels high the point is 14 pixels above the first row.
    const wxPoint header = list->GetMainWindow()->ClientToScreen(wxPoint(x, 0)) - wxPoint(0, firstRow.height / 2 + 4);
    wxUIActionSimulator sim;
    // The first click sorts the column upwards, the second turns the order round.
    for (int click = 0; click < 2; ++click) {
        sim.MouseMove(header);
        Pump(100);
        sim.MouseClick();
        // Apart enough not to make a double click.
        Pump(700);
    }
    // The state is the column number plus one, negative for descending; the added one lets column
    // 0 have a sign as well.
    ASSERT_EQ(list->GetSortState(), -(kEventSource + 1));
    // The order goes by source number, 7, 5, 5, 0, and not by the text shown: by name "Program"
    // would come before "Kotelna".
    EXPECT_EQ(Column(kEventSource), (std::vector<std::string>{U("ŘJ č.07").ToStdString(wxConvUTF8), "Kotelna",
                                                              "Kotelna", "Program"}));
    // The file grew: the data-file list shows it, the window reloads.
    AppendEvents(march, {Event(5, 9, 0, 0, 9, 2)});
    // The scan has to come before the reload, so that the list already shows the larger size of
    // the file.
    lists.Scan(folder + "/Data");
    wxCommandEvent reload(wxEVT_MENU, WxId(ID_FILE_RELOAD));
    static_cast<CUdalDocView*>(document->GetFirstView())->GetEventFrame()->GetEventHandler()->ProcessEvent(reload);
    Pump(50);
    EXPECT_EQ(Column(kEventSource).front(), U("ŘJ č.09").ToStdString(wxConvUTF8));
    EXPECT_EQ(list->GetItemCount(), 5);
}

TEST_F(EventWindowTest, RestingMouseSelectsTheRowWithAutomaticSelection) {
    // Set before the window opens, so the list has both values from the start.
    settings.bAutoSelect = TRUE;
    settings.nAutoSelectTime = 50;
    ASSERT_NE(Open(march), nullptr);
    frame->Raise();
    Pump(200);
    CUdalView* list = List();
    wxRect row;
    ASSERT_TRUE(list->GetItemRect(2, row));
    wxUIActionSimulator sim;
    // The row's rectangle is in the control's coordinates, header included.
    const wxPoint at = list->ClientToScreen(row.GetPosition() + wxPoint(20, row.height / 2));
    sim.MouseMove(at);
    Pump(50);
    // A second, small move inside the same row makes sure the list gets a mouse movement there,
    // wherever the pointer was before.
    sim.MouseMove(at + wxPoint(20, 0));
    // The row is selected only after the mouse has rested for the set time, so the state is polled
    // and not read at once.
    EXPECT_TRUE(WaitFor([&] { return list->GetItemState(2, wxLIST_STATE_SELECTED) != 0; }, 3000));
}

TEST_F(EventWindowTest, ColumnWidthsComeFromTheSettingsAndARenameReachesTheSources) {
    settings.anColumnWidth[10] = 77;  // date
    settings.anColumnWidth[13] = -1;  // event: measured
    ASSERT_NE(Open(march), nullptr);
    CUdalView* list = List();
    EXPECT_EQ(list->GetColumnWidth(kEventDate), 77);
    EXPECT_GT(list->GetColumnWidth(kEventText), list->GetColumnWidth(kEventSource));

    // Only the answer of FindUnitName changes; the hint must make the view ask for the names
    // again, with no reload of the file.
    unitName = "Kotelna 2";
    CViewHint rooms(HINT_ROOMS);
    document->UpdateAllViews(nullptr, &rooms);
    EXPECT_EQ(Column(kEventSource)[0], "Kotelna 2");

    list->SetColumnWidth(kEventTime, 91);
    // The width is written back on closing: the time column's 91 is then in slot 11, next to the
    // date's slot 10.
    document->GetFirstView()->GetFrame()->Close();
    Pump(100);
    EXPECT_EQ(settings.anColumnWidth[11], 91);
}

TEST_F(EventWindowTest, OpenConfigurationAndArchiveFromTheMenu) {
    ASSERT_NE(Open(march), nullptr);
    opened.clear();
    ASSERT_TRUE(ChooseMenu("Soubor", U("Otevři konfiguraci")));
    // The paths are relative to the program folder: the configuration's two files lie directly in
    // it, not in Data.
    EXPECT_EQ(opened, (std::vector<std::string>{"KavrelSet /Dum.ksf", "GKavrelSet /Dum.gsf"}));
    opened.clear();
    ASSERT_TRUE(ChooseMenu("Soubor", U("Otevři Archív")));
    EXPECT_EQ(asked, (std::vector<std::string>{"0 Dum"}));
    // The month comes from ChooseDataMonth, which answers March 2004, hence 0403.
    EXPECT_EQ(opened, (std::vector<std::string>{"KavrelArchive /Data/Dum.0403.kaf"}));
}

// Pages of the printout rendered into a bitmap.
TEST_F(EventWindowTest, PrintoutPagesHoldTheUsableHeightInRows) {
    ASSERT_NE(Open(march), nullptr);
    CUdalDoc& doc = document->Events();
    wxBitmap probe(800, 1000);
    wxMemoryDC probeDc(probe);
    // A printout without rows, used only to learn the line height, so that the pages below can be
    // sized in lines.
    CUdalPrintout measure(doc, {}, "Dum.0403.kef", *wxBLACK);
    measure.SetDC(&probeDc);
    measure.SetPPIScreen(96, 96);
    measure.SetPPIPrinter(96, 96);
    measure.OnPreparePrinting();
    const int line = measure.LineHeight();
    ASSERT_GT(line, 0);
    struct Case {
        int rows;
        int lines;  // of the page, three of them not usable
        int pages;
    };
    // A page of 43 lines holds 40 rows: 100 rows need 3 pages, 80 fill exactly 2, and an empty
    // list still prints one. With 42 lines there are 39 rows to a page, so 79 rows need 3.
    for (const Case& c : {Case{100, 43, 3}, Case{80, 43, 2}, Case{0, 43, 1}, Case{79, 42, 3}}) {
        // The 42-line page is one pixel short of 43 lines. If the partial line were counted, 79
        // rows would fit on 2 pages and the case would fail.
        wxBitmap page(800, c.lines * line + (c.lines == 42 ? line - 1 : 0));
        wxMemoryDC dc(page);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        // Each entry is index 0, so the same event is printed again and again; only the number of
        // rows matters here.
        CUdalPrintout printout(doc, std::vector<DWORD>(static_cast<size_t>(c.rows), 0), "Dum.0403.kef", *wxBLACK);
        printout.SetDC(&dc);
        printout.SetPPIScreen(96, 96);
        printout.SetPPIPrinter(96, 96);
        printout.OnPreparePrinting();
        printout.OnBeginPrinting();
        // The document's flag is on between OnBeginPrinting and OnEndPrinting and must be off
        // again afterwards.
        EXPECT_TRUE(doc.printing);
        int minPage = 0, maxPage = 0, from = 0, to = 0;
        printout.GetPageInfo(&minPage, &maxPage, &from, &to);
        EXPECT_EQ(maxPage, c.pages) << c.rows << " rows";
        ASSERT_TRUE(printout.OnPrintPage(maxPage));
        printout.OnEndPrinting();
        EXPECT_FALSE(doc.printing);
        // The bitmap is released from the drawing context before its pixels are read.
        dc.SelectObject(wxNullBitmap);
        // The footer stands one line above the bottom.
        const wxImage image = page.ConvertToImage();
        bool inked = false;
        // Searches the last line but one for a dark pixel, on the last page and also for the empty
        // list.
        for (int y = image.GetHeight() - 2 * line; y < image.GetHeight() - line; ++y)
            for (int x = 0; x < image.GetWidth() && !inked; ++x) inked = image.GetRed(x, y) < 128;
        EXPECT_TRUE(inked) << c.rows << " rows";
    }
}

TEST_F(EventWindowTest, ScreenshotOfTheEventWindow) {
    ASSERT_NE(Open(march), nullptr);
    frame->Raise();
    frame->Refresh();
    frame->Update();
    // Time for the repaint to reach the screen before the picture is taken. The picture is only
    // saved, not compared with another.
    Pump(500);
    ASSERT_TRUE(SaveArtifact(Grab(frame), "event_window.png"));
}

}  // namespace
