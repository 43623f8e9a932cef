/*
 * Drives the main frame through its event loop and checks which toolbar, status panes and menu
 * follow the active child, how messages and work arrive from other threads, and where commands are
 * delivered. A typical case opens children, triggers a change and then pumps events before it
 * looks, because closing a window and posting a message take effect only once the loop turns. Sent
 * messages, activation and processed events act at once and are checked without a wait. Warnings
 * are collected in the fixture's vectors unless a case removes the presenter and lets a real
 * dialog open.
 */
#include <gtest/gtest.h>
#include <wx/menu.h>
#include <wx/statusbr.h>
#include <wx/wx.h>

#include <atomic>
#include <thread>

#include "foundation/byte_stream.h"
#include "foundation/frame/app_message.h"
#include "foundation/frame/tests/frame_test_support.h"
#include "res/string_table.h"

using namespace frame_test;

// With no child open the frame reports toolbar 128, and the same value serves below as the sign
// that a closed child's bars are gone.
TEST_F(FrameTest, ToolbarAndIndicatorsFollowTheKindOfTheActiveWindow) {
    EXPECT_EQ(frame->GetToolBarId(), 128u);
    EXPECT_EQ(frame->GetToolBarCommands(), (std::vector<int>{ID_FILE_NEW, ID_FILE_OPEN, 0, ID_CONTEXT_HELP}));
    EXPECT_EQ(PaneIds(frame), kShortSet);

    // A kind brings its bars by registering them under its toolbar id.
    using namespace tool_buttons;
    // Registered before the child opens, so that the frame finds a set for id 141 on activation.
    // The last member is the menu factory; nullptr means this kind brings no menu.
    RegisterWindowBars(
        {141, {kNew, kSeparator, kPrint, kHelp}, {ID_SEPARATOR, ID_INDICATOR_OPERATION, ID_INDICATOR_DATE}, nullptr});
    CMDIChildFrame* kind = OpenChild(frame, 141, "Dum.test");
    ExpectToolBarOf(frame, 141);
    // A separator reads back as command 0, so kNew, kSeparator, kPrint, kHelp become New, 0,
    // Print, Help.
    EXPECT_EQ(frame->GetToolBarCommands(), (std::vector<int>{ID_FILE_NEW, 0, ID_FILE_PRINT, ID_CONTEXT_HELP}));
    EXPECT_EQ(PaneIds(frame), (std::vector<int>{ID_SEPARATOR, ID_INDICATOR_OPERATION, ID_INDICATOR_DATE}));

    kind->Close();
    ASSERT_TRUE(WaitFor([&] { return frame->GetToolBarId() == 128u; }));
    ExpectFrameBars(frame);
}

TEST_F(FrameTest, AWindowKindWithAMenuOfItsOwnShowsItWhileActive) {
    RegisterWindowBars({142, {}, {}, [] {
                            auto* bar = new wxMenuBar;
                            bar->Append(new wxMenu, "Vlastni");
                            return bar;
                        }});
    // Opened with toolbar id 0, so the bars checked below can come only from SetWindowBars.
    CMDIChildFrame* child = OpenChild(frame, 0, "Vlastni.test");
    child->SetWindowBars(*FindWindowBars(142));
    EXPECT_EQ(frame->GetToolBarId(), 142u);
    ASSERT_NE(child->GetMenuBar(), nullptr);
    // The frame shows the child's own menu bar object, not a copy, hence the pointer comparison.
    EXPECT_EQ(frame->GetMenuBar(), child->GetMenuBar());
    // No panes of its own: the frame's set.
    EXPECT_EQ(PaneIds(frame), kShortSet);
    child->Close();
    ASSERT_TRUE(WaitFor([&] { return frame->GetToolBarId() == 128u; }));
    // The wait ends as soon as the toolbar is back; this lets the remaining events of the close
    // run before the menu bar is compared.
    Pump(20);
    EXPECT_EQ(frame->GetMenuBar(), frame->GetMainMenu());
}

TEST_F(FrameTest, ActivatingAnotherWindowOfTheSameKindKeepsTheToolbar) {
    CMDIChildFrame* a = OpenChild(frame, IDR_TOOLBAR_GSET, "A.gsf");
    CMDIChildFrame* b = OpenChild(frame, IDR_TOOLBAR_GSET, "B.gsf");
    // Taken after both children are open. Going to A and back to B keeps the same toolbar id, so
    // the frame has no reason to load the buttons again and the counter must stand still.
    const int loads = frame->GetToolBarLoadCount();
    a->Activate();
    EXPECT_EQ(frame->GetActiveChild(), a);
    b->Activate();
    EXPECT_EQ(frame->GetToolBarLoadCount(), loads);
    // Unknown kinds get the buttons of no window... and id 0 means none.
    frame->SendAppMessage(WM_FRAME_TOOLBAR, 0, 0);
    // Id 0 falls back to 128, while 140 is kept as the current id although this case registered
    // nothing for it; the panes then stay the frame's own.
    EXPECT_EQ(frame->GetToolBarId(), 128u);
    frame->SendAppMessage(WM_FRAME_TOOLBAR, 140, 0);
    EXPECT_EQ(frame->GetToolBarId(), 140u);
    EXPECT_EQ(PaneIds(frame), kShortSet);
}

TEST_F(FrameTest, WarningPostedFromAWorkerThreadShowsInTheFrame) {
    // Posting only queues the message, so the worker can be joined before the loop runs. The last
    // argument selects the text; the warning itself is raised on the main thread during the wait.
    std::thread worker([] { EXPECT_TRUE(PostToMainFrame(WM_FRAME_WARNING, 0, 57211)); });
    worker.join();
    ASSERT_TRUE(WaitFor([&] { return !warnings.empty(); }));
    EXPECT_EQ(warnings[0], U("Nelze zahájit síťovou komunikaci!"));
    EXPECT_EQ(captions[0], U("Varování"));
    // An id without text shows an empty box, and is a fault.
    static std::vector<unsigned> missing;
    missing.clear();
    // The setter returns the handler it replaces. It may go back only after the second warning has
    // arrived, because the text is looked up while the message is handled and not while it is
    // posted.
    const res::MissingTextHandler before = res::SetMissingTextHandler([](unsigned id) { missing.push_back(id); });
    PostToMainFrame(WM_FRAME_WARNING, 5, 1);
    ASSERT_TRUE(WaitFor([&] { return warnings.size() == 2; }));
    res::SetMissingTextHandler(before);
    EXPECT_EQ(warnings[1], wxString());
    EXPECT_EQ(missing, std::vector<unsigned>{1001});
}

TEST_F(FrameTest, WarningBoxIsOwnedByTheFrameWithItsCaptionAndText) {
    // Without a presenter the frame opens a real modal dialog, which holds up the WaitFor below.
    // Only something running inside the dialog's own loop can read and close it, hence the timer.
    frame->SetWarningPresenter(nullptr);
    wxString title, text;
    wxWindow* owner = nullptr;
    wxTimer closer;
    closer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        for (wxWindow* w : wxTopLevelWindows) {
            auto* dialog = dynamic_cast<wxDialog*>(w);
            // A tick that comes before the dialog is up finds nothing modal and leaves the work to
            // the next tick, 100 ms later.
            if (!dialog || !dialog->IsModal()) continue;
            title = dialog->GetTitle();
            owner = dialog->GetParent();
            for (wxWindow* c : dialog->GetChildren())
                if (auto* s = dynamic_cast<wxStaticText*>(c)) text = s->GetLabel();
            for (wxWindow* c : dialog->GetChildren())
                if (auto* b = dynamic_cast<wxButton*>(c)) {
                    // Title, owner and text are copied before this click, since it ends the
                    // dialog. The return then stops both loops from walking lists that the closing
                    // may change.
                    wxCommandEvent click(wxEVT_BUTTON, b->GetId());
                    click.SetEventObject(b);
                    b->GetEventHandler()->ProcessEvent(click);
                    return;
                }
        }
    });
    closer.Start(100);
    std::thread([] { PostToMainFrame(WM_FRAME_WARNING, 0, 57211); }).join();
    // The title doubles as the signal that the dialog was seen. The timer is stopped right after,
    // as its handler writes to locals of this function.
    ASSERT_TRUE(WaitFor([&] { return !title.empty(); }));
    closer.Stop();
    EXPECT_EQ(title, U("Varování"));
    EXPECT_EQ(text, U("Nelze zahájit síťovou komunikaci!"));
    EXPECT_EQ(owner, frame);
}

TEST_F(FrameTest, PostedMessagesReachEveryWindowBelowTheFrameAfterTheFrame) {
    CMDIChildFrame* a = OpenChild(frame, IDR_TOOLBAR_GSET, "A.gsf");
    CMDIChildFrame* b = OpenChild(frame, IDR_TOOLBAR_SET, "B.ksf");
    CountingView* va = ViewOf(a);
    CountingView* vb = ViewOf(b);
    ASSERT_TRUE(va && vb);

    // One post to the frame must raise both counters, though the two children are of different
    // kinds and only B is active.
    std::thread([] { PostToMainFrame(WM_DOC_CHANGED, 7, 0); }).join();
    ASSERT_TRUE(WaitFor([&] { return va->count == 1 && vb->count == 1; }));
    EXPECT_EQ(va->lastMessage, WM_DOC_CHANGED);
    EXPECT_EQ(va->lastWParam, 7u);
    // The view records whether a message came down through the frame or was addressed to it; the
    // direct post below gives false.
    EXPECT_TRUE(va->lastRelayed);

    // A posted toolbar message is the frame's first, then everybody's.
    PostToMainFrame(WM_FRAME_TOOLBAR, IDR_TOOLBAR_EVENTS, 0);
    ASSERT_TRUE(WaitFor([&] { return vb->count == 2; }));
    EXPECT_EQ(frame->GetToolBarId(), 131u);
    EXPECT_EQ(va->count, 2);

    // Posted to a view directly: that view only.
    PostAppMessage(va, WM_DOC_CHANGED, 1, 0);
    ASSERT_TRUE(WaitFor([&] { return va->count == 3; }));
    // Time for a wrong relay to arrive; without it the check on the other view would pass too
    // early to prove anything.
    Pump(100);
    EXPECT_EQ(vb->count, 2);
    EXPECT_FALSE(va->lastRelayed);

    // A sent message is not relayed.
    frame->SendAppMessage(WM_FRAME_TOOLBAR, IDR_TOOLBAR_GSET, 0);
    Pump(50);
    EXPECT_EQ(vb->count, 2);
}

TEST_F(FrameTest, HandedOverWorkRunsOnTheUserInterfaceThreadAndAnswers) {
    std::atomic<bool> onUiThread{false};
    // -1 means the worker has not finished, 0 that the call was refused; otherwise it holds the
    // answer. The plain int inside needs no atomic, because RunOnUiThread returns only after the
    // work has run.
    std::atomic<int> result{-1};
    std::thread worker([&] {
        int answer = 0;
        const bool ran = frame->RunOnUiThread([&] {
            onUiThread = wxIsMainThread();
            answer = 42;
        });
        result = ran ? answer : 0;
    });
    // Events must be pumped before the join: the worker is blocked until this thread serves it, so
    // joining first would hang both.
    ASSERT_TRUE(WaitFor([&] { return result.load() != -1; }));
    worker.join();
    EXPECT_EQ(result.load(), 42);
    EXPECT_TRUE(onUiThread);

    // Served while a modal dialog runs its own loop.
    auto* dialog = new wxDialog(frame, wxID_ANY, "modal");
    std::atomic<int> composed{-1};
    std::thread composer;
    // CallAfter delays the start of the thread until the dialog's loop is running, so the hand-off
    // is bound to meet the modal loop and not the outer one.
    dialog->CallAfter([&] {
        composer = std::thread([&] {
            int answer = 0;
            const bool ran = frame->RunOnUiThread([&] {
                // The handed-over work itself ends the dialog, so ShowModal returns only if the
                // modal loop served the call.
                dialog->EndModal(wxID_OK);
                answer = 105;
            });
            composed = ran ? answer : 0;
        });
    });
    EXPECT_EQ(dialog->ShowModal(), wxID_OK);
    // The composer stores its result after the call has returned to it, which can be later than
    // the end of ShowModal.
    ASSERT_TRUE(WaitFor([&] { return composed.load() != -1; }));
    composer.join();
    EXPECT_EQ(composed.load(), 105);
    dialog->Destroy();
}

TEST_F(FrameTest, CancelledHandOffReturnsWithoutRunningAndLaterOnesAreRefused) {
    std::atomic<int> ran{0};
    std::atomic<int> result{-1};
    // The worker waits: nothing serves the user-interface queue until the
    // cancel.
    std::thread worker([&] { result = frame->RunOnUiThread([&] { ++ran; }) ? 1 : 0; });
    // A plain sleep and not Pump, which would serve the call. It gives the worker time to block
    // inside RunOnUiThread.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    frame->CancelUiThreadCalls();
    worker.join();
    EXPECT_EQ(result.load(), 0);
    // Whatever is still queued gets its chance here. Cancelled work must stay undone, as the
    // worker that handed it over has already gone on.
    Pump(50);
    EXPECT_EQ(ran.load(), 0);
    // Cancelling is lasting: this call is joined without any pumping, so it has to be refused at
    // once and not wait.
    std::thread([&] { result = frame->RunOnUiThread([&] { ++ran; }) ? 1 : 0; }).join();
    EXPECT_EQ(result.load(), 0);
    EXPECT_EQ(ran.load(), 0);
}

TEST_F(FrameTest, MainMenuAndAcceleratorsCarryTheirTextsAndIds) {
    wxMenuBar* bar = frame->GetMainMenu();
    ASSERT_EQ(bar->GetMenuCount(), 4u);
    EXPECT_EQ(bar->GetMenuLabel(0), U("&Soubor"));
    EXPECT_EQ(bar->GetMenuLabel(1), U("&Nastavení"));
    EXPECT_EQ(bar->GetMenuLabel(2), U("&Panely"));
    EXPECT_EQ(bar->GetMenuLabel(3), U("Nápo&věda"));
    struct Item {
        int id;
        const char* label;
    };
    // GetItemLabel returns the raw label, so the & mnemonics and the key text after the tab are
    // compared too.
    const Item items[] = {
        {ID_FILE_NEW, "&Nový\tCtrl+N"},
        {ID_FILE_OPEN, "&Otevři...\tCtrl+O"},
        {ID_FILE_OPEN_ARCHIVE, "Otevři &Archív"},
        {ID_FILE_OPEN_EVENTS, "Otevři &Události"},
        {ID_FILE_PRINT_SETUP, "Na&stavení tisku..."},
        {ID_FILE_MRU_FILE1, "Poslední nastavení"},
        {ID_APP_EXIT, "&Konec"},
        {ID_SETTINGS_DISPLAY, "&Zobrazení"},
        {ID_SETTINGS_GENERAL, "&Obecné"},
        {ID_SETTINGS_FONT, "&Písmo"},
        {ID_SETTINGS_NETWORK, "Síťo&vá komunikace"},
        {ID_SETTINGS_ADMIN, "&Správce"},
        {ID_VIEW_TOOLBAR, "Panel &nástrojů"},
        {ID_VIEW_STATUS_BAR, "&Stavový panel"},
        {ID_HELP_FINDER, "&Témata nápovědy"},
    };
    for (const Item& item : items) {
        wxMenuItem* mi = bar->FindItem(WxId(item.id));
        ASSERT_NE(mi, nullptr) << item.id;
        EXPECT_EQ(mi->GetItemLabel(), U(item.label)) << item.id;
    }
    EXPECT_NE(bar->FindItem(WxId(ID_APP_ABOUT)), nullptr);

    // All three values must match exactly: an entry with Ctrl alone does not answer for Ctrl+Alt.
    auto has = [](int flags, int key, int command) {
        for (const auto& a : CMainFrame::Accelerators())
            if (a.flags == flags && a.keyCode == key && a.command == command) return true;
        return false;
    };
    EXPECT_TRUE(has(wxACCEL_CTRL, WXK_TAB, ID_WINDOW_NEXT));
    EXPECT_TRUE(has(wxACCEL_CTRL | wxACCEL_ALT, WXK_RETURN, ID_SETTINGS_ADMIN));
    EXPECT_TRUE(has(wxACCEL_NORMAL, WXK_F2, ID_EDIT_RENAME));
    EXPECT_TRUE(has(wxACCEL_SHIFT, WXK_DELETE, ID_EDIT_CUT));
    EXPECT_TRUE(has(wxACCEL_ALT, WXK_BACK, ID_EDIT_UNDO));
    // Fixes the size of the table, so adding or removing an accelerator means changing this number
    // too.
    EXPECT_EQ(CMainFrame::Accelerators().size(), 19u);
}

TEST_F(FrameTest, CommandsGoToTheActiveWindowFirstAndUnservedOnesAreDisabled) {
    // Asks the way wx does, with an update event sent through the frame; it is processed
    // synchronously, so the answer can be read right away.
    auto enabled = [&](int id) {
        wxUpdateUIEvent event(WxId(id));
        event.SetEventObject(frame);
        frame->ProcessWindowEvent(event);
        return event.GetEnabled();
    };
    EXPECT_FALSE(enabled(ID_SETTINGS_DISPLAY));
    EXPECT_FALSE(enabled(ID_FILE_SAVE));
    EXPECT_TRUE(enabled(ID_APP_EXIT));
    EXPECT_TRUE(enabled(ID_VIEW_STATUS_BAR));
    EXPECT_FALSE(enabled(ID_WINDOW_NEXT));

    CMDIChildFrame* child = OpenChild(frame, IDR_TOOLBAR_GSET, "Dum.gsf");
    int saves = 0;
    // Both handlers sit on the child while the events go to the frame, so they run only if the
    // frame passes commands on to its active child.
    child->Bind(
        wxEVT_MENU, [&](wxCommandEvent&) { ++saves; }, WxId(ID_FILE_SAVE));
    child->Bind(
        wxEVT_UPDATE_UI, [](wxUpdateUIEvent& e) { e.Enable(true); }, WxId(ID_FILE_SAVE));
    EXPECT_TRUE(enabled(ID_FILE_SAVE));
    EXPECT_TRUE(enabled(ID_WINDOW_NEXT));
    wxCommandEvent save(wxEVT_MENU, WxId(ID_FILE_SAVE));
    save.SetEventObject(frame);
    frame->ProcessWindowEvent(save);
    EXPECT_EQ(saves, 1);

    // The toolbar switch from the status bar menu item works by command.
    wxCommandEvent hide(wxEVT_MENU, WxId(ID_VIEW_STATUS_BAR));
    // The command is a toggle: the same event sent twice hides the bar and then brings it back.
    frame->ProcessWindowEvent(hide);
    EXPECT_FALSE(frame->GetStatusBar()->IsShown());
    frame->ProcessWindowEvent(hide);
    EXPECT_TRUE(frame->GetStatusBar()->IsShown());
}

TEST(WarningText, TakesItsNumberOnlyThroughOneIntegerConversion) {
    struct Case {
        const char* text;
        long long number;
        const char* shown;
    };
    // The number goes in only when the text holds exactly one integer conversion: 7 through %03u
    // gives 007, with %% turned into a single %, and 255 through %X gives FF. Texts with another
    // conversion, two of them or a lone % come back unchanged, so a bad text cannot make the
    // formatting read an argument that was not passed.
    const Case cases[] = {
        {"Bez čísla.", 5, "Bez čísla."},
        {"Jednotka %d neodpovídá.", 12, "Jednotka 12 neodpovídá."},
        {"Adresa %03u, 100%%", 7, "Adresa 007, 100%"},
        {"Kód %X", 255, "Kód FF"},
        {"Dlouhé %ld", -3, "Dlouhé -3"},
        {"Text %s", 1, "Text %s"},          // no string argument exists
        {"Dvě %d a %d", 1, "Dvě %d a %d"},  // only one number exists
        {"Konec %", 1, "Konec %"},
    };
    for (const Case& c : cases) EXPECT_EQ(CMainFrame::FormatWarningText(c.text, c.number), c.shown) << c.text;
}
