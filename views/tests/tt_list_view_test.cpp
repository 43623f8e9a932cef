// The tooltip list base: the tool of every report cell, the cell under a
// point, and the tip that the mouse brings up over a cell.
#include <gtest/gtest.h>
#include <wx/tooltip.h>
#include <wx/uiaction.h>
#include <wx/wx.h>

#include <chrono>
#include <functional>
#include <thread>

#include "views/tt_list_view.h"

namespace {

void Pump(int ms = 50) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    do {
        wxTheApp->Yield(true);
        wxTheApp->ProcessPendingEvents();
        wxTheApp->ProcessIdle();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    } while (std::chrono::steady_clock::now() < end);
}

bool WaitFor(const std::function<bool()>& done, int timeoutMs = 5000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        Pump(10);
    }
    return true;
}

const wxString kLong = wxString('a', 50) + wxString('b', 50);

class TooltipList : public ::testing::Test {
protected:
    void SetUp() override {
        frame = new wxFrame(nullptr, wxID_ANY, "list", wxPoint(0, 0), wxSize(400, 300));
        list = new CTTListView(frame, wxID_ANY, wxLC_REPORT);
        for (int c = 0; c < 3; ++c) list->InsertColumn(c, wxString::Format("C%d", c), wxLIST_FORMAT_LEFT, 100);
        for (int r = 0; r < 5; ++r) {
            list->InsertItem(r, wxString::Format("r%d", r));
            list->SetItem(r, 1, wxString::Format("r%d c1", r));
        }
        list->SetItem(3, 2, kLong);
        frame->Show();
        Pump(100);
    }
    void TearDown() override {
        frame->Destroy();
        Pump(20);
    }
    // The middle of a cell in the control's coordinates.
    wxPoint CellCentre(int row, int column) {
        wxRect rect;
        list->GetItemRect(row, rect, wxLIST_RECT_BOUNDS);
        return wxPoint(rect.x + 100 * column + 50, rect.y + rect.height / 2);
    }

    wxFrame* frame = nullptr;
    CTTListView* list = nullptr;
};

}  // namespace

TEST(TooltipTools, NameEachCellAndBackAgain) {
    struct Case {
        int row, column;
        unsigned id;
    } cases[] = {{0, 0, 1}, {3, 2, 771}, {1, 255, 512}, {2, 256, 513}};
    for (const Case& c : cases) {
        EXPECT_EQ(CTTListView::ToolId(c.row, c.column), c.id);
        EXPECT_EQ(CTTListView::RowOfTool(c.id), c.row);
        EXPECT_EQ(CTTListView::ColumnOfTool(c.id), c.column & 255);
    }
}

TEST_F(TooltipList, FindsTheCellUnderAPointAndNoneOutsideTheCells) {
    wxRect cell;
    int column = -1;
    EXPECT_EQ(list->CellFromPoint(CellCentre(3, 2), &cell, &column), 3);
    EXPECT_EQ(column, 2);
    EXPECT_EQ(list->ToolHitTest(CellCentre(3, 2)), 771);
    // On the border of two columns the left one wins.
    const wxPoint border(CellCentre(1, 0).x + 50, CellCentre(1, 0).y);
    EXPECT_EQ(list->CellFromPoint(border, &cell, &column), 1);
    EXPECT_EQ(column, 0);
    // Right of the last column, and below the last row.
    EXPECT_EQ(list->ToolHitTest(wxPoint(CellCentre(1, 2).x + 60, CellCentre(1, 2).y)), -1);
    EXPECT_EQ(list->ToolHitTest(wxPoint(10, CellCentre(4, 0).y + 40)), -1);
    // A cell partly out at the right: its rectangle ends at the client edge.
    list->SetColumnWidth(2, 400);
    ASSERT_EQ(list->CellFromPoint(CellCentre(3, 2), &cell, &column), 3);
    EXPECT_EQ(cell.GetRight() + 1, list->GetClientSize().x);
    // Only the report view has cells.
    list->SetSingleStyle(wxLC_LIST);
    EXPECT_EQ(list->ToolHitTest(CellCentre(0, 0)), -1);
}

TEST_F(TooltipList, TheTipOfACellShowsItsFirst79Characters) {
    ASSERT_NE(list->GetMainWindow(), list);
    EXPECT_EQ(list->ToolTipText(771), kLong.Left(79));
    EXPECT_EQ(list->ToolTipText(CTTListView::ToolId(0, 2)), wxString());  // an empty cell
    frame->Raise();
    wxUIActionSimulator sim;
    sim.MouseMove(list->ClientToScreen(CellCentre(3, 2)));
    ASSERT_TRUE(WaitFor([&] { return list->GetShownTool() == 771u; }));
    wxToolTip* tip = list->GetMainWindow()->GetToolTip();
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(tip->GetTip(), kLong.Left(79));
    // Another cell, another tip.
    sim.MouseMove(list->ClientToScreen(CellCentre(2, 1)));
    ASSERT_TRUE(WaitFor([&] { return list->GetShownTool() == CTTListView::ToolId(2, 1); }));
    EXPECT_EQ(list->GetMainWindow()->GetToolTip()->GetTip(), "r2 c1");
}

namespace {

// A virtual list, as the event list is: the control asks for its texts.
class VirtualList : public CTTListView {
public:
    explicit VirtualList(wxWindow* parent) : CTTListView(parent, wxID_ANY, wxLC_REPORT | wxLC_VIRTUAL) {}
    wxString OnGetItemText(long item, long column) const override {
        return item == 7 && column == 1 ? kLong : wxString::Format("%ld/%ld", item, column);
    }
};

}  // namespace

TEST_F(TooltipList, AVirtualListGivesItsTipsToo) {
    auto* virtualList = new VirtualList(frame);
    virtualList->InsertColumn(0, "A", wxLIST_FORMAT_LEFT, 80);
    virtualList->InsertColumn(1, "B", wxLIST_FORMAT_LEFT, 80);
    virtualList->SetItemCount(20);
    EXPECT_EQ(virtualList->ToolTipText(CTTListView::ToolId(7, 1)), kLong.Left(79));
    EXPECT_EQ(virtualList->ToolTipText(CTTListView::ToolId(2, 0)), "2/0");
}
