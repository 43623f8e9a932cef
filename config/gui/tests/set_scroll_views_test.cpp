// The drawing pane of the set windows as a user meets it: it follows what
// is clicked in the lists, keeps its scroll position while the content
// still reaches there, prints with a header and a page number, previews
// from the window's command and exports what it draws.
#include <wx/dcmemory.h>
#include <wx/print.h>
#include <wx/uiaction.h>

#include "config/gui/tests/set_window_test_support.h"
#include "foundation/frame/app_message.h"
#include "foundation/window_messages.h"
#include "testsupport/test_clock.h"
#include "units/gui/draw_context.h"
#include "units/program_text.h"
#include "units/status_text.h"
#include "foundation/gui/program_font.h"
#include "views/set_scroll_view.h"

using namespace set_window_test;

namespace {

// Each test runs once per family. What differs between the two documents is reached by casting to
// the family's adapter; everything else goes through the common document and pane.
class ScrollViews : public SetWindowTest, public ::testing::WithParamInterface<Family> {
protected:
    // Gives null when the window's drawing pane is of another type; tests that may meet this
    // assert on the result.
    CSetScrollView* Pane(CSetChildFrameBase* set) { return dynamic_cast<CSetScrollView*>(set->GetDrawingPane()); }

    // Sends the command through the frame's event handling as a menu would. The handlers run
    // before this returns, but windows they open may still need the event loop.
    void Command(int id) {
        wxCommandEvent command(wxEVT_MENU, WxId(id));
        command.SetEventObject(frame);
        frame->ProcessWindowEvent(command);
    }

    // Takes screen coordinates. The frame is raised first because a simulated click lands on
    // whatever window is on top at that point.
    void Click(wxPoint at) {
        frame->Raise();
        wxUIActionSimulator sim;
        sim.MouseMove(at);
        Pump(50);
        sim.MouseClick();
        Pump(800);  // so that the next click is no double click
    }

    // The export of every unit with the selection, as the units write it.
    std::string UnitsExport(int sel, const StatusRecord* record) {
        std::string text;
        std::optional<UnitStatusSnapshot> status;
        // Stops at the first index for which no status can be read, so the text covers the units
        // in document order without asking for their number.
        for (int i = 0; document->ReadUnitStatus(i, &status); ++i) text += ExportStatusText(*status, sel, false, record);
        return text;
    }

    // Pages of a print job rendered at twice the screen's resolution.
    std::vector<wxImage> Print(CSetScrollView* pane, wxSize page = wxSize(800, 1100)) {
        std::unique_ptr<wxPrintout> printout(pane->CreatePrintout());
        std::vector<wxImage> pages;
        wxBitmap bitmap(page);
        wxMemoryDC dc(bitmap);
        printout->SetDC(&dc);
        printout->SetPPIScreen(96, 96);
        // 192 against 96 dots per inch is the factor of two. A printout that scales by this ratio
        // draws its text twice as large as on screen.
        printout->SetPPIPrinter(192, 192);
        printout->SetPageSizePixels(page.x, page.y);
        printout->OnPreparePrinting();
        printout->OnBeginPrinting();
        int minPage = 0, maxPage = 0, from = 0, to = 0;
        printout->GetPageInfo(&minPage, &maxPage, &from, &to);
        // The page range comes from GetPageInfo, which has its answer only after
        // OnPreparePrinting. HasPage ends the loop early if the range promises more pages than
        // there are.
        for (int n = from; n <= to && printout->HasPage(n); ++n) {
            dc.SetBackground(*wxWHITE_BRUSH);
            dc.Clear();
            EXPECT_TRUE(printout->OnPrintPage(n));
            // The bitmap is taken out of the DC before it is converted, since its pixels may not
            // be readable while it is selected, and goes back in for the next page.
            dc.SelectObject(wxNullBitmap);
            pages.push_back(bitmap.ConvertToImage());
            dc.SelectObject(bitmap);
        }
        printout->OnEndPrinting();
        return pages;
    }
};

// Whether anything but white lies in the rows of the image.
bool HasInk(const wxImage& image, int top, int bottom) {
    // The range is cut to the image, so callers may pass rows beyond its edges. A pixel counts as
    // ink when its red value is below 200, which leaves out very pale shades.
    for (int y = std::max(0, top); y < std::min(bottom, image.GetHeight()); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            if (image.GetRed(x, y) < 200) return true;
    return false;
}

}  // namespace

TEST_P(ScrollViews, DrawsWhatTheClickedListSelects) {
    CSetChildFrameBase* set = OpenSet(GetParam());
    ASSERT_NE(set, nullptr);
    AddUnits(2, 3);
    CSetScrollView* pane = Pane(set);
    ASSERT_NE(pane, nullptr);
    // At first every unit whole.
    EXPECT_EQ(pane->ExportContent(), UnitsExport(0, nullptr));
    EXPECT_GT(pane->GetContentSize().y, 0);
    document->AddGroup();
    document->AddProgram();
    Pump(100);

    // A room of the second unit: only that unit, with the room's detail
    // block and its week table below.
    Click(RowPoint(set->GetRoomList(), 4));
    ASSERT_EQ(document->GetListMode(), 0);
    // Room selections hold the unit's index above bit 16 and the room's index below. With three
    // rooms per unit, rows 0 to 2 are unit 0 and row 3 is the first room of unit 1, so row 4 is
    // unit 1, room 1: 65537.
    ASSERT_EQ(document->GetSelection(SetListKind::Rooms), 1 << 16 | 1);
    std::optional<UnitStatusSnapshot> second;
    ASSERT_TRUE(document->ReadUnitStatus(1, &second));
    // The selection passed to the export is the room's index plus one, so room 1 is 2. Zero stands
    // for the whole unit, and -1 together with a record for the rooms of that group.
    EXPECT_EQ(pane->ExportContent(), ExportStatusText(*second, 2, false, nullptr));
    EXPECT_EQ(pane->ProposedExportName(), "Místnost.txt");

    // The group: its rooms in every unit, headed by its name.
    Click(RowPoint(set->GetGroupList(), 1));
    ASSERT_EQ(document->GetSelection(SetListKind::Groups), 1);
    // The key and name have to match the group added above, as the name heads the exported text.
    const StatusRecord group{1, "Skupina 1"};
    EXPECT_EQ(pane->ExportContent(), UnitsExport(-1, &group));
    EXPECT_EQ(pane->ProposedExportName(), "Skupina-Teplota.txt");

    // The program: its print form alone.
    CSetListView* programs = set->GetProgramList();
    Click(RowPoint(programs, programs->GetItemCount() - 1));
    ASSERT_EQ(document->GetListMode(), 2);
    const std::optional<CProgram> program =
        document->ReadProgram(static_cast<WORD>(document->GetSelection(SetListKind::Programs)));
    ASSERT_TRUE(program);
    EXPECT_EQ(pane->ExportContent(), ExportProgramText(*program));
    EXPECT_EQ(pane->ProposedExportName(), "Program.txt");

    // The screen pass paints the program: more than its background.
    wxBitmap bitmap(300, 200, 24);
    {
        // The DC lives in a block of its own so that it lets go of the bitmap before the
        // conversion below.
        wxMemoryDC dc(bitmap);
        pane->DrawScreenPass(dc, wxRect(0, 0, 300, 200));
    }
    const wxImage shot = bitmap.ConvertToImage();
    int ink = 0;
    for (int y = 0; y < shot.GetHeight(); ++y)
        for (int x = 0; x < shot.GetWidth(); ++x)
            if (shot.GetRed(x, y) < 100) ++ink;
    // Counts dark pixels only, so a grey background of 192 adds nothing and the count comes from
    // text and lines.
    EXPECT_GT(ink, 100);
}

TEST_P(ScrollViews, AGroupListWithoutASelectedGroupDrawsEveryRoom) {
    CSetChildFrameBase* set = OpenSet(GetParam());
    ASSERT_NE(set, nullptr);
    AddUnits(2, 3);
    // As after a deletion that was not confirmed: the selection is cleared.
    document->SetListMode(1);
    // With -1 no group is named, and the pane has to fall back to what the "all" row gives:
    // selection 0 for every unit and no group record.
    document->SetSelection(SetListKind::Groups, -1);
    EXPECT_EQ(Pane(set)->ExportContent(), UnitsExport(0, nullptr));
    EXPECT_EQ(Pane(set)->ProposedExportName(), "Všechny místnosti-Teplota.txt");
}

TEST_P(ScrollViews, TheScrollPositionStaysWhileTheContentReachesPastIt) {
    // A low window, so that twelve units of six rooms are sure to need scrolling.
    SizeClientArea(wxSize(900, 300));
    CSetChildFrameBase* set = OpenSet(GetParam());
    ASSERT_NE(set, nullptr);
    AddUnits(12, 6);
    CSetScrollView* pane = Pane(set);
    // The content has to reach more than 100 past the window, otherwise the scroll position set
    // next would be cut back and the test would prove nothing.
    ASSERT_GT(pane->GetContentSize().y, pane->GetClientSize().y + 100);
    pane->Scroll(0, 100);
    document->PostDocChanged(0);
    ASSERT_TRUE(WaitFor([&] { return pane->GetLayoutCount() > 2; }));
    // Read anew right before the update, so that the comparison measures this update and not
    // layouts that were still pending. No events are pumped in between: the layout has to happen
    // inside UpdateAllViews.
    const int before = pane->GetLayoutCount();
    document->UpdateAllViews(HINT_ALL);
    EXPECT_GT(pane->GetLayoutCount(), before);
    EXPECT_EQ(pane->GetViewStart().y, 100);

    // The content shrinks to the window: back to the top.
    if (auto* g = dynamic_cast<CGSetDocAdapter*>(document))
        while (g->Set().GetUnitCount() > 1) g->Set().RemoveUnit(0);
    else
        while (static_cast<CKSetDocAdapter*>(document)->Set().GetUnitCount() > 1)
            static_cast<CKSetDocAdapter*>(document)->Set().RemoveUnit(0);
    // The units were removed straight from the set, so the views are told here by hand. One unit
    // of six rooms fits the window, and position 100 no longer exists.
    document->UpdateAllViews(HINT_ROOMS);
    EXPECT_EQ(pane->GetViewStart().y, 0);
}

TEST_P(ScrollViews, PrintsAHeaderOnEveryPageAndANumberOnlyInLongerJobs) {
    CSetChildFrameBase* set = OpenSet(GetParam());
    ASSERT_NE(set, nullptr);
    AddUnits(1, 2);
    CSetScrollView* pane = Pane(set);
    const std::vector<wxImage> one = Print(pane);
    // One unit with two rooms fits a page, which is the case without a page number. The empty
    // strip checked below is the last 100 of 1100 rows.
    ASSERT_EQ(one.size(), 1u);
    EXPECT_TRUE(HasInk(one[0], 0, 40));        // header and rule
    EXPECT_FALSE(HasInk(one[0], 1000, 1100));  // no page number

    // These come on top of the unit already there: 13 units and 74 rooms, enough for a second
    // page.
    AddUnits(12, 6);
    const std::vector<wxImage> pages = Print(pane);
    ASSERT_GE(pages.size(), 2u);
    for (const wxImage& page : pages) {
        EXPECT_TRUE(HasInk(page, 0, 40));
        EXPECT_TRUE(HasInk(page, 1040, 1100));
        // Content below the header.
        EXPECT_TRUE(HasInk(page, 60, 500));
    }
}

TEST_P(ScrollViews, ThePreviewCommandOfTheWindowOpensAPreviewOfTheDrawing) {
    CSetChildFrameBase* set = OpenSet(GetParam());
    ASSERT_NE(set, nullptr);
    AddUnits(1, 2);
    // The user clicks into the drawing, then gives the command.
    Click(Pane(set)->GetScreenRect().GetPosition() + wxPoint(20, 20));
    Command(ID_FILE_PRINT_PREVIEW);
    wxPreviewFrame* preview = nullptr;
    // The command hands back no pointer, so the preview is looked for among the top-level windows
    // until it turns up or five seconds have passed.
    ASSERT_TRUE(WaitFor([&] {
        for (wxWindow* w : wxTopLevelWindows)
            if ((preview = dynamic_cast<wxPreviewFrame*>(w))) return true;
        return false;
    }, 5000));
    EXPECT_TRUE(preview->IsShown());
    EXPECT_EQ(preview->GetTitle(), document->GetUserReadableName());
    // Forced, so that the close can't be refused and no preview is left open for the next test.
    preview->Close(true);
    Pump(100);
}

TEST_P(ScrollViews, AJoinedWeekTableHasARowPerRunOfEqualDays) {
    CSetChildFrameBase* set = OpenSet(GetParam());
    ASSERT_NE(set, nullptr);
    CSetScrollView* pane = Pane(set);
    // Only neighbouring days are joined. The runs are three times -1, twice 0, one 2 and one 0,
    // which makes 4 rows; the last 0 does not join the earlier ones because the 2 lies between
    // them.
    const int days[7] = {-1, -1, -1, 0, 0, 2, 0};
    auto rows = [&](BOOL join) {
        settings.bJoinDays = join;
        wxBitmap bitmap(10, 10);
        wxMemoryDC dc(bitmap);
        DRAWCONTEXT ctx;
        ctx.font = *wxNORMAL_FONT;
        dc.SetFont(ctx.font);
        const int lh = dc.GetCharHeight();
        ctx.cx = dc.GetCharWidth();
        // The context goes in with the size of one character and comes back with the size of the
        // table, so it is set up anew for each call.
        ctx.cy = lh;
        pane->DrawWeekTable(dc, days, ctx);
        EXPECT_GT(ctx.cx, 0);
        // One line of the height is not a day row and is taken off: a height of 5 lines means 4
        // rows, and 8 lines mean 7.
        return ctx.cy / lh - 1;
    };
    EXPECT_EQ(rows(TRUE), 4);
    EXPECT_EQ(rows(FALSE), 7);
}

TEST_P(ScrollViews, AWeekEntryOutsideTheFamilysSlotsIsUnknown) {
    CSetChildFrameBase* set = OpenSet(GetParam());
    ASSERT_NE(set, nullptr);
    AddUnits(1, 1);
    // Entries count slots from 1, and 0 means none. Entry 1 is slot 0 with id 0, the unit's own
    // program, read as -1. Entry 2 is slot 1 and gives 5, entry 3 is a free slot and gives 0.
    // Entry 31 is slot 30, which only the G unit has here, and 41 lies outside both families.
    const BYTE week[7] = {1, 2, 31, 0, 41, 3, 1};
    // Generic because the two unit classes name their week arrays differently. Only the first
    // room's week, row 0, is filled, and that is the room read below.
    auto prepare = [&](auto& unit, auto& weekRows) {
        unit.m_awSlotIds[0] = 0;       // the unit's own program
        unit.m_awSlotIds[1] = 5;       // a document program
        unit.m_awSlotIds[2] = 0xFFFF;  // free
        for (int d = 0; d < 7; ++d) weekRows[0][d] = week[d];
    };
    std::vector<int> expected;
    if (auto* g = dynamic_cast<CGSetDocAdapter*>(document)) {
        CGControlUnit& unit = *g->Set().GetUnitByIndex(0);
        prepare(unit, unit.m_aaWeek);
        unit.m_awSlotIds[30] = 7;
        expected = {-1, 5, 7, 0, 0, 0, -1};
    } else {
        CControlUnit& unit = *static_cast<CKSetDocAdapter*>(document)->Set().GetUnitByIndex(0);
        prepare(unit, unit.m_abWeek);
        expected = {-1, 5, 0, 0, 0, 0, -1};
    }
    const SetRoomDrawing room = document->ReadRoomDrawing(0);
    EXPECT_TRUE(room.unitFound);
    EXPECT_EQ(std::vector<int>(std::begin(room.days), std::end(room.days)), expected);
    // 1 << 16 is the first room of a second unit, but the set has one unit. The read has to report
    // this instead of drawing some other room.
    EXPECT_FALSE(document->ReadRoomDrawing(1 << 16).unitFound);
}

TEST_P(ScrollViews, TheBackgroundFollowsTheDisplaySettings) {
    CSetChildFrameBase* set = OpenSet(GetParam());
    ASSERT_NE(set, nullptr);
    // The program list without a program: nothing but the background.
    document->SetListMode(2);
    // An earlier program selection would put text over the pixel sampled below, so the selection
    // is cleared as well as the mode set.
    document->SetSelection(SetListKind::Programs, -1);
    CSetScrollView* pane = Pane(set);
    ASSERT_TRUE(pane->IsLaidOut());
    // Mode 0 follows the system's face colour, while modes 1 and 2 both give the same fixed light
    // grey on screen.
    const struct {
        int mode;
        wxColour colour;
    } cases[] = {{0, FaceColour()}, {1, wxColour(0xC0, 0xC0, 0xC0)}, {2, wxColour(0xC0, 0xC0, 0xC0)}};
    for (const auto& c : cases) {
        settings.nBackgroundMode = c.mode;
        document->UpdateAllViews(HINT_ALL);
        wxBitmap bitmap(200, 100, 24);
        {
            wxMemoryDC dc(bitmap);
            pane->DrawScreenPass(dc, wxRect(0, 0, 200, 100));
        }
        const wxImage shot = bitmap.ConvertToImage();
        // A single pixel in the middle of the bitmap is enough, since nothing is drawn over the
        // background.
        EXPECT_EQ(wxColour(shot.GetRed(100, 50), shot.GetGreen(100, 50), shot.GetBlue(100, 50)), c.colour)
            << "mode " << c.mode;
    }
}

TEST_P(ScrollViews, TheNetworkMessagesReachTheDocument) {
    CSetChildFrameBase* set = OpenSet(GetParam());
    ASSERT_NE(set, nullptr);
    // The message is posted, not sent, so the count changes only once the event loop has run;
    // hence the wait.
    ASSERT_TRUE(PostToMainFrame(WM_NET_CLIENT_COUNT, 3, 0));
    ASSERT_TRUE(WaitFor([&] { return document->Core().GetClientCount() == 3; }));
    // The connection has sent everything; a client taking it again gets the
    // link state anew.
    document->Core().SetClientFlag(1, DOCSECT_LINK, FALSE, FALSE);
    // Makes sure that the bit is really off. Otherwise the wait at the end could succeed without
    // the message having done anything.
    ASSERT_EQ(document->Core().GetClientMask(1) & (1u << DOCSECT_LINK), 0u);
    ASSERT_TRUE(PostToMainFrame(WM_NET_CLIENT_CONNECTED, 1, 0));
    EXPECT_TRUE(WaitFor([&] { return (document->Core().GetClientMask(1) & (1u << DOCSECT_LINK)) != 0; }));
}

TEST_P(ScrollViews, TheWeekTableOfAUnitThatDoesNotAnswerIsGreyOnScreen) {
    CSetChildFrameBase* set = OpenSet(GetParam());
    ASSERT_NE(set, nullptr);
    AddUnits(1, 2);
    document->SetListMode(0);
    // Selection 0 is the first room of the first unit, not an empty selection; that would be -1. A
    // selected room brings its week table, which is then the last thing in the content.
    document->SetSelection(SetListKind::Rooms, 0);
    CSetScrollView* pane = Pane(set);
    wxBitmap probe(1, 1, 24);
    wxMemoryDC measure(probe);
    // Measured with the font from the settings, because rows are located below by counting line
    // heights back from the end of the content.
    measure.SetFont(FontFromLogFont(settings.logFont));
    const int lh = measure.GetCharHeight();
    // The darkest pixel of the week table's last row.
    auto darkest = [&](bool notAnswering) {
        if (auto* g = dynamic_cast<CGSetDocAdapter*>(document))
            g->Set().GetUnitByIndex(0)->m_wCommandMask = notAnswering ? UNITSTATE_NOTANSWERING : 0;
        else
            static_cast<CKSetDocAdapter*>(document)->Set().GetUnitByIndex(0)->m_wCommandMask =
                notAnswering ? UNITSTATE_NOTANSWERING : 0;
        document->UpdateAllViews(HINT_ALL);
        // Asked for after the update, as the layout and with it the size may have changed with the
        // unit's state.
        const wxSize size = pane->GetContentSize();
        wxBitmap bitmap(size.x, size.y, 24);
        {
            wxMemoryDC dc(bitmap);
            pane->DrawScreenPass(dc, wxRect(size));
        }
        const wxImage image = bitmap.ConvertToImage();
        int dark = 255;
        // The table's last row is the second line height from the bottom; the lowest one is left
        // out as it lies below the row.
        for (int y = size.y - 2 * lh; y < size.y - lh; ++y)
            for (int x = 0; x < size.x; ++x) dark = std::min<int>(dark, image.GetRed(x, y));
        return dark;
    };
    // The limits leave a gap, 96 against 120, so that slightly different text smoothing can't make
    // black text pass for grey or the other way round.
    EXPECT_LT(darkest(false), 0x60);
    EXPECT_GE(darkest(true), 0x78);
}

TEST_P(ScrollViews, ThePrintHeaderNamesWhatIsDrawn) {
    // Stops the time at a known value for the header. Hour, day and month are expected without a
    // leading zero, as in 9:05 and 10.3.2026, but the minutes with one.
    testsupport::TestClock clock{platform::MakeSystemTime(2026, 3, 10, 9, 5, 0)};
    CSetChildFrameBase* set = OpenSet(GetParam());
    ASSERT_NE(set, nullptr);
    AddUnits(1, 2);
    document->AddGroup();
    const std::string room = document->GetRoomName(0);
    // The header of the selected room is built from this name, so an empty one would make that
    // case meaningless.
    ASSERT_FALSE(room.empty());
    // A selection of -1 stands for nothing selected and 999 for an entry that doesn't exist. A
    // missing program or group leaves just the word for its kind, while no selected room or the
    // group 0 means all rooms. The consumption flag adds its ending to the rooms and groups.
    const struct {
        int mode, selection;
        bool consumption;
        std::string header;
    } cases[] = {
        {2, -1, false, document->GetDocTitle()},
        {2, 1, false, "Program: " + document->ReadProgram(1).value_or(CProgram()).m_strName},
        {2, 999, false, "Program"},
        {1, 1, true, "Skupina: Skupina 1 - Spotřeba tepla"},
        {1, 0, false, "Všechny místnosti"},
        {1, 999, false, "Skupina"},
        // The first room of the first unit is a selected room.
        {0, 0, true, "Místnost: " + room},
        {0, -1, true, "Všechny místnosti - Spotřeba tepla"},
    };
    // Indexed by the list mode, so the order has to stay rooms 0, groups 1, programs 2.
    const SetListKind lists[] = {SetListKind::Rooms, SetListKind::Groups, SetListKind::Programs};
    for (const auto& c : cases) {
        document->SetListMode(c.mode);
        document->SetSelection(lists[c.mode], c.selection);
        document->Core().m_bShowConsumption = c.consumption;
        // No update is sent after the changes above: the header has to be made from the document's
        // state at the time of the call.
        EXPECT_EQ(Pane(set)->PrintHeader(), c.header + "  (9:05  10.3.2026)") << c.mode << " " << c.selection;
    }
}

TEST_P(ScrollViews, AnEmptySetIsAnEmptyViewOfHalfALineAndALine) {
    CSetChildFrameBase* set = OpenSet(GetParam());
    ASSERT_NE(set, nullptr);
    document->SetListMode(0);
    document->SetSelection(SetListKind::Rooms, -1);
    document->UpdateAllViews(HINT_ALL);
    wxBitmap probe(1, 1, 24);
    wxMemoryDC measure(probe);
    measure.SetFont(FontFromLogFont(settings.logFont));
    const int lh = measure.GetCharHeight();
    // The halving is an integer division, so a line height of 15 gives 7 + 15 = 22. The width of
    // 10 is a fixed minimum that doesn't depend on the font.
    EXPECT_EQ(Pane(set)->GetContentSize(), wxSize(10, lh / 2 + lh));
}

TEST_P(ScrollViews, APartOfTheViewPaintsAsTheWholeViewDoesThere) {
    CSetChildFrameBase* set = OpenSet(GetParam());
    ASSERT_NE(set, nullptr);
    AddUnits(3, 3);
    CSetScrollView* pane = Pane(set);
    const wxSize size = pane->GetContentSize();
    // The bitmap always has the size of the whole view, whatever the box, so the same coordinates
    // can be compared in both images. It starts out white, which shows where the pass painted
    // nothing.
    auto paint = [&](const wxRect& box) {
        wxBitmap bitmap(size.x, size.y, 24);
        wxMemoryDC dc(bitmap);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        pane->DrawScreenPass(dc, box);
        dc.SelectObject(wxNullBitmap);
        return bitmap.ConvertToImage();
    };
    const wxImage whole = paint(wxRect(size));
    // A box from the middle of the view, whose edges are likely to cut through lines and text.
    // Those are the places where a partial paint could differ from the whole one.
    const wxRect box(size.x / 3, size.y / 3, size.x / 2, size.y / 3);
    const wxImage part = paint(box);
    int differing = 0;
    for (int y = box.y; y < box.GetBottom(); ++y)
        for (int x = box.x; x < box.GetRight(); ++x)
            if (whole.GetRed(x, y) != part.GetRed(x, y) || whole.GetBlue(x, y) != part.GetBlue(x, y)) ++differing;
    EXPECT_EQ(differing, 0);
    // Nothing outside the box.
    EXPECT_EQ(part.GetRed(2, 2), 255);
}

TEST_P(ScrollViews, AGroupInConsumptionModeHasNoWeekTableBelowItsUnits) {
    CSetChildFrameBase* set = OpenSet(GetParam());
    ASSERT_NE(set, nullptr);
    AddUnits(1, 2);
    document->AddGroup();
    {
        // The groups are changed under the lists' lock, and the block gives it back before the
        // document is asked about the group again.
        std::lock_guard lock(document->Core().m_csLists);
        // The same program on all seven days: whatever the current weekday, there is a day's
        // program to draw, and the week table joins into a single row.
        for (WORD& day : document->Core().m_groups.Find(1)->m_awDayPrograms) day = 1;
    }
    // Without a day's program the temperature view would lack the part whose absence is measured
    // below.
    ASSERT_TRUE(document->ReadGroupDayProgram(1, -1));
    CSetScrollView* pane = Pane(set);
    wxBitmap probe(1, 1, 24);
    wxMemoryDC measure(probe);
    measure.SetFont(FontFromLogFont(settings.logFont));
    const int lh = measure.GetCharHeight();
    document->SetListMode(1);
    document->SetSelection(SetListKind::Groups, 1);
    document->UpdateAllViews(HINT_ALL);
    // Only the consumption flag changes between the two measurements, so the difference in height
    // comes from what that mode leaves out.
    const int temperatures = pane->GetContentSize().y;
    document->Core().m_bShowConsumption = TRUE;
    document->UpdateAllViews(HINT_ALL);
    const int consumption = pane->GetContentSize().y;
    // The day's program (its name, table and graph) and the table's title
    // and one joined row.
    EXPECT_GT(temperatures - consumption, 8 * lh);
}

// Every test of the suite gets the family as the end of its name, "/G" or "/Older", so a failure
// shows which one it was.
INSTANTIATE_TEST_SUITE_P(BothFamilies, ScrollViews, ::testing::Values(kG, kOlder),
                         [](const auto& info) { return std::string(info.param == kG ? "G" : "Older"); });
