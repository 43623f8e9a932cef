// Printing and export of the report lists of a set window: the commands
// reach the active list the way a menu sends them, exports are compared
// byte for byte, and printed pages are rendered to PDF through cairo.
#include <cairo-pdf.h>
#include <cairo.h>
#include <wx/dcgraph.h>
#include <wx/graphics.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/print.h>
#include <wx/uiaction.h>

#include <fstream>
#include <sstream>

#include "config/gui/programs/program_dialogs.h"
#include "config/gui/tests/set_window_test_support.h"
#include "foundation/frame/frame_ids.h"
#include "foundation/gui/file_chooser.h"
#include "platform/cp1250.h"
#include "testsupport/modal_script.h"
#include "views/group_lists.h"
#include "views/list_printout.h"
#include "views/program_type_question.h"

using namespace set_window_test;

namespace {

// Answers every message box with OK, remembering their messages.
class DialogAnswers : public wxModalDialogHook {
public:
    std::vector<std::string> messages;

    // Any result other than wxID_NONE becomes the return value of ShowModal and the dialog is
    // never shown. The hook therefore has to collect the text here, before it answers.
    int Enter(wxDialog* dialog) override {
        // The program-type dialog is the test's to answer.
        if (dynamic_cast<CProgramTypeDlg*>(dialog)) return wxID_NONE;
        std::string text;
        for (wxWindow* child : dialog->GetChildren())
            if (auto* label = dynamic_cast<wxStaticText*>(child)) text += label->GetLabel().ToStdString(wxConvUTF8);
        // A message dialog may be native and have no child labels, so its text is asked from the
        // object as well.
        if (auto* box = dynamic_cast<wxMessageDialog*>(dialog)) text += box->GetMessage().ToStdString(wxConvUTF8);
        messages.push_back(text);
        return wxID_OK;
    }
    void Exit(wxDialog*) override {}
};

// Binary mode keeps CR LF as written, which the byte comparisons depend on. A file that cannot be
// opened gives an empty string.
std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Each value is led by its tab, so HourValues("18") is twenty-four times "\t18" and can follow a
// program's name directly.
std::string HourValues(const std::string& value) {
    std::string line;
    for (int h = 0; h < 24; ++h) line += "\t" + value;
    return line;
}

// The expected texts are UTF-8, because Export converts the Windows-1250 file before it is
// compared.
const std::string kProgramHeading =
    "Program\t\t\t\t\t\t\t\tHodiny/Teplota\r\n\t0\t1\t2\t3\t4\t5\t6\t7\t8\t9\t10\t11\t12\t13\t14\t15\t16\t17\t18\t19\t20\t"
    "21\t22\t23\r\n";
const std::string kDays = "\tpondělí\túterý\tstředa\tčtvrtek\tpátek\tsobota\tneděle\r\n";

// The question hook is a plain function without access to the fixture, so its answer and its call
// count live in globals that SetUp resets for each test. A false g_answerType plays the user's
// cancel.
bool g_answerType = true;
int g_questions = 0;
int g_type = 0;
bool AnswerType(wxWindow*, int* type) {
    ++g_questions;
    *type = g_type;
    return g_answerType;
}

// Replaces the three places where a command would wait for a user: message boxes go to answers,
// the file chooser returns exportPath, and the program type question goes to AnswerType. Tests set
// exportPath or the globals first, then send the command and look at what was recorded.
class SetListPrint : public SetWindowTest {
protected:
    void SetUp() override {
        SetWindowTest::SetUp();
        answers.Register();
        // The export's file dialog, answered with the test's path.
        SetFileChooserHook([this](const FileChoiceRequest& request, std::string* path) {
            ++fileDialogs;
            chosenFrom = request.startPath;
            *path = exportPath;
            return true;
        });
        // The earlier question is kept for TearDown and also for the test that needs the real
        // dialog back.
        previousQuestion = SetProgramTypeQuestion(&AnswerType);
        g_answerType = true;
        g_questions = 0;
        g_type = 0;
    }
    void TearDown() override {
        SetProgramTypeQuestion(previousQuestion);
        answers.Unregister();
        SetFileChooserHook(nullptr);
        // Closing a preview only queues its deletion, so the window list stays intact while the
        // loop walks it. The pump below then frees the frames before the base fixture takes down
        // the main frame.
        for (wxWindow* w : wxTopLevelWindows)
            if (dynamic_cast<wxPreviewFrame*>(w)) w->Close(true);
        Pump(50);
        SetWindowTest::TearDown();
    }
    void Open(Family family) {
        set = OpenSet(family);
        ASSERT_NE(set, nullptr);
        frame->Raise();
        Pump(50);
    }
    // Focuses the list (it becomes the active list) and sends the command
    // through the main frame as its menu does.
    void Command(CSetListView* list, int id) {
        frame->Raise();
        Pump(50);
        // An empty list has no row to click, so the click goes to the middle of its width, 5
        // pixels above the bottom edge.
        const wxPoint point = list->GetItemCount() > 0
                                  ? RowPoint(list, 0)
                                  : list->ClientToScreen(wxPoint(list->GetClientSize().x / 2, list->GetClientSize().y - 5));
        sim.MouseMove(point);
        sim.MouseClick();
        // The simulated click travels through the windowing system, so it gets a longer pump than
        // a posted event. The command must not be sent before the focus has moved, or it would
        // reach another list.
        Pump(300);
        wxCommandEvent command(wxEVT_MENU, WxId(id));
        command.SetEventObject(frame);
        // The frame handles the event before this call returns, so a caller can look for the
        // exported file or the preview straight afterwards.
        frame->ProcessWindowEvent(command);
        Pump(50);
    }
    std::string Export(CSetListView* list, const std::string& name) {
        // Must be set before the command, because the file chooser hook copies it while the
        // command runs.
        exportPath = folder + "/" + name;
        Command(list, ID_FILE_EXPORT);
        return platform::Cp1250ToUtf8(ReadBytes(exportPath));
    }
    wxPreviewFrame* PreviewFrame() {
        for (wxWindow* w : wxTopLevelWindows)
            if (auto* preview = dynamic_cast<wxPreviewFrame*>(w)) return preview;
        return nullptr;
    }

    CSetChildFrameBase* set = nullptr;
    DialogAnswers answers;
    wxUIActionSimulator sim;
    std::string exportPath, chosenFrom;
    int fileDialogs = 0;
    ProgramTypeQuestion previousQuestion = nullptr;
};

TEST_F(SetListPrint, ANewSetExportsItsBasicProgramAndTheHeadingsOfItsGroupList) {
    for (Family family : {kG, kOlder}) {
        SCOPED_TRACE(family == kG ? "G" : "older");
        Open(family);
        EXPECT_EQ(Export(set->GetProgramList(), "programs.txt"),
                  kProgramHeading + "Základní program" + HourValues("18") + "\r\n");
        // The "all" row is no group.
        EXPECT_EQ(Export(set->GetGroupList(), "groups.txt"), "Skupina\t\t\tPřiřazené programy\r\n" + kDays);
        // The counter runs on over both families: two exports in the first round make 2, two more
        // in the second make 4.
        EXPECT_EQ(fileDialogs, family == kG ? 2 : 4);
        EXPECT_EQ(chosenFrom, "Seznam skupin.txt");
        // CR LF and Windows-1250 bytes: "Přiřazené" holds three one-byte letters.
        EXPECT_EQ(ReadBytes(folder + "/groups.txt").substr(0, 19), "Skupina\t\t\tP\xF8i\xF8" "azen\xE9");
        manager->CloseDocuments(true);
        Pump(50);
    }
    EXPECT_TRUE(answers.messages.empty());
}

TEST_F(SetListPrint, RoomListsExportThePositionAlsoWhileItsColumnIsHidden) {
    for (Family family : {kG, kOlder}) {
        SCOPED_TRACE(family == kG ? "G" : "older");
        Open(family);
        AddUnits(1, 2);
        settings.bShowPositionColumn = FALSE;
        // Changing the setting does not alter an open list by itself; the update with HINT_DISPLAY
        // makes the panes apply it.
        document->UpdatePanes(nullptr, HINT_DISPLAY);
        Pump(50);
        const std::string own = family == kG ? "\tVlastní (pro místnost): 1" : "\tVlastní: 1";
        std::string week;
        // One cell for each of the seven days, each led by its tab.
        for (int d = 0; d < 7; ++d) week += own;
        // In each row the group cell is empty: the tab after 01-01 opens it and the tab that
        // begins week ends it. The G family has one column more, the type, here MI. The line end
        // is cut from kDays and written again before the first room.
        const std::string expected =
            family == kG ? "\t\t\t\t\tPřiřazené programy\r\nZařízení\tTyp\tPozice\tSkupina" + kDays.substr(0, kDays.size() - 2) +
                               "\r\nMístnost 1/01\tMI\t01-01\t" + week + "\r\nMístnost 1/02\tMI\t01-02\t" + week + "\r\n"
                         : "\t\t\t\t\tPřiřazené programy\r\nMístnost\tPozice\tSkupina" + kDays.substr(0, kDays.size() - 2) +
                               "\r\nMístnost 1/01\t01-01\t" + week + "\r\nMístnost 1/02\t01-02\t" + week + "\r\n";
        EXPECT_EQ(Export(set->GetRoomList(), "rooms.txt"), expected);
        // The settings outlast this round, so the column is switched back on before the next
        // family opens its window.
        settings.bShowPositionColumn = TRUE;
        manager->CloseDocuments(true);
        Pump(50);
    }
}

TEST_F(SetListPrint, ASortedGroupListExportsInItsOrderWithoutTheAllRow) {
    Open(kOlder);
    for (int i = 0; i < 3; ++i) document->AddGroup();
    Pump(50);
    CSetListView* groups = set->GetGroupList();
    // Two sorts by the same column leave it in descending order, which moves the "all" row to the
    // end. The export then has to leave that row out by what it is and not by its place at the
    // top.
    groups->SortByColumn(0);
    groups->SortByColumn(0);
    ASSERT_EQ(Names(groups).back(), wxString::FromUTF8("Všechny místnosti"));
    // Seven tabs for seven days without a program.
    const std::string empty = "\t\t\t\t\t\t\t\r\n";
    EXPECT_EQ(Export(groups, "groups.txt"), "Skupina\t\t\tPřiřazené programy\r\n" + kDays + "Skupina 3" + empty +
                                                "Skupina 2" + empty + "Skupina 1" + empty);
}

TEST_F(SetListPrint, AnExportThatCannotBeWrittenIsReported) {
    Open(kG);
    // A folder where the file should go: the written file cannot replace it.
    const std::string blocked = folder + "/blocked.txt";
    // The inner folder x keeps blocked.txt from being an empty folder that could simply be removed
    // to make room.
    ASSERT_EQ(std::system(("mkdir -p '" + blocked + "/x'").c_str()), 0);
    Export(set->GetProgramList(), "blocked.txt");
    // An assertion, because the next line reads the first message.
    ASSERT_EQ(answers.messages.size(), 1u);
    EXPECT_NE(answers.messages[0].find("nelze uložit"), std::string::npos) << answers.messages[0];
}

TEST_F(SetListPrint, ThePreviewOfAGProgramListAsksForTheTypeAndACancelPrintsNothing) {
    Open(kG);
    g_answerType = false;
    Command(set->GetProgramList(), ID_FILE_PRINT_PREVIEW);
    EXPECT_EQ(g_questions, 1);
    EXPECT_EQ(PreviewFrame(), nullptr);

    g_answerType = true;
    Command(set->GetProgramList(), ID_FILE_PRINT_PREVIEW);
    EXPECT_EQ(g_questions, 2);
    wxPreviewFrame* preview = PreviewFrame();
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->GetTitle(), document->GetUserReadableName());
    // The group list asks nothing.
    preview->Close(true);
    // Until this pump the closed preview is still among the top-level windows, and PreviewFrame
    // could return it in place of the group list's own.
    Pump(50);
    Command(set->GetGroupList(), ID_FILE_PRINT_PREVIEW);
    EXPECT_EQ(g_questions, 2);
    EXPECT_NE(PreviewFrame(), nullptr);
}

TEST_F(SetListPrint, TheProgramTypeDialogGivesTheChosenTypeAndItsCancelEndsThePrint) {
    Open(kG);
    {
        CProgramTypeDlg dialog(frame);
        EXPECT_EQ(dialog.GetTitle(), wxString::FromUTF8("Typ programu"));
        // DialogAnswers returns wxID_NONE for this dialog, so it really opens and the script can
        // work its buttons.
        ModalScript script({[](wxDialog& d) {
            EXPECT_EQ(LabelOf(d, CProgramTypeDlg::IDC_BOILER), "pro boiler po úsecích");
            ChooseRadio(d, CProgramTypeDlg::IDC_BOILER);
            ClickButton(d, wxID_OK);
        }});
        ASSERT_EQ(dialog.ShowModal(), wxID_OK);
        EXPECT_EQ(dialog.m_nType, PROGTYPE_BOILER);
    }
    // The set windows ask through the dialog; a cancel prints nothing.
    SetProgramTypeQuestion(previousQuestion);
    // With the real question back in place the command opens CProgramTypeDlg. The count of one
    // step below shows that the dialog appeared, so the absent preview comes from the cancel and
    // not from a command that went astray.
    ModalScript cancel({[](wxDialog& d) { ClickButton(d, wxID_CANCEL); }});
    Command(set->GetProgramList(), ID_FILE_PRINT_PREVIEW);
    EXPECT_EQ(cancel.StepsRun(), 1u);
    EXPECT_EQ(PreviewFrame(), nullptr);
}

// Renders a printout's pages into a PDF file in printer pixels (one pixel a
// point), as the printer would get them.
struct PrintedPage {
    // A half-open range: endRow is the first row that is no longer on the page, so the next page
    // starts with it.
    int firstRow, endRow;
    std::string footer;
    std::vector<std::string> texts;
};

// Owns the surface, the cairo context and the wxGCDC drawing on it. A printout only borrows the
// DC, so it must finish its pages before the printer is destroyed.
class PdfPrinter {
public:
    PdfPrinter(const std::string& path, wxSize page) : m_page(page) {
        m_surface = cairo_pdf_surface_create(path.c_str(), page.x, page.y);
        m_cr = cairo_create(m_surface);
        m_dc = std::make_unique<wxGCDC>(wxGraphicsRenderer::GetCairoRenderer()->CreateContextFromNativeContext(m_cr));
    }
    ~PdfPrinter() {
        // The DC draws through m_cr and has to go first. Finishing the surface completes the PDF,
        // so the file can be read only after the printer is gone.
        m_dc.reset();
        cairo_destroy(m_cr);
        cairo_surface_finish(m_surface);
        cairo_surface_destroy(m_surface);
    }
    wxDC& DC() { return *m_dc; }
    // Does by hand what wxPrinter does before a job. Everything the printout measures with must be
    // set before OnPreparePrinting. Equal resolutions for screen and printer keep the scale at one
    // to one.
    void Begin(CListPrintout& printout) {
        printout.SetDC(m_dc.get());
        printout.SetPPIPrinter(96, 96);
        printout.SetPPIScreen(96, 96);
        printout.SetPageSizePixels(m_page.x, m_page.y);
        printout.SetPaperRectPixels(wxRect(wxPoint(0, 0), m_page));
        printout.OnPreparePrinting();
    }
    PrintedPage Print(CListPrintout& printout, int page) {
        EXPECT_TRUE(printout.OnPrintPage(page));
        // Ends the current PDF page, so the file gets one page per call, whatever page number was
        // asked for.
        cairo_show_page(m_cr);
        const ListPagePlan& plan = printout.GetLastPlan();
        // The footer is taken as the last text of the plan, so a plan must put it there and can
        // never be empty.
        PrintedPage printed{plan.firstRow, plan.endRow, plan.texts.back().text, {}};
        for (const PrintText& t : plan.texts) printed.texts.push_back(t.text);
        return printed;
    }

private:
    wxSize m_page;
    cairo_surface_t* m_surface;
    cairo_t* m_cr;
    std::unique_ptr<wxGCDC> m_dc;
};

// Searches the raw bytes, so it relies on page dictionaries being stored uncompressed and spelled
// this way. The page tree's "/Type /Pages" also matches the search and is told apart by its
// twelfth character.
int PdfPageCount(const std::string& path) {
    const std::string pdf = ReadBytes(path);
    int pages = 0;
    for (size_t at = pdf.find("/Type /Page"); at != std::string::npos; at = pdf.find("/Type /Page", at + 1))
        if (pdf.compare(at, 12, "/Type /Pages") != 0) ++pages;
    return pages;
}

class SetListPdf : public SetListPrint {
protected:
    // The row pitch of the job's print font on a page of the given width.
    int RowPitch(const ListPrintJob& job, int width) {
        // The probe needs the width of the real page, because a wide table shrinks its font to fit
        // and the row pitch shrinks with it. PrintPages checks that both pitches agree.
        PdfPrinter probe(folder + "/probe.pdf", wxSize(width, 2000));
        return MakeListPrintData(probe.DC(), job, 96, wxSize(width, 2000))->metrics.rowPitch;
    }
    ListPrintJob Job(CSetListView* list, int type = 0) {
        ListPrintJob job;
        job.report = list->ReadReport();
        job.title = document->GetDocumentTitle();
        job.font = settings.logFont;
        job.programType = type;
        return job;
    }
    // Prints pages on paper whose usable height holds tenths / 10 pitches.
    std::vector<PrintedPage> PrintPages(const ListPrintJob& job, int tenths, const std::vector<int>& order,
                                        int* pageCount, const std::string& pdf) {
        const int width = 1800;
        const int p = RowPitch(job, width);
        // Five pitches go to what is not rows. With p = 20 and tenths = 399 the height is 100 +
        // 798: 39 rows take 780, and a 40th would need 800. Multiplying before dividing keeps the
        // fraction.
        const wxSize page(width, 5 * p + tenths * p / 10);
        CListPrintout printout(job);
        std::vector<PrintedPage> pages;
        {
            // The inner block destroys the printer, and so completes the PDF, before the caller
            // counts its pages.
            PdfPrinter printer(pdf, page);
            printer.Begin(printout);
            EXPECT_EQ(printout.GetPrintData()->metrics.rowPitch, p);
            int minPage = 0, from = 0, to = 0;
            printout.GetPageInfo(&minPage, pageCount, &from, &to);
            for (int k : order) pages.push_back(printer.Print(printout, k));
            // Releases the print data, so it comes after the last page; the check below the block
            // expects none left.
            printout.OnEndPrinting();
        }
        EXPECT_EQ(printout.GetPrintData(), nullptr);
        return pages;
    }
};

TEST_F(SetListPdf, RowsFillEveryPageAndNoPageIsLeftBlank) {
    Open(kOlder);
    for (int i = 0; i < 79; ++i) document->AddGroup();
    Pump(50);
    const ListPrintJob job = Job(set->GetGroupList());
    // The document gained 79 groups and the list also shows the "all" row, which the report must
    // not contain.
    ASSERT_EQ(job.report.rows.size(), 79u);
    const std::string title = document->GetDocumentTitle();

    // 39.9 pitches: 39 rows a page; the 79th row gets a third page.
    int count = 0;
    std::string pdf = folder + "/79.pdf";
    std::vector<PrintedPage> pages = PrintPages(job, 399, {1, 2, 3}, &count, pdf);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(PdfPageCount(pdf), 3);
    const int ranges[3][2] = {{0, 39}, {39, 78}, {78, 79}};
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(pages[k].firstRow, ranges[k][0]);
        EXPECT_EQ(pages[k].endRow, ranges[k][1]);
        EXPECT_EQ(pages[k].footer, "Strana č." + std::to_string(k + 1) + " (" + title + ")");
    }
    EXPECT_NE(std::find(pages[2].texts.begin(), pages[2].texts.end(), "Skupina 79"), pages[2].texts.end());

    // 78 rows at exactly 39 pitches: two full pages.
    ListPrintJob shorter = job;
    // Only the copied report gets shorter; the document keeps its 79 groups.
    shorter.report.rows.pop_back();
    pdf = folder + "/78.pdf";
    // The tight case: with p = 20 the usable 780 is exactly 39 rows. If the last row did not count
    // as fitting, 38 rows a page would turn 78 rows into three pages.
    pages = PrintPages(shorter, 390, {1, 2}, &count, pdf);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(PdfPageCount(pdf), 2);
    EXPECT_EQ(pages[1].firstRow, 39);
    EXPECT_EQ(pages[1].endRow, 78);
}

TEST_F(SetListPdf, PageTwoOfAGProgramListPrintedAloneShowsTheProgramsAfterPageOne) {
    Open(kG);
    // Programs of type 1 between the hourly ones: "P1" ... "P12".
    auto& doc = static_cast<CGSetDocAdapter*>(document)->Set();
    for (int i = 1; i <= 12; ++i) {
        WORD key = 0;
        // The key of the new program comes back through the pointer and is used below to find and
        // name it.
        doc.AddProgram(PROGTYPE_PERIODS, &key, nullptr);
        std::lock_guard lock(doc.m_csLists);
        doc.m_programs.Find(key)->m_strName = "P" + std::to_string(i);
        doc.AddProgram(PROGTYPE_HOURS, &key, nullptr);
    }
    // The names were written straight into the document, so the list has to be refreshed before
    // Job reads its report.
    document->UpdateAllViews(HINT_PROGRAMS);
    Pump(50);
    const ListPrintJob job = Job(set->GetProgramList(), PROGTYPE_PERIODS);

    // Ten pitches hold five two-row programs.
    int count = 0;
    // Twelve programs of two rows are 24 rows, at ten a page three pages. Page two is printed
    // without page one, so its start at P6 must come from the layout and not from what was printed
    // before.
    const std::vector<PrintedPage> pages = PrintPages(job, 100, {2}, &count, folder + "/programs.pdf");
    EXPECT_EQ(count, 3);
    std::vector<std::string> names;
    for (const std::string& t : pages[0].texts)
        if (t.size() >= 2 && t[0] == 'P' && std::isdigit(static_cast<unsigned char>(t[1]))) names.push_back(t);
    EXPECT_EQ(names, (std::vector<std::string>{"P6", "P7", "P8", "P9", "P10"}));
    EXPECT_NE(std::find(pages[0].texts.begin(), pages[0].texts.end(), "Čas / Teplota"), pages[0].texts.end());
    // The file holds just the one page asked for, although the job counts three.
    EXPECT_EQ(PdfPageCount(folder + "/programs.pdf"), 1);
}

TEST_F(SetListPdf, AWideTableShrinksItsFontOntoThePageAndANarrowOneIsCentred) {
    Open(kG);
    AddUnits(1, 2);
    const ListPrintJob job = Job(set->GetRoomList());
    PdfPrinter printer(folder + "/wide.pdf", wxSize(3000, 1000));
    const auto wide = MakeListPrintData(printer.DC(), job, 96, wxSize(3000, 1000));
    ASSERT_LT(wide->metrics.columns.Width(), 3000);
    // The space left over is halved: a table 2000 wide on 3000 gets a margin of 500.
    EXPECT_EQ(wide->metrics.leftMargin, (3000 - wide->metrics.columns.Width()) / 2);

    // Half the natural width, so the table cannot fit without a smaller font.
    const int page = wide->metrics.columns.Width() / 2;
    const auto narrow = MakeListPrintData(printer.DC(), job, 96, wxSize(page, 1000));
    EXPECT_LT(narrow->font.GetPixelSize().y, wide->font.GetPixelSize().y);
    // Text widths do not shrink exactly in step with the font size, so a tenth over the page is
    // accepted. The lower bound catches a font made far too small: for a page of 1000 the width
    // may lie from 500 to 1100.
    EXPECT_LE(narrow->metrics.columns.Width(), page + page / 10);
    EXPECT_GE(narrow->metrics.columns.Width(), page / 2);
}

}  // namespace
