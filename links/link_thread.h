// The poll thread of a link: named, at time-critical priority, its body
// under the thread guard. When the body ends the owner hears that the link
// is down (0); a body that throws first reports the failure (1) and then the
// end (0), and the exception goes on to the guard.
#pragma once

#include <functional>
#include <thread>

#include "links/link_owner.h"

std::thread StartLinkThread(UINT nameId, const char* osName, ILinkOwner* owner, DWORD linkHandle,
                            std::function<void()> body);
