/*
 * Checks the area that holds the child windows and the tab strip beside it. The strip catches up
 * with opened, closed and renamed windows while events run, so tabs are read after a pump or a
 * wait, whereas activation, maximising and dragging show at once. Mouse and command input is made
 * by hand and given straight to the handlers, with no real pointer involved. Background drawing is
 * compared with the tile at sampled pixels, and one case runs wx's document and view classes on
 * top of the same child window.
 */
#include <gtest/gtest.h>
#include <wx/docview.h>
#include <wx/filename.h>
#include <wx/menu.h>
#include <wx/wx.h>

#include "foundation/gui/resource_bitmap.h"
#include "foundation/frame/tests/frame_test_support.h"

using namespace frame_test;

namespace {

// Reads the titles in strip order, so that one comparison covers count, order and text.
std::vector<wxString> TabTitles(CWindowTabBar* bar) {
    std::vector<wxString> titles;
    for (int i = 0; i < bar->GetTabCount(); ++i) titles.push_back(bar->GetTab(i).strTitle);
    return titles;
}

}  // namespace

TEST_F(FrameTest, TabsFollowTheChildWindowsInOpeningOrder) {
    CMDIChildFrame* a = OpenChild(frame, IDR_TOOLBAR_GSET, "Prvni.gsf");
    CMDIChildFrame* b = OpenChild(frame, IDR_TOOLBAR_SET, "Druhy.ksf");
    CMDIChildFrame* c = OpenChild(frame, IDR_TOOLBAR_GSET, "Treti.gsf");
    Pump(100);
    EXPECT_EQ(TabTitles(Tabs()), (std::vector<wxString>{"Prvni.gsf", "Druhy.ksf", "Treti.gsf"}));
    // The child opened last is the active one, and the selection follows it.
    EXPECT_EQ(Tabs()->GetSelection(), 2);
    EXPECT_TRUE(Tabs()->IsShown());

    // The strip stands at the right side of the area, over its full height.
    const wxRect strip = Tabs()->GetRect();
    const wxSize inside = frame->GetClientSize();
    // wxRect::GetRight is inclusive: in a client area 800 wide the last column is 799. For the
    // same reason the area's right edge plus one must equal the strip's x, meaning the two touch
    // without gap or overlap.
    EXPECT_EQ(strip.GetRight(), inside.x - 1);
    EXPECT_EQ(strip.height, inside.y);
    EXPECT_EQ(Client()->GetRect().GetRight() + 1, strip.x);
    EXPECT_GT(Tabs()->GetTabRect(0).height, Tabs()->GetTabRect(0).width);  // vertical tabs

    b->Close();
    Pump(50);
    EXPECT_EQ(TabTitles(Tabs()), (std::vector<wxString>{"Prvni.gsf", "Treti.gsf"}));
    a->Close();
    c->Close();
    // With the last child gone the strip hides itself and the area takes over its width, which the
    // last check measures against the whole client width.
    ASSERT_TRUE(WaitFor([&] { return Tabs()->IsStripHidden() && !Tabs()->IsShown(); }));
    EXPECT_EQ(Tabs()->GetTabCount(), 0);
    EXPECT_EQ(Client()->GetRect().GetRight() + 1, frame->GetClientSize().x);
}

TEST_F(FrameTest, SwitchingTabsSwitchesTheActiveWindowAndTheToolbar) {
    CMDIChildFrame* g = OpenChild(frame, IDR_TOOLBAR_GSET, "Dum.gsf");
    CMDIChildFrame* older = OpenChild(frame, IDR_TOOLBAR_SET, "Chata.ksf");
    Pump(100);
    ASSERT_EQ(Tabs()->GetTabCount(), 2);
    EXPECT_EQ(frame->GetToolBarId(), 130u);

    // Calls the strip's selection handler directly; active child, toolbar and selection must all
    // have changed by the time it returns.
    Tabs()->OnTabSelected(0);
    EXPECT_EQ(frame->GetActiveChild(), g);
    EXPECT_EQ(frame->GetToolBarId(), 129u);
    EXPECT_EQ(Tabs()->GetSelection(), 0);
    // The maximised state moves along with activation: the child left behind no longer reports it.
    EXPECT_TRUE(g->IsMaximized());
    EXPECT_FALSE(older->IsMaximized());

    // A click on the tab does the same.
    const wxRect second = Tabs()->GetTabRect(1);
    wxMouseEvent click(wxEVT_LEFT_DOWN);
    click.SetPosition(second.GetPosition() + wxPoint(second.width / 2, second.height / 2));
    Tabs()->GetEventHandler()->ProcessEvent(click);
    EXPECT_EQ(frame->GetActiveChild(), older);
    EXPECT_EQ(frame->GetToolBarId(), 130u);

    // Ctrl+Tab's command moves on to the next window.
    wxCommandEvent next(wxEVT_MENU, WxId(ID_WINDOW_NEXT));
    frame->ProcessWindowEvent(next);
    // With two windows open, the next one after the second is the first again.
    EXPECT_EQ(frame->GetActiveChild(), g);
    EXPECT_EQ(frame->GetToolBarId(), 129u);
}

TEST_F(FrameTest, DoubleClickOnTheTabRestoresAndMaximisesTheWindow) {
    CMDIChildFrame* a = OpenChild(frame, IDR_TOOLBAR_GSET, "A.gsf");
    Pump(50);
    ASSERT_TRUE(a->IsMaximized());
    EXPECT_EQ(a->GetRect(), Client()->MaximizedRect());

    // A double click toggles: this one restores the maximised window to the rectangle it keeps for
    // that state, and the one on B further down maximises.
    Tabs()->OnTabDoubleClicked(0);
    EXPECT_FALSE(a->IsMaximized());
    EXPECT_EQ(a->GetRect(), a->GetRestoredRect());
    EXPECT_LT(a->GetSize().x, Client()->GetClientSize().x);
    // Restored, the window has its caption and its view sits below it.
    EXPECT_GT(a->GetContentRect().y, 0);
    EXPECT_EQ(ViewOf(a)->GetRect(), a->GetContentRect());

    // A second child opened now comes up restored too, cascaded.
    CMDIChildFrame* b = OpenChild(frame, IDR_TOOLBAR_SET, "B.ksf");
    // A new child takes over the state of the active one, so it is not maximised here, unlike in
    // the cases where the first child opens into an empty area.
    EXPECT_FALSE(b->IsMaximized());
    EXPECT_NE(b->GetPosition(), a->GetPosition());
    Pump(50);
    ASSERT_EQ(Tabs()->GetTabCount(), 2);

    Tabs()->OnTabDoubleClicked(1);
    EXPECT_TRUE(b->IsMaximized());
    EXPECT_EQ(b->GetRect(), Client()->MaximizedRect());
    // Maximised, the child has no caption, so the view starts at 0,0 and fills the client area.
    EXPECT_EQ(ViewOf(b)->GetRect(), wxRect(wxPoint(0, 0), b->GetClientSize()));
}

TEST_F(FrameTest, RestoredWindowMovesAndResizesByItsCaptionAndBorder) {
    CMDIChildFrame* a = OpenChild(frame, IDR_TOOLBAR_GSET, "A.gsf");
    // A maximised child offers no caption or border to drag, so it is restored first.
    a->Restore();
    Pump(50);
    const wxRect before = a->GetRect();
    // Plays a press, one motion and a release, each handled before the next is sent. Positions are
    // relative to the child.
    auto drag = [&](wxPoint from, wxPoint to) {
        wxMouseEvent down(wxEVT_LEFT_DOWN);
        down.SetPosition(from);
        // A hand-made event has no button held unless told so, and a motion without it would look
        // like plain hovering.
        down.SetLeftDown(true);
        a->GetEventHandler()->ProcessEvent(down);
        wxMouseEvent move(wxEVT_MOTION);
        move.SetPosition(to);
        move.SetLeftDown(true);
        a->GetEventHandler()->ProcessEvent(move);
        wxMouseEvent up(wxEVT_LEFT_UP);
        // The release repeats the position of the motion although a moved window has shifted
        // beneath it by then; the offset must still count only once.
        up.SetPosition(to);
        a->GetEventHandler()->ProcessEvent(up);
    };
    // By the caption: moved.
    const wxPoint onCaption(40, 10);
    // Asserted before dragging, so that a changed caption height or border width is reported here
    // and not as a wrong position later.
    ASSERT_EQ(a->HitTest(onCaption), CMDIChildFrame::Hit::Caption);
    drag(onCaption, onCaption + wxPoint(30, 20));
    EXPECT_EQ(a->GetPosition(), before.GetPosition() + wxPoint(30, 20));
    EXPECT_EQ(a->GetSize(), before.GetSize());
    // By the bottom-right corner: resized.
    const wxPoint corner(a->GetSize().x - 2, a->GetSize().y - 2);
    ASSERT_EQ(a->HitTest(corner), CMDIChildFrame::Hit::Border);
    drag(corner, corner + wxPoint(-50, 40));
    EXPECT_EQ(a->GetSize(), before.GetSize() + wxSize(-50, 40));
    // Dragging also updates the restored rectangle, so maximising and restoring later comes back
    // to the new place and size.
    EXPECT_EQ(a->GetRestoredRect(), a->GetRect());
}

TEST_F(FrameTest, RenamedWindowChangesItsTabAtTheNextIdlePass) {
    CMDIChildFrame* a = OpenChild(frame, IDR_TOOLBAR_GSET, "Stary.gsf");
    Pump(50);
    a->SetTitle("Novy.gsf");
    // The count is tested first, so GetTab(0) is not asked for while the strip is empty.
    ASSERT_TRUE(WaitFor([&] { return Tabs()->GetTabCount() == 1 && Tabs()->GetTab(0).strTitle == "Novy.gsf"; }));
}

TEST_F(FrameTest, RightClickOffersTheFileCommandsWithoutNewOpenExitAndRecentFiles) {
    // Index -1 means beside the tabs, where the menu is drawn from the frame's own File menu. The
    // caller owns the returned menu, hence the unique_ptr.
    std::unique_ptr<wxMenu> beside(Tabs()->BuildContextMenu(-1));
    std::vector<int> ids;
    // Separators are noted as 0, and wx ids are turned back into the program's command ids for the
    // comparison.
    for (wxMenuItem* item : beside->GetMenuItems()) ids.push_back(item->IsSeparator() ? 0 : FromWxId(item->GetId()));
    EXPECT_EQ(ids, (std::vector<int>{ID_FILE_OPEN_ARCHIVE, ID_FILE_OPEN_EVENTS, 0, ID_FILE_PRINT_SETUP}));
    EXPECT_EQ(beside->FindItem(WxId(ID_FILE_OPEN_ARCHIVE))->GetItemLabel(), U("Otevři &Archív"));

    // On a tab: the File menu of the window's own menu bar.
    CMDIChildFrame* a = OpenChild(frame, IDR_TOOLBAR_GSET, "A.gsf");
    auto* bar = new wxMenuBar;
    auto* file = new wxMenu;
    // The menu holds one sample of everything to be filtered: New, Open, a doubled separator, a
    // submenu, a recent file that is not the first slot, and Exit.
    file->Append(WxId(ID_FILE_NEW), "New");
    file->Append(WxId(ID_FILE_OPEN), "Open");
    file->Append(WxId(ID_FILE_CLOSE), "Close");
    file->Append(WxId(ID_FILE_SAVE), "Save");
    file->AppendSeparator();
    file->AppendSeparator();
    file->AppendSubMenu(new wxMenu, "Sub");
    file->Append(WxId(ID_FILE_PRINT), "Print");
    file->AppendSeparator();
    file->Append(WxId(ID_FILE_MRU_FILE1 + 2), "recent");
    file->AppendSeparator();
    file->Append(WxId(ID_APP_EXIT), "Exit");
    bar->Append(file, "File");
    a->SetMenuBar(bar);
    // The child is active, so the frame takes over its new menu bar at once, with no pump in
    // between.
    EXPECT_EQ(frame->GetMenuBar(), bar);
    Pump(50);
    std::unique_ptr<wxMenu> onTab(Tabs()->BuildContextMenu(0));
    ids.clear();
    for (wxMenuItem* item : onTab->GetMenuItems()) ids.push_back(item->IsSeparator() ? 0 : FromWxId(item->GetId()));
    // New and Open fall out in front, the two separators and the submenu shrink to one separator,
    // and once the recent file and Exit are gone the separators after Print go too.
    EXPECT_EQ(ids, (std::vector<int>{ID_FILE_CLOSE, ID_FILE_SAVE, 0, ID_FILE_PRINT}));

    a->Close();
    Pump(20);
    EXPECT_EQ(frame->GetMenuBar(), frame->GetMainMenu());
}

TEST_F(FrameTest, DraggingOverATabActivatesItsWindowAndOffersNoDrop) {
    CMDIChildFrame* a = OpenChild(frame, IDR_TOOLBAR_GSET, "A.gsf");
    // B opens last and is active, so hovering over the first tab has something to change.
    OpenChild(frame, IDR_TOOLBAR_GSET, "B.gsf");
    Pump(100);
    ASSERT_EQ(Tabs()->GetTabCount(), 2);
    const wxRect first = Tabs()->GetTabRect(0);
    auto* target = Tabs()->GetDropTarget();
    ASSERT_NE(target, nullptr);
    const wxPoint over = first.GetPosition() + wxPoint(first.width / 2, first.height / 2);
    // The answer refuses the drop, yet the hover itself brings the window forward.
    EXPECT_EQ(target->OnDragOver(over.x, over.y, wxDragCopy), wxDragNone);
    EXPECT_EQ(frame->GetActiveChild(), a);
    EXPECT_FALSE(target->OnDrop(over.x, over.y));
    // Beside the tabs nothing changes.
    EXPECT_EQ(target->OnDragOver(2, Tabs()->GetSize().y - 3, wxDragCopy), wxDragNone);
    EXPECT_EQ(frame->GetActiveChild(), a);
}

TEST_F(FrameTest, WithoutWindowsTheAreaShowsTheTiledBackground) {
    CMDIChildFrame* a = OpenChild(frame, IDR_TOOLBAR_GSET, "A.gsf");
    Pump(50);
    a->Close();
    Pump(200);
    // Refresh only marks the area as dirty and Update paints it now; the pump after it gives the
    // screen time to show the result before it is grabbed.
    Client()->Refresh();
    Client()->Update();
    Pump(200);
    const wxImage tile = LoadResourceBitmap(IDB_BACKGROUND).ConvertToImage();
    ASSERT_TRUE(tile.IsOk());
    // The background drawn into a bitmap of the area repeats the tile from
    // the area's origin.
    const wxSize size = Client()->GetClientSize();
    wxBitmap drawn(size.x, size.y);
    {
        // The inner scope ends the DC before the conversion, because a bitmap should not be read
        // while it is still selected into one.
        wxMemoryDC dc(drawn);
        Client()->DrawBackground(dc, wxRect(size));
    }
    const wxImage image = drawn.ConvertToImage();
    int mismatches = 0;
    // Samples every 7th row and 5th column over up to three tiles each way, enough to cross the
    // tile edges where a wrong repeat would show.
    for (int y = 0; y < std::min(size.y, 3 * tile.GetHeight()); y += 7)
        for (int x = 0; x < std::min(size.x, 3 * tile.GetWidth()); x += 5) {
            // The tile column is the remainder: with a tile 64 wide, x 70 must show column 6. A
            // difference of up to 2 per colour is allowed for conversion between bitmap and image.
            const int tx = x % tile.GetWidth(), ty = y % tile.GetHeight();
            if (std::abs(image.GetRed(x, y) - tile.GetRed(tx, ty)) > 2 ||
                std::abs(image.GetBlue(x, y) - tile.GetBlue(tx, ty)) > 2)
                ++mismatches;
        }
    EXPECT_EQ(mismatches, 0);
    // And the screen shows it there.
    const wxImage screen = Grab(Client());
    const wxPoint inner(Client()->GetClientAreaOrigin());
    (void)inner;
    const wxPoint probe(size.x / 2, size.y / 2);
    // The grabbed picture is indexed from the window's outer corner, so the client point is
    // shifted by any border. The tile position still comes from the client point, as tiling starts
    // at the client origin.
    const wxPoint onScreen = Client()->ClientToScreen(probe) - Client()->GetScreenPosition();
    const int tx = probe.x % tile.GetWidth(), ty = probe.y % tile.GetHeight();
    EXPECT_NEAR(screen.GetRed(onScreen.x, onScreen.y), tile.GetRed(tx, ty), 3);
    EXPECT_NEAR(screen.GetGreen(onScreen.x, onScreen.y), tile.GetGreen(tx, ty), 3);
}

namespace {

// A minimal view that draws nothing, agrees to every close and counts how often it gains and loses
// activation.
class CountingDocView : public wxView {
public:
    void OnDraw(wxDC*) override {}
    void OnActivateView(bool activate, wxView*, wxView*) override { activate ? ++activations : ++deactivations; }
    bool OnClose(bool) override { return true; }
    int activations = 0;
    int deactivations = 0;
};

using CDocChildFrame = wxDocChildFrameAny<CMDIChildFrame, CMainFrame>;

}  // namespace

TEST_F(FrameTest, DocumentChildFrameTemplateFitsOverTheChildWindow) {
    // The document framework routes a document frame's events through its
    // manager.
    wxDocManager manager(0, false);
    frame->SetCommandHandler(&manager);
    // Created with new because the document classes end their own lives: when the last view
    // closes, the document goes with it, so neither pointer may be used after the child has
    // closed.
    auto* doc = new wxDocument;
    auto* view = new CountingDocView;
    view->SetDocument(doc);
    auto* child = new CDocChildFrame(doc, view, frame, wxID_ANY, "Dum.gsf");
    view->SetFrame(child);
    child->SetToolBarId(IDR_TOOLBAR_GSET);
    child->Show();
    EXPECT_EQ(frame->GetActiveChild(), child);
    EXPECT_EQ(frame->GetToolBarId(), 129u);
    // At least one, as the exact number of activation calls during opening is not part of the
    // rule.
    EXPECT_GE(view->activations, 1);
    CMDIChildFrame* other = OpenChild(frame, IDR_TOOLBAR_SET, "Chata.ksf");
    EXPECT_GE(view->deactivations, 1);
    // Commands reach the view through the active frame.
    Tabs()->SyncTabs(true);
    // The other child was opened later and is active, and a command sent to the frame reaches the
    // view only through the active child.
    child->Activate();
    int prints = 0;
    view->Bind(
        wxEVT_MENU, [&](wxCommandEvent&) { ++prints; }, WxId(ID_FILE_PRINT));
    wxCommandEvent print(wxEVT_MENU, WxId(ID_FILE_PRINT));
    frame->ProcessWindowEvent(print);
    EXPECT_EQ(prints, 1);
    // The tab shows the document's title, also after it changed.
    doc->SetTitle("Novy.gsf");
    // This child was opened first, so its tab is number 0.
    ASSERT_TRUE(WaitFor([&] { return Tabs()->GetTabCount() == 2 && Tabs()->GetTab(0).strTitle == "Novy.gsf"; }));
    // Closing goes through the view.
    EXPECT_TRUE(child->Close());
    Pump(50);
    EXPECT_EQ(frame->GetActiveChild(), other);
    other->Close();
    Pump(20);
    // The frame outlives this function but the manager does not, so the link is cut before the
    // manager is destroyed.
    frame->SetCommandHandler(nullptr);
}

TEST_F(FrameTest, NextWindowVisitsEveryWindowInTurn) {
    CMDIChildFrame* a = OpenChild(frame, IDR_TOOLBAR_GSET, "A.gsf");
    CMDIChildFrame* b = OpenChild(frame, IDR_TOOLBAR_GSET, "B.gsf");
    CMDIChildFrame* c = OpenChild(frame, IDR_TOOLBAR_GSET, "C.gsf");
    std::vector<CMDIChildFrame*> seen;
    for (int i = 0; i < 3; ++i) {
        frame->ActivateNext();
        seen.push_back(frame->GetActiveChild());
    }
    // C is active after opening, and from there the walk goes B, A and back to C. Had each call
    // picked the window used last, it would only swing between C and B.
    EXPECT_EQ(seen, (std::vector<CMDIChildFrame*>{b, a, c}));
}

TEST_F(FrameTest, AWindowMovedBeyondTheAreaMakesItScrollAndTheBackgroundMovesWithIt) {
    CMDIChildFrame* a = OpenChild(frame, IDR_TOOLBAR_GSET, "A.gsf");
    a->Restore();
    Pump(50);
    // Far to the right, by its caption.
    wxMouseEvent down(wxEVT_LEFT_DOWN);
    down.SetPosition(wxPoint(40, 10));
    down.SetLeftDown(true);
    a->GetEventHandler()->ProcessEvent(down);
    wxMouseEvent move(wxEVT_MOTION);
    // A single motion of 1500 pixels carries the window past the right edge, and the scrollable
    // width has to grow at least to the window's last column plus one.
    move.SetPosition(wxPoint(40 + 1500, 10));
    move.SetLeftDown(true);
    a->GetEventHandler()->ProcessEvent(move);
    wxMouseEvent up(wxEVT_LEFT_UP);
    up.SetPosition(wxPoint(40 + 1500, 10));
    a->GetEventHandler()->ProcessEvent(up);
    EXPECT_GE(Client()->GetVirtualSize().x, a->GetRect().GetRight() + 1);

    // Scroll counts in scroll units and not in pixels, so the real offset is read back below.
    Client()->Scroll(10, 0);
    Pump(50);
    // Gives where the area's origin now lies on the screen: scrolled by 100 pixels it is at -100,
    // so the sign is turned.
    const int scrolled = -Client()->CalcScrolledPosition(wxPoint(0, 0)).x;
    // Without a real offset the comparison below would prove nothing about scrolling.
    ASSERT_GT(scrolled, 0);
    const wxImage tile = LoadResourceBitmap(IDB_BACKGROUND).ConvertToImage();
    wxBitmap drawn(200, 100);
    {
        wxMemoryDC dc(drawn);
        // The memory DC was not prepared for scrolling, so DrawBackground has to work the offset
        // in by itself.
        Client()->DrawBackground(dc, wxRect(0, 0, 200, 100));
    }
    const wxImage image = drawn.ConvertToImage();
    int mismatches = 0;
    for (int y = 0; y < 100; y += 7)
        for (int x = 0; x < 200; x += 5) {
            // Scrolling shifts the tile by the offset: with 100 pixels and a tile 64 wide, x 0
            // shows column 36. Rows stay as they were, since only the horizontal position changed.
            const int tx = (x + scrolled) % tile.GetWidth(), ty = y % tile.GetHeight();
            if (std::abs(image.GetRed(x, y) - tile.GetRed(tx, ty)) > 2) ++mismatches;
        }
    EXPECT_EQ(mismatches, 0);

    // Maximised again, nothing is left to scroll.
    a->Maximize();
    // Maximising also puts the scroll position back to the origin; otherwise the window filling
    // the area would stand shifted to one side.
    EXPECT_EQ(Client()->CalcScrolledPosition(wxPoint(0, 0)), wxPoint(0, 0));
    EXPECT_EQ(a->GetRect(), Client()->MaximizedRect());
}
