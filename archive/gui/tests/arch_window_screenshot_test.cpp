// The screenshot of an archive window over a day of three units, both
// graphs full of series, saved as a test artefact; and its one-page print
// rendered into a bitmap. A program of its own, so that no other test's
// window is on its screen.
#include <wx/dcmemory.h>
#include <wx/print.h>

#include "archive/gui/tests/arch_window_test_support.h"

using namespace arch_window_test;

namespace {

// Pixels of a series colour inside a rectangle of an image.
int CountColour(const wxImage& image, const wxRect& rect, const wxColour& colour) {
    int n = 0;
    for (int y = rect.GetTop(); y <= rect.GetBottom(); ++y)
        for (int x = rect.GetLeft(); x <= rect.GetRight(); ++x)
            if (image.GetRed(x, y) == colour.Red() && image.GetGreen(x, y) == colour.Green() &&
                image.GetBlue(x, y) == colour.Blue())
                ++n;
    return n;
}

wxImage DrawnPane(CArchView* pane) {
    wxBitmap bitmap(pane->GetClientSize());
    {
        wxMemoryDC dc(bitmap);
        pane->DrawPane(dc);
    }
    return bitmap.ConvertToImage();
}

}  // namespace

TEST_F(ArchWindowTest, ScreenshotOfAMonthWithSeveralSeriesInBothGraphs) {
    SizeClientArea(wxSize(1100, 640));
    CArchChildFrm* window = Open(WriteMonth("Dum.0403.kaf", DayOfThreeUnits(2)));
    ASSERT_NE(window, nullptr);
    // Every series shown, each in a colour of its own.
    CArchSelectView* list = window->GetSeriesList();
    for (long row = 0; row < list->GetItemCount(); ++row) list->SetSeriesVisible(row, true, static_cast<int>(row % 12));
    // The day with the data in view.
    const CPosition position{1440 / window->GetGraph(0)->GetTicks().tick, 0};
    document->SyncGraphViews(nullptr, &position);
    document->UpdateAllViews();
    document->SyncGraphViews(nullptr, &position);
    Pump(300);
    frame->Raise();
    frame->Refresh();
    frame->Update();
    Pump(500);
    ASSERT_TRUE(SaveArtifact(Grab(frame), "archive_window_month.png"));

    for (int pane = 0; pane < 2; ++pane) {
        CArchView* graph = window->GetGraph(pane);
        EXPECT_EQ(graph->GetWindowStart(), 1440);
        const wxImage image = DrawnPane(graph);
        for (int colour = 0; colour < 9; ++colour)
            EXPECT_GT(CountColour(image, graph->GetPlotRect(), SeriesColour(colour)), 20) << "pane " << pane << ", colour " << colour;
    }

    // The print of a pane fills 90 % of the page the way the pane fills the
    // screen, moved in by 5 %.
    CArchView* graph = window->GetGraph(0);
    std::unique_ptr<wxPrintout> printout(graph->CreatePrintout());
    const wxSize page(2100, 2970);
    wxBitmap paper(page);
    {
        wxMemoryDC dc(paper);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        printout->SetDC(&dc);
        printout->SetPageSizePixels(page.x, page.y);
        printout->OnBeginPrinting();
        EXPECT_TRUE(document->Core().printing);
        for (int id : {ID_MONTH_PREV, ID_MONTH_NEXT, ID_SETTINGS_ARCHIVE_VIEW}) {
            wxUpdateUIEvent update(WxId(id));
            frame->ProcessWindowEvent(update);
            EXPECT_FALSE(update.GetEnabled()) << id;
        }
        printout->OnPrintPage(1);
        printout->OnEndPrinting();
    }
    EXPECT_FALSE(document->Core().printing);
    const wxImage printed = paper.ConvertToImage();
    ASSERT_TRUE(SaveArtifact(printed, "archive_window_print.png"));
    const double scale = 0.9 * page.x / graph->GetClientSize().x;
    const wxRect plot = graph->GetPlotRect();
    const wxRect printedPlot(wxPoint(static_cast<int>(plot.GetLeft() * scale) + page.x / 20,
                                     static_cast<int>(plot.GetTop() * scale) + page.y / 20),
                             wxPoint(static_cast<int>(plot.GetRight() * scale) + page.x / 20,
                                     static_cast<int>(plot.GetBottom() * scale) + page.y / 20));
    EXPECT_GT(CountColour(printed, printedPlot, SeriesColour(0)), 100);
    EXPECT_EQ(CountColour(printed, wxRect(0, 0, page.x / 20 - 2, page.y), SeriesColour(0)), 0);
}
