// Exception reporting: fault signals (SIGSEGV, SIGBUS, SIGFPE, SIGILL,
// SIGTRAP), C++ exceptions that escape a guarded thread body and
// std::terminate are written as a record to ExceptionDump.txt in the program
// folder. A fatal one then shows the exception notice - in a separate
// process of this program, since a faulting process cannot run the user
// interface - and ends the program with exit code 3 without any normal
// shutdown.
#pragma once

#include <functional>

#include "shell/exception_types.h"

struct ExceptionReportingOptions {
    // Seconds the notice stays; below 0 the environment variable
    // ZOLVANTA_EXCEPTION_NOTICE_SECONDS decides, else 60. With 0 no notice is
    // shown and a fatal exception ends the program at once.
    int noticeSeconds = -1;
};

// Installed first thing at start-up: the signal handlers with an alternate
// stack for the calling thread, the terminate handler, and the thread guard
// under which platform::StartThread runs every thread body. Prepares
// everything the handlers need (texts, the dump path, the notice command),
// because a signal handler can allocate nothing. Safe to call again.
void InstallExceptionReporting(const ExceptionReportingOptions& options = {});

// The process-wide filter: the record names the thread "Cizí tok aplikace".
// A fatal exception never returns (notice, then exit code 3); a nested call
// returns EXCEPTION_EXECUTE_HANDLER at once; otherwise
// EXCEPTION_CONTINUE_EXECUTION.
LONG AppUnhandledExceptionFilter(EXCEPTION_POINTERS* ep);
// The filter of guarded thread bodies, naming the thread by its string id;
// it returns as AppUnhandledExceptionFilter does and has its own nesting
// counter.
LONG ThreadExceptionFilter(EXCEPTION_POINTERS* ep, UINT nThreadNameId);

// Appends one record to the dump file; threadName is in Windows-1250. TRUE
// when every write succeeded, FALSE also when the file cannot be opened.
// Async-signal-safe.
BOOL WriteExceptionDump(EXCEPTION_POINTERS* ep, LPCSTR threadName);

// The thread guard: runs body with the thread's name id known to the fault
// handlers and an alternate signal stack of its own; a C++ exception that
// escapes the body goes to ThreadExceptionFilter as EXCEPTION_CPP.
void GuardThreadBody(unsigned nameId, const std::function<void()>& body);

// Raises a software exception on the calling thread and hands it to the
// thread's filter (the process-wide one outside guarded bodies). Returns when
// the filter continues execution (severities other than error). When a
// nested filter decides for the handler, the guarded body is ended.
void RaiseException(DWORD code, DWORD flags = 0, DWORD numberOfArguments = 0, const ULONG_PTR* arguments = nullptr);

// The registers of the calling point (its return address and stack pointer).
void CaptureContext(CONTEXT* context);

// The notice process: the program started again with these arguments.
inline constexpr const char* kExceptionNoticeFlag = "--exception-notice";
struct ExceptionNoticeArgs {
    int seconds = 0;
    const char* caption = "";
    const char* description = "";
    const char* dump = "";
    const char* notice = "";
};
bool IsExceptionNoticeMode(int argc, char** argv);
bool ParseExceptionNoticeArgs(int argc, char** argv, ExceptionNoticeArgs* out);

// For tests: called while the dump file is open, before the record is written.
void SetExceptionDumpHookForTesting(void (*hook)());
