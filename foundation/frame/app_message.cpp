#include "foundation/frame/app_message.h"

#include "foundation/frame/main_frame.h"
#include "foundation/frame/main_frame_registry.h"

wxDEFINE_EVENT(EVT_APP_MESSAGE, CAppMessageEvent);

CAppMessageEvent::CAppMessageEvent(UINT message, WPARAM wParam, LPARAM lParam)
    : wxEvent(0, EVT_APP_MESSAGE), m_nMessage(message), m_wParam(wParam), m_lParam(lParam) {}

bool PostToMainFrame(UINT message, WPARAM wParam, LPARAM lParam) {
    std::lock_guard lock(frame_registry::Mutex());
    CMainFrame* frame = frame_registry::Frame();
    if (!frame) return false;
    wxQueueEvent(frame, new CAppMessageEvent(message, wParam, lParam));
    return true;
}

void PostAppMessage(wxEvtHandler* target, UINT message, WPARAM wParam, LPARAM lParam) {
    if (target) wxQueueEvent(target, new CAppMessageEvent(message, wParam, lParam));
}

namespace {

int HandOff(UINT message, WORD nConnection, DWORD nType, CByteStream* pStream) {
    std::shared_ptr<CUiThreadCalls> calls;
    CMainFrame* frame = nullptr;
    {
        std::lock_guard lock(frame_registry::Mutex());
        frame = frame_registry::Frame();
        calls = frame_registry::UiCalls();
    }
    if (!frame || !calls) return 0;
    NETCALL call{nConnection, nType, pStream, 0};
    // The work runs on the user-interface thread, queued to the frame, so the
    // frame exists while it runs; the frame cancels the hand-offs before it
    // goes away.
    calls->Run([frame, message, &call] {
        if (message == WM_NET_RECEIVED)
            frame->OnNetReceived(0, reinterpret_cast<LPARAM>(&call));
        else
            frame->OnNetCompose(0, reinterpret_cast<LPARAM>(&call));
    });
    return call.nResult;
}

}  // namespace

int NetReceived(WORD nConnection, DWORD nType, CByteStream* pStream) {
    return HandOff(WM_NET_RECEIVED, nConnection, nType, pStream);
}

int NetCompose(WORD nConnection, DWORD nType, CByteStream* pStream) {
    return HandOff(WM_NET_COMPOSE, nConnection, nType, pStream);
}
