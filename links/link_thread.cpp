/*
 * Starts a link's thread and reports its end to the owner whether the body returns or throws.
 */
#include "links/link_thread.h"

#include "platform/thread.h"

std::thread StartLinkThread(UINT nameId, const char* osName, ILinkOwner* owner, DWORD linkHandle,
                            std::function<void()> body) {
    // The closure holds its own copies and the moved body, so the caller may return at once; a
    // non-null owner must live until the last post.
    return platform::StartThread(nameId, osName, [owner, linkHandle, body = std::move(body)] {
        platform::SetCurrentThreadPriority(platform::ThreadPriority::TimeCritical);
        try {
            body();
        } catch (...) {
            if (owner) {
                owner->PostLinkDown(1, linkHandle);
                owner->PostLinkDown(0, linkHandle);
            }
            throw;  // the thread guard reports it
        }
        if (owner) owner->PostLinkDown(0, linkHandle);
    });
}
