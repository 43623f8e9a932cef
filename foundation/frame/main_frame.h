// CMainFrame: the program's main window. It owns the one toolbar and the one
// status bar and changes both to fit the kind of the active child window,
// keeps the date and time panes running, hides the status bar's label panes
// when space is short, shows the warnings that threads post, and is the
// address of every cross-thread message: a message posted to it is handled
// here and then sent on to every window below it.
#pragma once

#include <wx/frame.h>
#include <wx/timer.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/frame/app_message.h"
#include "platform/ui_thread_calls.h"

class CMDIClientWnd;
class CMDIChildFrame;
class CRecentFileList;
struct CToolButton;
struct CWindowBars;
class wxMenuBar;
class wxUpdateUIEvent;

class CMainFrame : public wxFrame {
public:
    CMainFrame();
    ~CMainFrame() override;

    // Creates the window with its toolbar 128, status bar, timers and MDI
    // area; shows the splash window when it is allowed.
    bool Create(const wxString& title, const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize);

    // --- messages -----------------------------------------------------------
    // Handles a message on the user-interface thread at once (a sent
    // message): it is not passed on to the windows below.
    LRESULT SendAppMessage(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT OnSetToolBar(WPARAM nToolBarId, LPARAM lParam);
    LRESULT OnShowWarning(WPARAM wParam, LPARAM lParam);

    // Runs work on the user-interface thread and waits for it (any thread);
    // false when it was cancelled at shutdown before it ran.
    bool RunOnUiThread(std::function<void()> work);
    // Shutdown: every waiting hand-off returns, later ones are refused.
    void CancelUiThreadCalls();

    // A handler that gets menu and update events after the active child and
    // before the frame itself (the document manager); not owned. The File
    // commands reach it under wx's stock ids (document_commands.h).
    void SetCommandHandler(wxEvtHandler* handler) { m_pCommandHandler = handler; }
    // The recent-file list that the File menus show; not owned.
    void SetRecentFileList(CRecentFileList* list);

    // The picture file of the background (the settings' choice); an empty
    // name means the built-in picture.
    void SetBackgroundFile(std::string path) { m_strBackgroundFile = std::move(path); }

    // How a warning is shown; the default is a message box owned by the
    // frame. Tests replace it.
    using WarningPresenter = std::function<void(const wxString& text, const wxString& caption)>;
    void SetWarningPresenter(WarningPresenter presenter) { m_warningPresenter = std::move(presenter); }

    // --- toolbar and status bar -------------------------------------------
    UINT GetToolBarId() const { return m_nToolBarId; }
    int GetToolBarLoadCount() const { return m_nToolBarLoads; }
    std::vector<int> GetToolBarCommands() const;  // 0 for separators

    bool SetIndicatorSet(const int* ids, int count);
    void RecalcStatusPanes();
    int GetPaneCount() const { return static_cast<int>(m_panes.size()); }
    int GetPaneId(int index) const { return m_panes[index].id; }
    int CommandToPaneIndex(int id) const;
    wxString GetPaneText(int index) const { return m_panes[index].text; }
    int GetPaneWidth(int index) const { return m_panes[index].width; }
    bool IsPaneTextHidden(int index) const { return m_panes[index].hidden; }
    bool IsPaneEnabled(int index) const { return m_panes[index].enabled; }
    int GetStretchWidth() const { return m_nStretchWidth; }
    // For the update handlers of panes: the text and its width in the status
    // bar's font.
    int MeasurePaneText(const wxString& text) const;
    void SetPaneWidth(int id, int width);
    // A pane shown popped out (raised) instead of sunken.
    void SetPanePopOut(int id, bool popOut);
    // Sets the pane of the update event to the text and to the text's width
    // + 3 pixels; enables it when the text is not empty.
    void SetPaneTextFitted(wxUpdateUIEvent& event, const wxString& text);
    // Runs the update handlers of the panes (the frame's idle pass does it).
    void UpdateStatusPanes();

    // --- the MDI area --------------------------------------------------------
    CMDIClientWnd* GetClientWindow() const { return m_pClient; }
    CMDIChildFrame* GetActiveChild() const;
    void ActivateNext();
    // Lays out the area and the tab bar in the frame's client rectangle.
    void RecalcLayout();
    // What the frame does on every idle pass: pane updates, pane widths, the
    // toolbar of no window, tab synchronisation.
    void IdleUpdate();
    // Shows the menu bar of the active child, or the main menu.
    void UpdateMenuBar();
    wxMenuBar* GetMainMenu() const { return m_pMainMenu; }
    // Takes a child's menu bar off the frame when it is attached (before the
    // child deletes it).
    void ReleaseMenuBar(wxMenuBar* menuBar);

    // The accelerator entries of the frame (flags, key code, command).
    struct Accelerator {
        int flags;
        int keyCode;
        int command;
    };
    static const std::vector<Accelerator>& Accelerators();
    // The frame's own bars (toolbar 128, the panes of no window, the main
    // menu); the child windows' kinds register theirs (window_bars.h).
    static const CWindowBars& Bars();

    // The text of a warning: the text formatted with its one number. Only an
    // integer conversion takes the number; a text with any other conversion,
    // or with more than one, is shown as it stands.
    static std::string FormatWarningText(std::string_view text, long long number);

    // The main frame of the program, or nullptr (user-interface thread).
    static CMainFrame* Get();

protected:
    bool TryBefore(wxEvent& event) override;

private:
    struct Pane {
        int id;
        wxString text;
        int width;
        bool noBorder;
        bool hidden;
        bool enabled;
        int style;
    };

    void LoadToolBar(const std::vector<CToolButton>& buttons);
    // The frame's accelerators, without the keys the shown menu bar carries.
    void ApplyAccelerators();
    void ApplyPanes();
    void ShowPaneText(int index);
    void DispatchAppMessage(CAppMessageEvent& event);
    void RelayToDescendants(const CAppMessageEvent& event);

    void OnAppMessage(CAppMessageEvent& event);
    void OnIdle(wxIdleEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnTimer(wxTimerEvent& event);
    void OnSysColourChanged(wxSysColourChangedEvent& event);
    wxStatusBar* OnCreateStatusBar(int number, long style, wxWindowID id, const wxString& name) override;
    // The status bar keeps the theme's font and colours as its own.
    void TakeStatusBarLook();
    void OnUpdateDate(wxUpdateUIEvent& event);
    void OnUpdateTime(wxUpdateUIEvent& event);
    void OnUpdatePaneFallback(wxUpdateUIEvent& event);
    void OnUpdateCommand(wxUpdateUIEvent& event);
    void OnCommand(wxCommandEvent& event);
    // Hands a menu or update event to the command handler, a File command
    // under its stock id; true when the handler took it.
    bool ProcessInCommandHandler(wxEvent& event);

    CMDIClientWnd* m_pClient = nullptr;
    UINT m_nToolBarId = 128;
    int m_nToolBarLoads = 0;
    std::vector<Pane> m_panes;
    int m_nStretchWidth = 0;
    bool m_bStretchSqueezed = false;
    // Widths of the texts measured so far in the status bar's font: the
    // panes are laid out again every second, mostly with the same texts.
    mutable std::map<wxString, int> m_textWidths;
    // Whether the font's digits are all of one width (-1: not known yet).
    mutable int m_nEvenDigits = -1;
    // A pane's text changed since the widths were last laid out.
    bool m_bPaneTextChanged = false;
    // The status bar's width when the panes were last laid out.
    int m_nLaidOutBarWidth = -1;
    wxTimer m_timerDate;
    wxTimer m_timerTime;
    wxMenuBar* m_pMainMenu = nullptr;
    wxEvtHandler* m_pCommandHandler = nullptr;
    CRecentFileList* m_pRecentFiles = nullptr;
    WarningPresenter m_warningPresenter;
    std::unique_ptr<CUiThreadCalls> m_pUiCalls;
    bool m_bInLayout = false;
    std::string m_strBackgroundFile;
};
