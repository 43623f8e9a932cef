// The archive window as the user works it: its panes in their proportions,
// the hide-graph commands, the range dialog on the right button, the
// open-data dialog, month navigation, reload after an append and the series
// list's check boxes.
#include <wx/checkbox.h>
#include <wx/listctrl.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include "archive/gui/arch_dialogs.h"
#include "archive/gui/tests/arch_window_test_support.h"
#include "foundation/frame/frame_ids.h"
#include "foundation/gui/file_chooser.h"
#include "platform/cp1250.h"
#include "foundation/gui/view_hint.h"

using namespace arch_window_test;

namespace {

// In screen coordinates, which the mouse simulator expects.
wxPoint Middle(wxWindow* w) { return w->GetScreenRect().GetPosition() + w->GetSize() / 2; }

// All the cells of a row as text, so that a test can compare the row in one step.
std::vector<wxString> Row(wxListCtrl* list, long row) {
    std::vector<wxString> cells;
    for (int c = 0; c < list->GetColumnCount(); ++c) cells.push_back(list->GetItemText(row, c));
    return cells;
}

}  // namespace

// At 1200 by 600 the list takes a quarter of the width and graph 1 half of the height, which gives
// 300 for both. Hiding a graph brings its height to 0, and the same command given again restores
// the former split.
TEST_F(ArchWindowTest, PanesStandInTheirProportionsAndEitherGraphHides) {
    SizeClientArea(wxSize(1200, 600));
    CArchChildFrm* window = Open(WriteMonth("Dum.0403.kaf", DayOfThreeUnits(1)));
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(window->GetContentRect().GetSize(), wxSize(1200, 600));
    EXPECT_EQ(window->GetListWidth(), 300);
    EXPECT_EQ(window->GetGraph1Height(), 300);
    EXPECT_EQ(frame->GetToolBarId(), 132u);

    Command(ID_WINDOW_HIDE_GRAPH1);
    Pump(50);
    EXPECT_EQ(window->GetGraph1Height(), 0);
    EXPECT_TRUE(Checked(ID_WINDOW_HIDE_GRAPH1));
    Command(ID_WINDOW_HIDE_GRAPH1);
    Pump(50);
    EXPECT_EQ(window->GetGraph1Height(), 300);
    EXPECT_FALSE(Checked(ID_WINDOW_HIDE_GRAPH1));

    Command(ID_WINDOW_HIDE_GRAPH2);
    Pump(50);
    EXPECT_EQ(window->GetGraph2Height(), 0);
    EXPECT_TRUE(Checked(ID_WINDOW_HIDE_GRAPH2));
    Command(ID_WINDOW_HIDE_GRAPH2);
    Pump(50);
    EXPECT_EQ(window->GetGraph1Height(), 300);

    // A window closed with graph 1 hidden opens the next one so.
    Command(ID_WINDOW_HIDE_GRAPH1);
    Pump(50);
    manager->CloseDocuments(true);
    Pump(100);
    // The new layout has to be marked for saving, since the next window takes its panes from the
    // settings.
    EXPECT_TRUE(settings.bConfigDirty);
    window = Open(data.Data("Dum.0403.kaf"));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->GetGraph1Height(), 0);
    EXPECT_EQ(window->GetListWidth(), 300);
}

TEST_F(ArchWindowTest, ListNarrowerThanItsMinimumIsHidden) {
    // A quarter of 100 pixels would be below the list's minimum of 30.
    settings.afArchFramePane[0] = 40.0f;
    SizeClientArea(wxSize(1000, 400));
    CArchChildFrm* window = Open(WriteMonth("Dum.0403.kaf", DayOfThreeUnits(1)));
    ASSERT_NE(window, nullptr);
    // The list is dropped altogether, not widened to its minimum.
    EXPECT_EQ(window->GetListWidth(), 0);
}

// The dialog takes whole degrees while the document keeps tenths: 15 and 25 typed in arrive as 150
// and 250. Setting a range by hand also ends the automatic one.
TEST_F(ArchWindowTest, RightButtonOnAGraphSetsItsRangeInTenths) {
    SizeClientArea(wxSize(1000, 600));
    CArchChildFrm* window = Open(WriteMonth("Dum.0403.kaf", DayOfThreeUnits(1)));
    ASSERT_NE(window, nullptr);
    // Prepared before the click, because the dialog blocks the code that opens it until it is
    // answered.
    OnNextDialog<CGraphRangeDlg>([](CGraphRangeDlg& dlg) {
        dynamic_cast<wxTextCtrl*>(dlg.FindWindow(1141))->ChangeValue("15");
        dynamic_cast<wxTextCtrl*>(dlg.FindWindow(1142))->ChangeValue("25");
        Press(dlg.FindWindow(wxID_OK));
    });
    frame->Raise();
    wxUIActionSimulator sim;
    sim.MouseMove(Middle(window->GetGraph(0)));
    Pump(50);
    sim.MouseClick(wxMOUSE_BTN_RIGHT);
    // The simulated click arrives through the event queue, so the result is waited for, not read
    // at once.
    ASSERT_TRUE(WaitFor([&] { return document->Core().YMin(ARCHKIND_ACTUAL) == 150; }, 10000));
    EXPECT_EQ(document->Core().YMax(ARCHKIND_ACTUAL), 250);
    EXPECT_FALSE(document->Core().Display().autoRange);
    // The axis spans the range, rounded out to its steps.
    EXPECT_LE(window->GetGraph(0)->GetValueAxis().yMin, 150);
    // The outer bounds show that the rounding stays small: the axis begins above 100 and ends
    // below 300.
    EXPECT_GT(window->GetGraph(0)->GetValueAxis().yMin, 100);
    EXPECT_GE(window->GetGraph(0)->GetValueAxis().yMax, 250);
    EXPECT_LT(window->GetGraph(0)->GetValueAxis().yMax, 300);

    // The regulation state has no range to set.
    ArchDisplay display = document->Core().Display();
    display.paneKind[1] = ARCHKIND_REGULATION;
    document->Core().SetDisplay(display);
    document->UpdateAllViews();
    sim.MouseMove(Middle(window->GetGraph(1)));
    Pump(50);
    sim.MouseClick();
    // focusedPane counts the graphs from 1, GetGraph from 0, so the click on GetGraph(1) gives 2
    // here and "Graf 2." in the status bar.
    ASSERT_TRUE(WaitFor([&] { return document->Core().focusedPane == 2; }, 5000));
    EXPECT_FALSE(Enabled(ID_SETTINGS_GRAPH_RANGE));
    EXPECT_EQ(frame->GetPaneText(frame->CommandToPaneIndex(ID_INDICATOR_OPERATION)), "Graf 2.");
}

// The sizes of the files decide the rows: the count column is the size divided by ten and rounded
// down, so 12345 bytes give 1234. The file beginning with "Jiny" belongs to another name and must
// not be listed.
TEST_F(ArchWindowTest, OpenEventsListsTheMonthsNewestFirstAndDeletesOne) {
    WriteFile(data.Data("Dum.0401.kef"), std::string(999, '\0'));
    WriteFile(data.Data("Dum.0402.kef"), std::string(5000, '\0'));
    WriteFile(data.Data("Dum.0403.kef"), std::string(12345, '\0'));
    WriteFile(data.Data("Jiny.0403.kef"), std::string(100, '\0'));
    CArchChildFrm* window = Open(WriteMonth("Dum.0403.kaf", DayOfThreeUnits(1)));
    ASSERT_NE(window, nullptr);

    // Filled inside the dialog and checked after it has closed, when its list can no longer be
    // asked.
    std::vector<std::vector<wxString>> rows;
    long selected = -1;
    wxTimer answer;
    OnNextDialog<COpenDataDlg>([&](COpenDataDlg& dlg) {
        wxListCtrl* list = dlg.GetList();
        for (long r = 0; r < list->GetItemCount(); ++r) rows.push_back(Row(list, r));
        selected = list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
        EXPECT_EQ(dlg.GetTitle(), wxString::FromUTF8("Otevři události"));
        // February is chosen and deleted; the dialog then opens nothing.
        list->SetItemState(1, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
        // The confirmation blocks inside the press of the delete button, so its answer has to be
        // set up beforehand.
        AnswerNextBox(answer, "Ano");
        Press(dlg.FindWindow(1155));
        EXPECT_EQ(list->GetItemCount(), 2);
        // After the deletion no month is chosen, and the year of 0 makes OK close the dialog
        // without opening a document.
        EXPECT_EQ(dlg.m_wYear, 0);
        Press(dlg.FindWindow(wxID_OK));
    });
    Command(ID_FILE_OPEN_EVENTS);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0], (std::vector<wxString>{"2004 - 03", "1234", "12kB"}));
    EXPECT_EQ(rows[1], (std::vector<wxString>{"2004 - 02", "500", "5kB"}));
    EXPECT_EQ(rows[2], (std::vector<wxString>{"2004 - 01", "99", "999B"}));
    EXPECT_EQ(selected, 0);
    // The file itself is gone, not just its row.
    EXPECT_FALSE(std::filesystem::exists(data.Data("Dum.0402.kef")));
    EXPECT_TRUE(opened.empty());

    // March chosen: its event file opens as an event document.
    OnNextDialog<COpenDataDlg>([&](COpenDataDlg& dlg) { Press(dlg.FindWindow(wxID_OK)); });
    // The newest month is selected when the dialog opens, so pressing OK alone takes March.
    Command(ID_FILE_OPEN_EVENTS);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], "KavrelEvent " + data.Data("Dum.0403.kef"));

    // The configuration: the older family's file first, then the G family's.
    Command(ID_FILE_OPEN_CONFIGURATION);
    // The configuration files stand one folder above the data folder, under the name without the
    // month: the last path element is cut off and "/Dum" added.
    const std::string base = DataFolder().substr(0, DataFolder().rfind('/')) + "/Dum";
    // The list of opened documents still holds the event file from before, so it is compared as a
    // whole, order included.
    EXPECT_EQ(opened, (std::vector<std::string>{"KavrelEvent " + data.Data("Dum.0403.kef"), "KavrelSet " + base + ".ksf",
                                                "GKavrelSet " + base + ".gsf"}));
}

// Each value of a record gives a row in the series list: the first record has two, the appended
// one three, which makes five.
TEST_F(ArchWindowTest, AnAppendToTheOpenMonthReloadsTheWindow) {
    CArchChildFrm* window = Open(WriteMonth("Dum.0403.kaf", {Rec(ARCHKIND_ACTUAL, 1, 1, 0, 1, {215, 210})}));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->GetSeriesList()->GetItemCount(), 2);
    // The first row is shown by default.
    EXPECT_TRUE(window->GetSeriesList()->IsSeriesChecked(0));
    EXPECT_FALSE(window->GetSeriesList()->IsSeriesChecked(1));

    // The last argument appends, so the first record stays in the file.
    WriteMonth("Dum.0403.kaf", {Rec(ARCHKIND_ACTUAL, 1, 1, 5, 2, {200, 201, 202})}, true);
    // The folder scan sends the reload to every window below the main frame.
    std::vector<wxWindow*> pending(frame->GetChildren().begin(), frame->GetChildren().end());
    // The tree of windows is walked with a stack, and each window gets an event of its own.
    // Propagation is stopped because a command event would otherwise climb to the parents and
    // reach the same handler again from every child.
    while (!pending.empty()) {
        wxWindow* w = pending.back();
        pending.pop_back();
        wxCommandEvent reload(wxEVT_MENU, WxId(ID_FILE_RELOAD));
        reload.SetEventObject(w);
        reload.StopPropagation();
        w->GetEventHandler()->ProcessEvent(reload);
        for (wxWindow* child : w->GetChildren()) pending.push_back(child);
    }
    Pump(50);
    EXPECT_EQ(document->Core().RecordCount(), 2u);
    EXPECT_EQ(window->GetSeriesList()->GetItemCount(), 5);
    EXPECT_EQ(window->GetSeriesList()->GetItemText(4, 1), "02-03");
    // The reload keeps the choice of series: the first row is still ticked.
    EXPECT_TRUE(window->GetSeriesList()->IsSeriesChecked(0));
}

// The step crosses the end of the year, from December 2004 to January 2005. The view's frame must
// be the same window, and its first row, unit 7, shows that the new month's records were read.
TEST_F(ArchWindowTest, MonthNextOpensTheNextListedMonthInTheSameWindow) {
    WriteMonth("Dum.0501.kaf", {Rec(ARCHKIND_ACTUAL, 3, 1, 0, 7, {215})});
    CArchChildFrm* window = Open(WriteMonth("Dum.0412.kaf", DayOfThreeUnits(1)));
    ASSERT_NE(window, nullptr);
    Command(ID_MONTH_NEXT);
    Pump(50);
    EXPECT_EQ(document->Core().Month(), 1);
    EXPECT_EQ(document->Core().Year(), 2005);
    EXPECT_EQ(document->GetFirstView()->GetFrame(), window);
    EXPECT_EQ(window->GetSeriesList()->GetItemText(0, 1), "07-01");
    // No month beyond: nothing happens.
    Command(ID_MONTH_NEXT);
    EXPECT_EQ(document->Core().Month(), 1);
}

TEST_F(ArchWindowTest, ClickingTheBoxOfAShownSeriesHidesItInBothGraphs) {
    SizeClientArea(wxSize(1000, 600));
    CArchChildFrm* window = Open(WriteMonth("Dum.0403.kaf", DayOfThreeUnits(1)));
    ASSERT_NE(window, nullptr);
    CArchSelectView* list = window->GetSeriesList();
    ASSERT_TRUE(list->IsSeriesChecked(0));
    EXPECT_EQ(list->GetSeriesColor(0), 0);
    // The box is asked from the list, so the click hits it whatever the row height or column
    // widths are.
    const wxRect box = list->CheckBoxRect(0);
    frame->Raise();
    wxUIActionSimulator sim;
    sim.MouseMove(list->ClientToScreen(box.GetPosition() + box.GetSize() / 2));
    Pump(50);
    sim.MouseClick();
    ASSERT_TRUE(WaitFor([&] { return !list->IsSeriesChecked(0); }, 5000));
    EXPECT_EQ(document->Core().FindItem(1)->visibleMask, 0u);
    // A hidden series has no colour, which the list reports as -1.
    EXPECT_EQ(list->GetSeriesColor(0), -1);

    // Clicking the sorted position header sorts it the other way round.
    Pump(800);
    // The point lies in the header, halfway across the second column: the first column's width
    // plus half of the second's, 8 pixels down.
    sim.MouseMove(list->ClientToScreen(wxPoint(list->GetColumnWidth(0) + list->GetColumnWidth(1) / 2, 8)));
    Pump(50);
    sim.MouseClick();
    // The minus sign stands for the reversed order, so the highest position, 03-03, moves to the
    // first row.
    ASSERT_TRUE(WaitFor([&] { return list->GetSortState() == -2; }, 5000));
    EXPECT_EQ(list->GetItemText(0, 1), "03-03");
}

// While the window is active the frame carries the window's own bar, not the main menu. The titles
// are compared without their mnemonics.
TEST_F(ArchWindowTest, TheWindowsMenuBarCarriesItsCommands) {
    SizeClientArea(wxSize(1000, 600));
    CArchChildFrm* window = Open(WriteMonth("Dum.0403.kaf", DayOfThreeUnits(1)));
    ASSERT_NE(window, nullptr);
    Pump(100);
    wxMenuBar* bar = frame->GetMenuBar();
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(bar, frame->GetMainMenu());
    std::vector<wxString> titles;
    for (size_t i = 0; i < bar->GetMenuCount(); ++i) titles.push_back(bar->GetMenuLabelText(i));
    EXPECT_EQ(titles, (std::vector<wxString>{"Soubor", wxString::FromUTF8("Archív"), wxString::FromUTF8("Nastavení"),
                                              "Panely", "Okno", wxString::FromUTF8("Nápověda")}));
    const int hide = bar->FindMenuItem("Okno", wxString::FromUTF8("Skrýt graf 1"));
    ASSERT_EQ(hide, WxId(ID_WINDOW_HIDE_GRAPH1));
    // The menu holds the toolkit's identifiers while Command takes the program's, hence the
    // conversion.
    Command(FromWxId(hide));
    Pump(50);
    EXPECT_EQ(window->GetGraph1Height(), 0);
    // Check marks are set by update events, so these are sent through before the mark is read.
    frame->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    EXPECT_TRUE(bar->IsChecked(hide));
    EXPECT_NE(bar->FindMenuItem("Soubor", wxString::FromUTF8("Poslední nastavení")), wxNOT_FOUND);
}

// While the graphs are synchronised a step in one moves both; once this is switched off, only the
// focused graph may move.
TEST_F(ArchWindowTest, ScrollingOneGraphMovesTheOtherWhileSynchronised) {
    SizeClientArea(wxSize(1000, 600));
    CArchChildFrm* window = Open(WriteMonth("Dum.0403.kaf", DayOfThreeUnits(1)));
    ASSERT_NE(window, nullptr);
    CArchView* first = window->GetGraph(0);
    CArchView* second = window->GetGraph(1);
    frame->Raise();
    wxUIActionSimulator sim;
    sim.MouseMove(Middle(first));
    Pump(50);
    // The click gives the first graph the focus; without it the arrow keys would go elsewhere.
    sim.MouseClick();
    ASSERT_TRUE(WaitFor([&] { return document->Core().focusedPane == 1; }, 5000));
    sim.Char(WXK_RIGHT);
    sim.Char(WXK_RIGHT);
    ASSERT_TRUE(WaitFor([&] { return first->GetScrollPosition().x == 2; }, 5000));
    EXPECT_EQ(second->GetScrollPosition().x, 2);

    // The display settings switch the synchronisation off and show an hour.
    OnNextDialog<CArchSettingsDlg>([](CArchSettingsDlg& dlg) {
        dynamic_cast<wxCheckBox*>(dlg.FindWindow(1067))->SetValue(false);
        dynamic_cast<wxRadioButton*>(dlg.FindWindow(1058))->SetValue(true);
        Press(dlg.FindWindow(wxID_OK));
    });
    Command(ID_SETTINGS_ARCHIVE_VIEW);
    EXPECT_FALSE(document->Core().Display().syncScroll);
    EXPECT_EQ(document->Core().Display().timeWindow, 60);
    // The choice goes into the program's settings as well as into the open document.
    EXPECT_EQ(settings.nArchWindow, 60);
    EXPECT_FALSE(settings.bArchSyncScroll);
    EXPECT_TRUE(settings.bConfigDirty);
    frame->UpdateStatusPanes();
    EXPECT_EQ(frame->GetPaneText(frame->CommandToPaneIndex(ID_INDICATOR_DATA)), "Hodina");

    // The new time window may have moved the graphs, so the positions are taken afresh and the
    // step is checked against them.
    const LONG before = second->GetScrollPosition().x;
    const LONG start = first->GetScrollPosition().x;
    first->SetFocus();
    Pump(50);
    sim.Char(WXK_RIGHT);
    ASSERT_TRUE(WaitFor([&] { return first->GetScrollPosition().x == start + 1; }, 5000));
    // Gives the second graph time to follow, so that its unchanged position means something.
    Pump(100);
    EXPECT_EQ(second->GetScrollPosition().x, before);
}

// Row 1 starts hidden. A click on its box opens a colour menu, and picking a colour there shows
// the series.
TEST_F(ArchWindowTest, ChoosingAColourFromTheMenuShowsAHiddenSeries) {
    SizeClientArea(wxSize(1000, 600));
    CArchChildFrm* window = Open(WriteMonth("Dum.0403.kaf", DayOfThreeUnits(1)));
    ASSERT_NE(window, nullptr);
    CArchSelectView* list = window->GetSeriesList();
    ASSERT_FALSE(list->IsSeriesChecked(1));
    // The menu opens under the mouse; the keys pick its third colour.
    wxUIActionSimulator sim;
    wxTimer keys;
    int step = 0;
    // The open menu holds up the test, so the keys come from a timer. Ticks before the menu's row
    // is pending are skipped; then three ticks move down one entry each and the fourth confirms.
    keys.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        if (list->GetPendingRow() < 0) return;
        ++step;
        if (step <= 3) sim.Char(WXK_DOWN);
        if (step == 4) {
            sim.Char(WXK_RETURN);
            keys.Stop();
        }
    });
    keys.Start(300);
    const wxRect box = list->CheckBoxRect(1);
    frame->Raise();
    sim.MouseMove(list->ClientToScreen(box.GetPosition() + box.GetSize() / 2));
    Pump(50);
    sim.MouseClick();
    ASSERT_TRUE(WaitFor([&] { return list->IsSeriesChecked(1); }, 10000));
    keys.Stop();
    // The pending row is cleared once the menu has been answered.
    EXPECT_EQ(list->GetPendingRow(), -1);
    // The value 3 has both low bits set, one for each graph.
    EXPECT_EQ(document->Core().FindItem(1)->visibleMask, 3u);
    EXPECT_GE(list->GetSeriesColor(1), 0);
}

// Names are looked up by the file's name and the unit, here "Dum" and 3. A room with an empty name
// keeps its numbered default, so the second row still reads as room 02 after the renaming.
TEST_F(ArchWindowTest, RenamedRoomsShowInTheListAndItsWidthsAreKept) {
    CArchChildFrm* window = Open(WriteMonth("Dum.0403.kaf", {Rec(ARCHKIND_ACTUAL, 1, 1, 0, 3, {215, 210})}));
    ASSERT_NE(window, nullptr);
    CArchSelectView* list = window->GetSeriesList();
    EXPECT_EQ(list->GetItemText(0), wxString::FromUTF8("Místnost č.01"));
    names.units[{"Dum", 3}] = {"Kotelna", {"Obývák", ""}};
    CViewHint rooms(HINT_ROOMS);
    // The hint makes the list fetch the names again; the records are unchanged.
    document->UpdateAllViews(nullptr, &rooms);
    EXPECT_EQ(list->GetItemText(0), wxString::FromUTF8("Obývák"));
    EXPECT_EQ(list->GetItemText(1), wxString::FromUTF8("Místnost č.02"));
    EXPECT_EQ(list->GetItemText(1, 1), "03-02");

    // With unit names switched on, the unit's name comes before the room's.
    ArchDisplay display = document->Core().Display();
    display.unitNames = true;
    document->Core().SetDisplay(display);
    document->UpdateAllViews();
    EXPECT_EQ(list->GetItemText(0), wxString::FromUTF8("Kotelna - Obývák"));

    list->SetColumnWidth(0, 123);
    list->SetColumnWidth(1, 45);
    manager->CloseDocuments(true);
    Pump(100);
    // Closing the window stores the widths: the two columns have neighbouring places in the
    // settings, 14 and 15.
    EXPECT_EQ(settings.anColumnWidth[74 - 60], 123);
    EXPECT_EQ(settings.anColumnWidth[75 - 60], 45);
}

// A single value of 215 tenths, averaged over a step of 60 minutes, has to come out as one line
// with 21,5 at 01:00.
TEST_F(ArchWindowTest, ExportWritesTheShownWindowAveragedOverTheChosenStep) {
    CArchChildFrm* window = Open(WriteMonth("X.0403.kaf", {Rec(ARCHKIND_ACTUAL, 1, 1, 0, 1, {215})}));
    ASSERT_NE(window, nullptr);
    const std::string out = data.Data("export.txt");
    FileChoiceRequest asked;
    // The hook stands in for the file dialog: it keeps the request for the checks below, supplies
    // the path and reports a file as chosen.
    SetFileChooserHook([&](const FileChoiceRequest& request, std::string* path) {
        asked = request;
        *path = out;
        return true;
    });
    OnNextDialog<CArchExportDlg>([](CArchExportDlg& options) {
        dynamic_cast<wxTextCtrl*>(options.FindWindow(1112))->ChangeValue("60");
        Press(options.FindWindow(wxID_OK));
    });
    Command(ID_FILE_EXPORT);
    ASSERT_TRUE(WaitFor([&] { return std::filesystem::exists(out); }, 10000));
    // The hook refers to this test's local variables, so it is removed before they go out of
    // scope.
    SetFileChooserHook(nullptr);
    EXPECT_EQ(asked.startPath, "Archiv skutečných teplot.txt");
    EXPECT_TRUE(asked.save);
    // Windows-1250, as every export.
    EXPECT_EQ(platform::Cp1250ToUtf8(ReadFile(out)), "Datum\tČas\tMístnost č.01\r\n1.3.2004\t01:00\t21,5\r\n");
}
