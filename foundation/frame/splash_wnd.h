// CSplashWnd: the start picture, a borderless popup centred on the screen
// while the main window is being created. It goes after 3.5 seconds or at the
// first key or mouse-button press, which is still delivered as usual.
#pragma once

#include <wx/bitmap.h>
#include <wx/frame.h>
#include <wx/timer.h>

class CSplashWnd : public wxFrame {
public:
    // The command line may forbid the splash; it is off until allowed.
    static void EnableSplashScreen(bool bEnable);
    static bool IsSplashScreenEnabled();
    // Shows the splash over pParent when allowed and none is shown.
    static void ShowSplashScreen(wxWindow* pParent);
    // Looks at an event before it is processed: a key or mouse-button press
    // hides the splash. True when the event was addressed to the splash
    // itself. The event is processed normally in any case.
    static bool PreTranslateAppMessage(wxEvent& event);
    static void HideSplashScreen();
    // The splash on show, or nullptr.
    static CSplashWnd* GetSplash();

    static constexpr int kShowMs = 3500;

private:
    CSplashWnd(wxWindow* parent, const wxBitmap& picture);
    ~CSplashWnd() override;
    void OnPaint(wxPaintEvent& event);
    void OnTimer(wxTimerEvent& event);

    wxBitmap m_bitmap;
    wxTimer m_timer;
};
