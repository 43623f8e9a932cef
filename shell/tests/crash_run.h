// Runs the crash helper in a child process and collects what it left.
#pragma once

#include <string>

struct CrashRun {
    int exitCode = -1;      // -1 when it did not exit normally
    int signal = 0;         // the signal that ended it, if any
    double seconds = 0;     // how long it ran
    std::string dumpUtf8;   // ExceptionDump.txt decoded from Windows-1250
    std::string dumpRaw;    // its bytes
    bool normalExit = false;  // the helper's exit handlers ran
    bool dumpExists = false;
    unsigned dumpMode = 0;
};

// True in a sanitizer build: its own signal handlers and checks stand where
// the program's exception reporting would, so the tests that fault on
// purpose are skipped there.
inline constexpr bool kSanitizedBuild =
#ifdef ZOLVANTA_SANITIZED
    true;
#else
    false;
#endif

std::string MakeTempFolder();
void RemoveFolder(const std::string& folder);
// noticeSeconds goes to the helper through the environment.
CrashRun RunCrashHelper(const std::string& mode, const std::string& folder, int noticeSeconds,
                        int timeoutSeconds = 120);
