// What a unit-set document needs from the windows around it. The documents
// hold no window pointers: the wxWidgets adapter implements this interface,
// tests implement it with a fake.
#pragma once

#include <functional>
#include <string>

#include "foundation/message_box.h"
#include "platform/win_types.h"

class IDocHost {
public:
    virtual ~IDocHost() = default;

    // A message box owned by the document's frame: the text of textId, or
    // `text` when that is not empty (a formatted message); MB_* flags; a
    // time-out in ms or kNoTimeout. Returns ID*, IDTIMEOUT when the box
    // closed itself. User-interface thread only.
    virtual int MessageBox(UINT textId, UINT captionId, UINT flags, UINT timeoutMs,
                           const std::string& text = {}) = 0;
    // Tells every view of the document about a change (HINT_*).
    // User-interface thread only.
    virtual void UpdateAllViews(DWORD hint) = 0;
    // Tells the views of every other open document (archives, events) about
    // a change that they show too, such as a renamed room. User-interface
    // thread only.
    virtual void UpdateOtherDocuments(DWORD hint) { (void)hint; }
    // Posts WM_DOC_CHANGED with the unit position to every view. Any thread;
    // must only queue.
    virtual void PostDocChanged(WORD unitIndex) = 0;
    // The document's modified flag changed. Any thread; must only queue.
    virtual void ModifiedChanged(bool modified) { (void)modified; }
    // The link thread ended: the host hands (wParam, handle) back to the
    // document's OnLinkDown on the user-interface thread. Any thread; must
    // only queue.
    virtual void PostLinkDown(DWORD wParam, DWORD linkHandle) = 0;
    // Runs the task later on the user-interface thread. Any thread; must
    // only queue. Without a user-interface thread the task is dropped.
    virtual void PostToUserInterface(std::function<void()> task) { (void)task; }
    virtual void BeginWaitCursor() {}
    virtual void EndWaitCursor() {}
    // The document asks the application to end with the exit code.
    virtual void RequestExit(int exitCode) { (void)exitCode; }
    // Asks for the administrator password before a protected command.
    // Cancelled: the user closed the question (no password was compared);
    // an empty administrator password never matches.
    enum class PasswordAnswer { Cancelled, Correct, Wrong };
    virtual PasswordAnswer AskAdminPassword() { return PasswordAnswer::Cancelled; }
    // A network client's write-all request for the document of the path and
    // kind name, sent to the server.
    virtual void SendWriteAllRequest(const std::string& path, const std::string& kindName) {
        (void)path, (void)kindName;
    }
};
