/*
 * Wraps a message and its two parameters in an event and queues it for the main frame or a given
 * handler.
 */
#include "foundation/frame/app_message.h"

#include "foundation/frame/main_frame.h"
#include "foundation/frame/main_frame_registry.h"

wxDEFINE_EVENT(EVT_APP_MESSAGE, CAppMessageEvent);

CAppMessageEvent::CAppMessageEvent(UINT message, WPARAM wParam, LPARAM lParam)
    : wxEvent(0, EVT_APP_MESSAGE), m_nMessage(message), m_wParam(wParam), m_lParam(lParam) {}

bool PostToMainFrame(UINT message, WPARAM wParam, LPARAM lParam) {
    // Held until the event is queued: the frame's destructor clears the registry under this mutex,
    // so the frame cannot go in between.
    std::lock_guard lock(frame_registry::Mutex());
    CMainFrame* frame = frame_registry::Frame();
    if (!frame) return false;
    wxQueueEvent(frame, new CAppMessageEvent(message, wParam, lParam));
    return true;
}

void PostAppMessage(wxEvtHandler* target, UINT message, WPARAM wParam, LPARAM lParam) {
    if (target) wxQueueEvent(target, new CAppMessageEvent(message, wParam, lParam));
}
