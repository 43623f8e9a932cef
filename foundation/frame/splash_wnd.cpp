/*
 * Shows a start picture, one at a time, and takes it down on a timer or at the first press
 * anywhere in the program. g_pSplash holds the window on show, and an event filter installed with
 * it passes events to PreTranslateAppMessage. Both ways of closing meet in HideSplashScreen, which
 * clears the pointer before the deferred destruction; the destructor then takes the filter out.
 */
#include "foundation/frame/splash_wnd.h"

#include <wx/dcclient.h>
#include <wx/eventfilter.h>
#include <wx/wx.h>

#include "foundation/gui/resource_bitmap.h"
#include "foundation/frame/frame_ids.h"

namespace {

bool g_bSplashAllowed = false;
CSplashWnd* g_pSplash = nullptr;

// Sees every event of the program while the splash shows, so that the first
// key or mouse press anywhere hides it.
class CSplashFilter : public wxEventFilter {
public:
    int FilterEvent(wxEvent& event) override {
        CSplashWnd::PreTranslateAppMessage(event);
        // Event_Skip lets the event go on to its normal handlers, whatever the call above
        // returned.
        return Event_Skip;
    }
};

CSplashFilter g_filter;
bool g_bFilterInstalled = false;

bool IsPress(wxEventType type) {
    return type == wxEVT_KEY_DOWN || type == wxEVT_LEFT_DOWN || type == wxEVT_RIGHT_DOWN || type == wxEVT_MIDDLE_DOWN ||
           type == wxEVT_LEFT_DCLICK || type == wxEVT_RIGHT_DCLICK || type == wxEVT_MIDDLE_DCLICK;
}

}  // namespace

void CSplashWnd::EnableSplashScreen(bool bEnable) { g_bSplashAllowed = bEnable; }

bool CSplashWnd::IsSplashScreenEnabled() { return g_bSplashAllowed; }

CSplashWnd* CSplashWnd::GetSplash() { return g_pSplash; }

void CSplashWnd::ShowSplashScreen(wxWindow* pParent) {
    if (!g_bSplashAllowed || g_pSplash) return;
    const wxBitmap picture = LoadResourceBitmap(IDB_SPLASH);
    if (!picture.IsOk()) return;  // no picture, no splash; start-up goes on
    g_pSplash = new CSplashWnd(pParent, picture);
    // wx links the filter object itself into its list, so it must not be added twice.
    if (!g_bFilterInstalled) {
        wxEvtHandler::AddFilter(&g_filter);
        g_bFilterInstalled = true;
    }
    g_pSplash->ShowWithoutActivating();
    // Paints at once, since start-up may keep the event loop from running for a while.
    g_pSplash->Update();
}

CSplashWnd::CSplashWnd(wxWindow* parent, const wxBitmap& picture)
    : wxFrame(parent, wxID_ANY, wxString(), wxDefaultPosition, picture.GetSize(),
              wxFRAME_NO_TASKBAR | wxBORDER_NONE | wxSTAY_ON_TOP | (parent ? wxFRAME_FLOAT_ON_PARENT : 0)),
      m_bitmap(picture),
      m_timer(this, 1) {
    SetCursor(wxCursor(wxCURSOR_ARROW));
    // No separate erasing: the frame has the picture's size, so OnPaint covers it all.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    CentreOnScreen();
    Bind(wxEVT_PAINT, &CSplashWnd::OnPaint, this);
    Bind(wxEVT_TIMER, &CSplashWnd::OnTimer, this);
    m_timer.StartOnce(kShowMs);
}

CSplashWnd::~CSplashWnd() {
    m_timer.Stop();
    if (g_pSplash == this) g_pSplash = nullptr;
    // A newer splash may already be up when an older one is finally destroyed; the filter then
    // stays for it.
    if (g_bFilterInstalled && !g_pSplash) {
        wxEvtHandler::RemoveFilter(&g_filter);
        g_bFilterInstalled = false;
    }
}

bool CSplashWnd::PreTranslateAppMessage(wxEvent& event) {
    if (!g_pSplash || !IsPress(event.GetEventType())) return false;
    bool toSplash = false;
    if (auto* w = wxDynamicCast(event.GetEventObject(), wxWindow)) toSplash = w->IsDescendant(g_pSplash);
    HideSplashScreen();
    return toSplash;
}

void CSplashWnd::HideSplashScreen() {
    CSplashWnd* splash = g_pSplash;
    if (!splash) return;
    // Cleared first, so that a further press or timer tick finds no splash and destroys nothing
    // twice.
    g_pSplash = nullptr;
    wxWindow* parent = splash->GetParent();
    splash->m_timer.Stop();
    splash->Hide();
    // Destroyed at the next idle pass: the event that hid it may be on its
    // way to it.
    splash->Destroy();
    if (parent) parent->Refresh();
}

void CSplashWnd::OnPaint(wxPaintEvent&) {
    wxPaintDC dc(this);
    dc.DrawBitmap(m_bitmap, 0, 0);
}

void CSplashWnd::OnTimer(wxTimerEvent&) { HideSplashScreen(); }
