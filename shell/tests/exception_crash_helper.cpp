// Fails on purpose, in the way its first argument names, with the dump file
// in the folder of its second argument. Started by the exception tests.
#include <fcntl.h>
#include <fenv.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>
#include <thread>

#include "platform/program_folder.h"
#include "platform/thread.h"
#include "shell/exception_dlg.h"
#include "shell/exception_ids.h"
#include "shell/exception_report.h"

namespace {

// Must be set before the exit handler is registered, since the handler builds its path from it.
std::string g_folder;

// Written only by a normal exit: a fatal exception must not get there.
void MarkNormalExit() {
    const std::string path = g_folder + "/normal-exit";
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd >= 0) close(fd);
}

// The volatile globals hide their values from the compiler, so the division and the endless
// recursion really happen at run time instead of being folded or removed.
volatile int g_zero = 0;
volatile bool g_forever = true;

void WriteNull() { *static_cast<volatile int*>(nullptr) = 1; }
int ReadNull() { return *static_cast<volatile int*>(nullptr); }
volatile int g_sink = 0;
volatile int g_dividend = 1000;
volatile double g_real = 1.0;
volatile double g_realZero = 0.0;
volatile double g_realSink = 0.0;
void DivideByZero() { g_sink = g_dividend / g_zero; }

// The volatile frame takes up stack at each level, and the addition after the call keeps it from
// becoming a tail call, so the stack does run out.
int Recurse(int depth) {
    volatile char frame[512];
    frame[0] = static_cast<char>(depth);
    if (!g_forever) return frame[0];
    return Recurse(depth + 1) + frame[0];
}

// Runs the body on a thread started under the given name id and waits for it. In the fatal modes
// the process is expected to end before join returns.
void OnWorker(unsigned nameId, void (*body)()) {
    platform::StartThread(nameId, "crash-worker", body).join();
}

void FaultWhileWriting() { WriteNull(); }

// A second thread that faults while the first one is reporting.
int g_wake[2] = {-1, -1};
// Runs as the dump hook of the first fault. It wakes the other thread and then sleeps 0.3 seconds,
// so the second fault falls while the first is still being reported.
void WakeSecondFault() {
    char c = 1;
    if (write(g_wake[1], &c, 1) != 1) return;
    timespec pause{0, 300'000'000};
    nanosleep(&pause, nullptr);
}
void SecondFault() {
    char c;
    if (read(g_wake[0], &c, 1) == 1) WriteNull();
}

}  // namespace

int main(int argc, char** argv) {
    // Comes before the argument check, because the notice process runs this same program with
    // arguments of its own.
    if (IsExceptionNoticeMode(argc, argv)) return RunExceptionNotice(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s mode folder\n", argv[0]);
        return 2;
    }
    const std::string mode = argv[1];
    g_folder = argv[2];
    platform::SetProgramFolder(g_folder);
    std::atexit(MarkNormalExit);
    InstallExceptionReporting();

    if (mode == "null-write") {
        OnWorker(kThreadNameGDocumentWorker, [] { WriteNull(); });
    } else if (mode == "null-read") {
        ReadNull();  // unguarded: the process-wide filter
    } else if (mode == "divide") {
        platform::RunGuarded(kThreadNameMainLoop, [] { DivideByZero(); });
    } else if (mode == "float-divide") {
        OnWorker(kThreadNameGDocumentWorker, [] {
            // Enabled inside the worker because the floating-point environment belongs to the
            // thread. Without it 1.0 / 0.0 just gives infinity.
            feenableexcept(FE_DIVBYZERO);
            g_realSink = g_real / g_realZero;
        });
    } else if (mode == "throw") {
        OnWorker(kThreadNameArchiver, [] { throw std::runtime_error("escaped"); });
    } else if (mode == "terminate") {
        // A plain std::thread, without the wrapper of StartThread, so the exception reaches
        // std::terminate.
        std::thread([] { throw std::runtime_error("escaped"); }).join();
    } else if (mode == "overflow") {
        OnWorker(kThreadNameMzrlLink, [] { Recurse(0); });
    } else if (mode == "overflow-main") {
        platform::RunGuarded(kThreadNameMainLoop, [] { Recurse(0); });
    } else if (mode == "illegal") {
        OnWorker(kThreadNameAsciiLink, [] { __builtin_trap(); });
    } else if (mode == "nested") {
        SetExceptionDumpHookForTesting(FaultWhileWriting);
        OnWorker(kThreadNameDocumentWorker, [] { WriteNull(); });
    } else if (mode == "concurrent") {
        // The pipe must exist before the second thread starts, as that thread blocks reading from
        // it.
        if (pipe(g_wake) != 0) return 2;
        std::thread second = platform::StartThread(kThreadNameAsciiLink, "second", SecondFault);
        SetExceptionDumpHookForTesting(WakeSecondFault);
        OnWorker(kThreadNameMzrlLink, [] { WriteNull(); });
        second.join();
    } else if (mode == "warnings") {
        // Two warnings that the thread survives, then a normal end.
        OnWorker(kThreadNameDocumentWorker, [] {
            const ULONG_PTR args[] = {7};
            // The top two bits of the code, binary 10, mark a warning in the Windows scheme, and
            // the thread goes on to the next line.
            RaiseException(0xA0000001, 0, 1, args);
            asm volatile("int3");
        });
        std::printf("continued\n");
        return 0;
    } else {
        std::fprintf(stderr, "unknown mode %s\n", mode.c_str());
        return 2;
    }
    return 0;
}
