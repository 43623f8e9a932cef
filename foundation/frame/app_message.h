// The user window messages of the program as wx events, and the way threads
// reach the main frame: PostToMainFrame (queued, never waits). A thread that
// must wait for work on the user-interface thread hands it over through
// CUiThreadCalls (platform/ui_thread_calls.h).
#pragma once

#include <wx/event.h>

#include <cstdint>

#include "platform/win_types.h"
#include "foundation/frame/frame_ids.h"

using LRESULT = std::intptr_t;

// One user window message (WM_DOC_CHANGED, WM_FRAME_WARNING, ...).
class CAppMessageEvent : public wxEvent {
public:
    CAppMessageEvent(UINT message = 0, WPARAM wParam = 0, LPARAM lParam = 0);
    wxEvent* Clone() const override { return new CAppMessageEvent(*this); }

    UINT GetMessage() const { return m_nMessage; }
    WPARAM GetWParam() const { return m_wParam; }
    LPARAM GetLParam() const { return m_lParam; }
    // True for a message that was posted to the main frame and is now sent on
    // to the windows below it.
    bool IsRelayed() const { return m_bRelayed; }
    void SetRelayed(bool relayed) { m_bRelayed = relayed; }
    // What the handler answers (a sent message).
    LRESULT GetResult() const { return m_lResult; }
    void SetResult(LRESULT result) { m_lResult = result; }

private:
    UINT m_nMessage;
    WPARAM m_wParam;
    LPARAM m_lParam;
    bool m_bRelayed = false;
    LRESULT m_lResult = 0;
};

wxDECLARE_EVENT(EVT_APP_MESSAGE, CAppMessageEvent);

// Posts a message to the main frame from any thread; it never waits. False
// when there is no main frame (yet or any more): the message is dropped.
bool PostToMainFrame(UINT message, WPARAM wParam, LPARAM lParam);

// Posts a message to one window (a view): it is handled there only.
void PostAppMessage(wxEvtHandler* target, UINT message, WPARAM wParam, LPARAM lParam);
