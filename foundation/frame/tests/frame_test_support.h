// Helpers of the frame tests: an event pump, a frame with dummy child
// windows posing as windows of a kind; a kind's bars show where the kind
// registered them.
#pragma once

#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/docview.h>
#include <wx/filename.h>
#include <wx/timer.h>
#include <wx/wx.h>

#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include "foundation/frame/frame_ids.h"
#include "foundation/frame/main_frame.h"
#include "foundation/frame/mdi_child.h"
#include "foundation/frame/mdi_client.h"
#include "foundation/frame/tool_buttons.h"
#include "foundation/frame/window_bars.h"
#include "foundation/frame/window_tab_bar.h"

namespace frame_test {

// Runs the event loop (events, pending calls, idle passes) for about ms.
inline void Pump(int ms = 50) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    do {
        wxTheApp->Yield(true);
        wxTheApp->ProcessPendingEvents();
        wxTheApp->ProcessIdle();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    } while (std::chrono::steady_clock::now() < end);
}

inline bool WaitFor(const std::function<bool()>& done, int timeoutMs = 20000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        Pump(10);
    }
    return true;
}

// A view posing as the drawing pane of a set window: it counts the user
// messages it receives.
class CountingView : public wxWindow {
public:
    explicit CountingView(wxWindow* parent) : wxWindow(parent, wxID_ANY) {
        SetBackgroundColour(*wxWHITE);
        Bind(EVT_APP_MESSAGE, [this](CAppMessageEvent& e) {
            ++count;
            lastMessage = e.GetMessage();
            lastWParam = e.GetWParam();
            lastRelayed = e.IsRelayed();
        });
    }
    int count = 0;
    UINT lastMessage = 0;
    WPARAM lastWParam = 0;
    bool lastRelayed = false;
};

// A child window of one kind (toolbar 129 G family, 130 older family, 131
// events, 132 archive, or a test's own) with a view inside.
inline CMDIChildFrame* OpenChild(CMainFrame* frame, UINT toolBarId, const wxString& title) {
    auto* child = new CMDIChildFrame(frame, wxID_ANY, title);
    child->SetToolBarId(toolBarId);
    (void)frame;
    auto* view = new CountingView(child);
    view->SetName("view");
    child->LayoutContent();
    return child;
}

// The panes of no window: the prompts, the time and the date.
inline const std::vector<int> kShortSet = {ID_SEPARATOR, ID_INDICATOR_TIME, ID_INDICATOR_DATE};

inline std::vector<int> PaneIds(CMainFrame* frame) {
    std::vector<int> ids;
    for (int i = 0; i < frame->GetPaneCount(); ++i) ids.push_back(frame->GetPaneId(i));
    return ids;
}

// The frame shows the bars of no window: toolbar 128 and the short set.
inline void ExpectFrameBars(CMainFrame* frame) {
    EXPECT_EQ(frame->GetToolBarId(), 128u);
    EXPECT_EQ(frame->GetToolBarCommands(), CMainFrame::Bars().Commands());
    EXPECT_EQ(PaneIds(frame), kShortSet);
}

// The frame shows the toolbar that a kind registered under its id.
inline void ExpectToolBarOf(CMainFrame* frame, UINT toolBarId) {
    EXPECT_EQ(frame->GetToolBarId(), toolBarId);
    const CWindowBars* bars = FindWindowBars(toolBarId);
    ASSERT_NE(bars, nullptr);
    EXPECT_EQ(frame->GetToolBarCommands(), bars->Commands());
}

// A shown main frame with a document manager as its command handler, as
// the application has them; nullptr when the frame cannot be created.
inline CMainFrame* CreateDocumentFrame(wxDocManager** manager) {
    auto* frame = new CMainFrame;
    if (!frame->Create("Zolvanta", wxPoint(0, 0), wxSize(1000, 700))) return nullptr;
    frame->Show();
    *manager = new wxDocManager(0, false);
    (*manager)->Initialize();
    frame->SetCommandHandler(*manager);
    return frame;
}

// Closes every document, then the manager and the frame.
inline void DestroyDocumentFrame(CMainFrame* frame, wxDocManager* manager) {
    manager->CloseDocuments(true);
    Pump(50);
    frame->SetCommandHandler(nullptr);
    delete manager;
    frame->Destroy();
    Pump(50);
}

// Sizes the main frame so that a maximised child window's client area has
// the size.
inline void SizeClientArea(CMainFrame* frame, wxSize size) {
    auto* probe = new CMDIChildFrame(frame, wxID_ANY, "probe");
    probe->Maximize();
    Pump(50);
    const wxSize delta = size - probe->GetContentRect().GetSize();
    probe->Destroy();
    frame->SetSize(frame->GetSize() + delta);
    Pump(100);
}

// Clicks the button of the next modal box whose label holds the text, as
// soon as the box is up; timer runs the watch.
inline void AnswerNextBox(wxTimer& timer, const wxString& label) {
    timer.Bind(wxEVT_TIMER, [&timer, label](wxTimerEvent&) {
        for (wxWindow* w : wxTopLevelWindows) {
            auto* dialog = dynamic_cast<wxDialog*>(w);
            if (!dialog || !dialog->IsModal()) continue;
            for (wxWindow* child : dialog->GetChildren()) {
                auto* button = dynamic_cast<wxButton*>(child);
                if (!button || !button->GetLabel().Contains(label)) continue;
                timer.Stop();
                wxCommandEvent click(wxEVT_BUTTON, button->GetId());
                click.SetEventObject(button);
                button->GetEventHandler()->ProcessEvent(click);
                return;
            }
        }
    });
    timer.Start(100);
}

// What the screen shows of a window, as an image.
inline wxImage Grab(wxWindow* w) {
    const wxRect r = w->GetScreenRect();
    wxBitmap shot(r.width, r.height);
    wxMemoryDC mem(shot);
    wxScreenDC screen;
    mem.Blit(0, 0, r.width, r.height, &screen, r.x, r.y);
    mem.SelectObject(wxNullBitmap);
    return shot.ConvertToImage();
}

#ifdef ZOLVANTA_ARTIFACT_DIR
// Saves a picture into the build tree's artefact folder; true when saved.
inline bool SaveArtifact(const wxImage& image, const wxString& fileName) {
    const wxString folder = ZOLVANTA_ARTIFACT_DIR;
    wxFileName::Mkdir(folder, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    return image.IsOk() && image.SaveFile(folder + "/" + fileName, wxBITMAP_TYPE_PNG) &&
           wxFileExists(folder + "/" + fileName);
}
#endif

inline CountingView* ViewOf(CMDIChildFrame* child) { return dynamic_cast<CountingView*>(child->FindWindow("view")); }

class FrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        frame = new CMainFrame;
        ASSERT_TRUE(frame->Create("Zolvanta", wxPoint(0, 0), wxSize(1000, 700)));
        frame->SetWarningPresenter([this](const wxString& text, const wxString& caption) {
            warnings.push_back(text);
            captions.push_back(caption);
        });
        frame->Show();
        Pump(100);
    }
    void TearDown() override {
        delete frame;
        frame = nullptr;
        Pump(20);
    }
    CMDIClientWnd* Client() const { return frame->GetClientWindow(); }
    CWindowTabBar* Tabs() const { return Client()->GetTabBar(); }

    CMainFrame* frame = nullptr;
    std::vector<wxString> warnings;
    std::vector<wxString> captions;
};

inline wxString U(const char* utf8) { return wxString::FromUTF8(utf8); }

// The main frame with a document manager as its command handler, as the
// application sets them up; Close() closes the documents, then both.
struct DocumentFrame {
    CMainFrame* frame = nullptr;
    wxDocManager* manager = nullptr;

    bool Open(const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize) {
        frame = new CMainFrame;
        if (!frame->Create("Zolvanta", pos, size)) return false;
        frame->Show();
        manager = new wxDocManager(0, false);
        manager->Initialize();
        frame->SetCommandHandler(manager);
        return true;
    }
    void Close() {
        if (manager) manager->CloseDocuments(true);
        Pump(50);
        if (frame) frame->SetCommandHandler(nullptr);
        delete manager;
        manager = nullptr;
        if (frame) frame->Destroy();
        frame = nullptr;
        Pump(50);
    }
};

// The item of the frame's shown menu bar under popup (its label without
// the mnemonic) whose label begins with text; wxNOT_FOUND when none.
inline int FindMenuItem(CMainFrame* frame, const wxString& popup, const wxString& text) {
    wxMenuBar* bar = frame ? frame->GetMenuBar() : nullptr;
    const int index = bar ? bar->FindMenu(popup) : wxNOT_FOUND;
    if (index == wxNOT_FOUND) return wxNOT_FOUND;
    for (wxMenuItem* item : bar->GetMenu(index)->GetMenuItems())
        if (!item->IsSeparator() && item->GetItemLabelText().StartsWith(text)) return item->GetId();
    return wxNOT_FOUND;
}

// Sends the menu item's command as a click on it does; false when it is
// not there or disabled. The caller runs the event loop afterwards.
inline bool SendMenuItem(CMainFrame* frame, int wxId) {
    wxMenuBar* bar = frame ? frame->GetMenuBar() : nullptr;
    wxMenu* menu = nullptr;
    if (!bar || wxId == wxNOT_FOUND || !bar->FindItem(wxId, &menu) || !menu) return false;
    // Opening the menu brings its items up to date.
    menu->UpdateUI(frame);
    if (!menu->IsEnabled(wxId)) return false;
    menu->SendEvent(wxId);
    return true;
}

// Clicks the toolbar button of the command; false when it is not on the
// toolbar or disabled. The caller runs the event loop afterwards.
inline bool SendToolClick(CMainFrame* frame, int command) {
    wxToolBar* toolBar = frame ? frame->GetToolBar() : nullptr;
    if (!toolBar || !toolBar->FindById(WxId(command))) return false;
    toolBar->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    if (!toolBar->GetToolEnabled(WxId(command))) return false;
    toolBar->OnLeftClick(WxId(command), false);
    return true;
}

inline bool ChooseMenu(CMainFrame* frame, const wxString& popup, const wxString& text) {
    if (!SendMenuItem(frame, FindMenuItem(frame, popup, text))) return false;
    Pump(50);
    return true;
}
inline bool ClickTool(CMainFrame* frame, int command) {
    if (!SendToolClick(frame, command)) return false;
    Pump(50);
    return true;
}

}  // namespace frame_test
