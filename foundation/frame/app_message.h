// The user window messages of the program as wx events, and the ways threads
// reach the main frame: PostToMainFrame (queued, never waits) and the
// synchronous network hand-off NetReceived / NetCompose.
#pragma once

#include <wx/event.h>

#include <cstdint>

#include "platform/win_types.h"
#include "foundation/frame/frame_ids.h"

using LRESULT = std::intptr_t;

class CByteStream;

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

// The block that travels with WM_NET_RECEIVED and WM_NET_COMPOSE.
struct NETCALL {
    WORD nConnection;
    DWORD nType;
    CByteStream* pStream;
    int nResult;
};

// Where the main frame hands network messages on the user-interface thread:
// the application implements it.
class CNetMessageSink {
public:
    virtual ~CNetMessageSink() = default;
    virtual int HandleNetMessage(WORD nConnection, DWORD nType, CByteStream* pStream) = 0;
    virtual int ComposeNetMessage(WORD nConnection, DWORD nType, CByteStream* pStream) = 0;
};

// Called on a network thread: hands the message to the user-interface thread
// and returns the handler's result once it has run there. The stream stays
// the caller's. 0 when there is no main frame or the hand-off was cancelled
// at shutdown.
int NetReceived(WORD nConnection, DWORD nType, CByteStream* pStream);
int NetCompose(WORD nConnection, DWORD nType, CByteStream* pStream);
