// MessageBoxTimed: a message box built from two string ids that closes
// itself after an optional time-out and then returns 0.
#pragma once

#include "foundation/message_box.h"

class wxWindow;

int MessageBoxTimed(wxWindow* owner, UINT idText, UINT idCaption, UINT type, UINT timeoutMs);
// The same with the texts given directly (UTF-8).
int MessageBoxTimedText(wxWindow* owner, const char* text, const char* caption, UINT type, UINT timeoutMs);
