// Named threads whose bodies run under the process's thread guard (the
// exception filter installed at start-up). Threads are never killed: each
// body watches its stop event and ends by itself.
#pragma once

#include <functional>
#include <thread>

namespace platform {

// Runs a thread body; nameId is the string id of the thread's name.
using ThreadGuard = void (*)(unsigned nameId, const std::function<void()>& body);

// Installed once at start-up; without one, bodies run unguarded.
void SetThreadGuard(ThreadGuard guard);
ThreadGuard CurrentThreadGuard();

// Runs body under the installed guard on the calling thread.
void RunGuarded(unsigned nameId, const std::function<void()>& body);

// Starts a thread named osName (shown by ps/top/gdb, at most 15 characters
// kept) whose body runs under the guard with the thread name nameId.
std::thread StartThread(unsigned nameId, const char* osName, std::function<void()> body);

// Names the calling thread for the system tools.
void SetCurrentThreadName(const char* osName);

enum class ThreadPriority { BelowNormal, Normal, AboveNormal, TimeCritical };
// Best effort: raising a priority usually needs privileges and then fails
// silently; lowering works.
void SetCurrentThreadPriority(ThreadPriority priority);

}  // namespace platform
