#include "shell/exception_report.h"

#include <cxxabi.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <time.h>
#include <ucontext.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <mutex>
#include <string>

#include "platform/program_folder.h"
#include "platform/thread.h"
#include "res/string_table.h"
#include "shell/exception_ids.h"
#include "shell/exception_text.h"

extern char** environ;

using exception_text::Encoding;
using exception_text::TextBuffer;

namespace {

constexpr int kExitCode = 3;
constexpr std::size_t kAltStackSize = 128 * 1024;
// A thread that may not go on waits this long for the reporting thread to end
// the process; it ends the process itself if that never happens.
constexpr int kParkSeconds = kExceptionNoticeSeconds + 15;
// How much longer than its countdown the notice process is waited for.
constexpr int kNoticeGraceSeconds = 5;

// Per-thread state, plain data so that a signal handler can use it.
struct ThreadState {
    bool guarded;
    unsigned nameId;
    int inFilter;                // > 0 while this thread reports an exception
    std::uintptr_t stackLow;     // lowest usable address of the thread's stack, 0 unknown
    void* ownAltStack;           // alternate signal stack installed by the guard
};
thread_local ThreadState t_state;

// Buffers of one filter; its nesting counter keeps them to one thread.
struct FilterState {
    std::atomic<int> nesting{0};
    char record[16384];
    char dump[6144];
    char description[1536];
    char notice[1024];
    char seconds[16];
};
FilterState g_threadFilter;
FilterState g_appFilter;
FilterState g_plainWrite;  // for WriteExceptionDump called directly

char g_dumpPath[PATH_MAX];
std::atomic<int> g_noticeSeconds{kExceptionNoticeSeconds};
std::atomic<long> g_utcOffset{0};  // seconds east of UTC, refreshed outside handlers
std::atomic<void (*)()> g_dumpHook{nullptr};
std::once_flag g_installOnce;

void RefreshUtcOffset() {
    const time_t now = time(nullptr);
    tm local{};
    if (localtime_r(&now, &local)) g_utcOffset.store(local.tm_gmtoff);
}

// Local broken-down time from the real-time clock and the prepared offset:
// localtime itself takes a lock and may read files.
void LocalNow(int* year, int* month, int* day, int* hour, int* minute, int* second) {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    std::int64_t t = static_cast<std::int64_t>(ts.tv_sec) + g_utcOffset.load();
    std::int64_t days = t >= 0 ? t / 86400 : (t - 86399) / 86400;
    std::int64_t secs = t - days * 86400;
    *hour = static_cast<int>(secs / 3600);
    *minute = static_cast<int>(secs / 60 % 60);
    *second = static_cast<int>(secs % 60);
    // Civil date from days since 1970-01-01.
    days += 719468;
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const std::int64_t doe = days - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    *day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    *month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    *year = static_cast<int>(yoe + era * 400 + (*month <= 2));
}

bool WriteAll(int fd, const char* data, std::size_t size) {
    while (size) {
        const ssize_t n = write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// The record, built whole and appended with one write so that records of two
// filters reporting at once do not interleave.
BOOL WriteDumpRecord(FilterState& f, EXCEPTION_POINTERS* ep, const char* threadName) {
    TextBuffer out(f.record, sizeof f.record);
    int year, month, day, hour, minute, second;
    LocalNow(&year, &month, &day, &hour, &minute, &second);
    out.Str("\r\n");
    exception_text::Format(out, "%d:%02d:%02d %d.%d.%d: ", {hour, minute, second, day, month, year});
    out.Str(threadName);
    out.Str("\r\n");
    if (ep && ep->ExceptionRecord) exception_text::Describe(out, *ep->ExceptionRecord, Encoding::Cp1250);
    out.Str("\r\n");
    TextBuffer dump(f.dump, sizeof f.dump);
    if (ep && ep->ContextRecord) exception_text::Dump(dump, *ep->ContextRecord);
    out.Str(dump.c_str());
    out.Str("\r\n");

    const int fd = open(g_dumpPath, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOCTTY, 0600);
    if (fd < 0) return FALSE;
    // Nobody else writes while the record goes in; the lock ends with the
    // descriptor, also when the process dies.
    flock(fd, LOCK_EX);
    if (auto hook = g_dumpHook.load()) hook();
    bool ok = WriteAll(fd, out.c_str(), out.size());
    ok = fsync(fd) == 0 && ok;
    ok = close(fd) == 0 && ok;
    return ok ? TRUE : FALSE;
}

void SleepMs(long ms) {
    timespec ts{ms / 1000, (ms % 1000) * 1'000'000};
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
}

std::int64_t MonotonicMs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1'000'000;
}

// Starts the program again in notice mode and waits for it, bounded.
void ShowNotice(FilterState& f, EXCEPTION_POINTERS* ep, unsigned nameId, unsigned noticeId) {
    const int seconds = g_noticeSeconds.load();
    if (seconds <= 0) return;
    const char* caption = exception_text::ExceptionText(nameId, Encoding::Utf8);
    TextBuffer description(f.description, sizeof f.description);
    if (ep && ep->ExceptionRecord) exception_text::Describe(description, *ep->ExceptionRecord, Encoding::Utf8);
    TextBuffer notice(f.notice, sizeof f.notice);
    if (noticeId == kTextThreadNotice)
        exception_text::Format(notice, exception_text::ExceptionText(noticeId, Encoding::Utf8), {caption});
    else
        notice.Str(exception_text::ExceptionText(noticeId, Encoding::Utf8));
    TextBuffer secondsText(f.seconds, sizeof f.seconds);
    secondsText.Dec(seconds);

    char* argv[] = {const_cast<char*>("zolvanta"), const_cast<char*>(kExceptionNoticeFlag), f.seconds,
                    const_cast<char*>(caption), f.description, f.dump, f.notice, nullptr};
    const pid_t pid = vfork();
    if (pid == 0) {
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        execve("/proc/self/exe", argv, environ);
        _exit(127);
    }
    if (pid < 0) return;
    const std::int64_t deadline = MonotonicMs() + (seconds + kNoticeGraceSeconds) * 1000LL;
    for (;;) {
        int status = 0;
        const pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid || (r < 0 && errno != EINTR)) return;
        if (MonotonicMs() >= deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return;
        }
        SleepMs(50);
    }
}

LONG RunFilter(FilterState& f, EXCEPTION_POINTERS* ep, unsigned nameId, unsigned noticeId, bool forceFatal) {
    if (f.nesting.fetch_add(1) != 0) {
        f.nesting.fetch_sub(1);
        return EXCEPTION_EXECUTE_HANDLER;
    }
    ++t_state.inFilter;
    WriteDumpRecord(f, ep, exception_text::ExceptionText(nameId, Encoding::Cp1250));
    const EXCEPTION_RECORD* rec = ep ? ep->ExceptionRecord : nullptr;
    const bool fatal = forceFatal || !rec || IsFatalException(rec->ExceptionCode) ||
                       (rec->ExceptionFlags & EXCEPTION_NONCONTINUABLE);
    if (fatal) {
        // The notice takes the place of the posted quit: nothing of the normal
        // shutdown may run in a process that has just faulted.
        ShowNotice(f, ep, nameId, noticeId);
        _exit(kExitCode);
    }
    --t_state.inFilter;
    f.nesting.fetch_sub(1);
    return EXCEPTION_CONTINUE_EXECUTION;
}

// The filter that the calling thread belongs to.
LONG ReportOnThisThread(EXCEPTION_POINTERS* ep, bool forceFatal) {
    if (t_state.guarded)
        return RunFilter(g_threadFilter, ep, t_state.nameId, kTextThreadNotice, forceFatal);
    return RunFilter(g_appFilter, ep, kThreadNameForeign, kTextProcessNotice, forceFatal);
}

// A thread that cannot go on while another one reports: it waits for the
// process to end.
[[noreturn]] void ParkThisThread() {
    for (int i = 0; i < kParkSeconds * 10; ++i) SleepMs(100);
    _exit(kExitCode);
}

// Ends a guarded body whose filter decided for the handler.
struct ThreadBodyEnded {};

// --- context capture ------------------------------------------------------

struct alignas(16) CapturedRegisters {
    std::uint64_t gpr[16];  // rax rbx rcx rdx rsi rdi rbp rsp r8..r15
    std::uint64_t rip, rflags, cs, ss;
    alignas(16) unsigned char fx[512];  // fxsave image
};
static_assert(offsetof(CapturedRegisters, rip) == 128);
static_assert(offsetof(CapturedRegisters, fx) == 160);

void FillFloatingPoint(const unsigned char* fx, CONTEXT* c) {
    auto& f = c->FltSave;
    std::memcpy(&f.ControlWord, fx + 0, 2);
    std::memcpy(&f.StatusWord, fx + 2, 2);
    f.TagWord = fx[4];
    std::memcpy(&f.ErrorOpcode, fx + 6, 2);
    std::memcpy(&f.ErrorOffset, fx + 8, 8);
    std::memcpy(&f.DataOffset, fx + 16, 8);
    std::memcpy(&f.MxCsr, fx + 24, 4);
    for (int i = 0; i < 8; ++i) std::memcpy(f.St[i], fx + 32 + 16 * i, 10);
    c->ContextFlags |= CONTEXT_FLOATING_POINT;
}

}  // namespace

extern "C" void zolvanta_capture_registers(CapturedRegisters* out);
// The registers as they are at the call: RIP is the return address and RSP
// the caller's stack pointer after the return.
asm(R"(
    .text
    .globl zolvanta_capture_registers
    .type zolvanta_capture_registers, @function
zolvanta_capture_registers:
    movq %rax, 0(%rdi)
    movq %rbx, 8(%rdi)
    movq %rcx, 16(%rdi)
    movq %rdx, 24(%rdi)
    movq %rsi, 32(%rdi)
    movq %rdi, 40(%rdi)
    movq %rbp, 48(%rdi)
    leaq 8(%rsp), %rax
    movq %rax, 56(%rdi)
    movq %r8, 64(%rdi)
    movq %r9, 72(%rdi)
    movq %r10, 80(%rdi)
    movq %r11, 88(%rdi)
    movq %r12, 96(%rdi)
    movq %r13, 104(%rdi)
    movq %r14, 112(%rdi)
    movq %r15, 120(%rdi)
    movq (%rsp), %rax
    movq %rax, 128(%rdi)
    pushfq
    popq %rax
    movq %rax, 136(%rdi)
    xorl %eax, %eax
    movw %cs, %ax
    movq %rax, 144(%rdi)
    movw %ss, %ax
    movq %rax, 152(%rdi)
    fxsave64 160(%rdi)
    movq 0(%rdi), %rax
    ret
    .size zolvanta_capture_registers, .-zolvanta_capture_registers
)");

void CaptureContext(CONTEXT* c) {
    CapturedRegisters r;
    zolvanta_capture_registers(&r);
    *c = CONTEXT{};
    c->Rax = r.gpr[0];
    c->Rbx = r.gpr[1];
    c->Rcx = r.gpr[2];
    c->Rdx = r.gpr[3];
    c->Rsi = r.gpr[4];
    c->Rdi = r.gpr[5];
    c->Rbp = r.gpr[6];
    c->Rsp = r.gpr[7];
    c->R8 = r.gpr[8];
    c->R9 = r.gpr[9];
    c->R10 = r.gpr[10];
    c->R11 = r.gpr[11];
    c->R12 = r.gpr[12];
    c->R13 = r.gpr[13];
    c->R14 = r.gpr[14];
    c->R15 = r.gpr[15];
    c->Rip = r.rip;
    c->EFlags = r.rflags;
    c->SegCs = static_cast<WORD>(r.cs);
    c->SegSs = static_cast<WORD>(r.ss);
    c->ContextFlags = CONTEXT_CONTROL | CONTEXT_INTEGER;
    FillFloatingPoint(r.fx, c);
}

namespace {

// --- fault signals ---------------------------------------------------------

void ContextFromSignal(const ucontext_t* uc, CONTEXT* c) {
    const greg_t* g = uc->uc_mcontext.gregs;
    auto u = [g](int i) { return static_cast<std::uint64_t>(g[i]); };
    c->Rax = u(REG_RAX);
    c->Rbx = u(REG_RBX);
    c->Rcx = u(REG_RCX);
    c->Rdx = u(REG_RDX);
    c->Rsi = u(REG_RSI);
    c->Rdi = u(REG_RDI);
    c->Rbp = u(REG_RBP);
    c->Rsp = u(REG_RSP);
    c->R8 = u(REG_R8);
    c->R9 = u(REG_R9);
    c->R10 = u(REG_R10);
    c->R11 = u(REG_R11);
    c->R12 = u(REG_R12);
    c->R13 = u(REG_R13);
    c->R14 = u(REG_R14);
    c->R15 = u(REG_R15);
    c->Rip = u(REG_RIP);
    c->EFlags = u(REG_EFL);
    // cs, gs, fs, ss in 16 bits each; gs and fs are always 0 there.
    const std::uint64_t segments = u(REG_CSGSFS);
    c->SegCs = static_cast<WORD>(segments & 0xFFFF);
    c->SegSs = static_cast<WORD>(segments >> 48);
    c->ContextFlags = CONTEXT_CONTROL | CONTEXT_INTEGER;
    if (uc->uc_mcontext.fpregs) FillFloatingPoint(reinterpret_cast<const unsigned char*>(uc->uc_mcontext.fpregs), c);
}

bool IsStackOverflow(std::uintptr_t address, std::uintptr_t sp) {
    const std::uintptr_t low = t_state.stackLow;
    if (low == 0) return false;
    const std::uintptr_t page = 4096;
    // Below (or at the very bottom of) the stack, near the stack pointer: a
    // push, call or new frame ran into the guard area.
    return address < low + page && address + 1024 * 1024 >= low && address + page >= sp &&
           address <= sp + 64 * 1024;
}

void RecordFromSignal(int sig, const siginfo_t* si, const ucontext_t* uc, const CONTEXT& c,
                      EXCEPTION_RECORD* rec) {
    const auto address = reinterpret_cast<std::uintptr_t>(si->si_addr);
    rec->ExceptionAddress = c.Rip;
    // A memory fault's parameters: written or read (bit 1 of the page-fault
    // error code), and the address.
    auto setMemoryFault = [&] {
        rec->NumberParameters = 2;
        rec->ExceptionInformation[0] = (uc->uc_mcontext.gregs[REG_ERR] & 2) ? 1 : 0;
        rec->ExceptionInformation[1] = address;
    };
    switch (sig) {
        case SIGSEGV:
            if (IsStackOverflow(address, c.Rsp)) {
                rec->ExceptionCode = EXCEPTION_STACK_OVERFLOW;
                break;
            }
            rec->ExceptionCode = EXCEPTION_ACCESS_VIOLATION;
            setMemoryFault();
            break;
        case SIGBUS:
            if (si->si_code == BUS_ADRALN) {
                rec->ExceptionCode = EXCEPTION_DATATYPE_MISALIGNMENT;
            } else {
                rec->ExceptionCode = EXCEPTION_IN_PAGE_ERROR;
                setMemoryFault();
            }
            break;
        case SIGFPE:
            switch (si->si_code) {
                case FPE_INTDIV: rec->ExceptionCode = EXCEPTION_INT_DIVIDE_BY_ZERO; break;
                case FPE_INTOVF: rec->ExceptionCode = EXCEPTION_INT_OVERFLOW; break;
                case FPE_FLTDIV: rec->ExceptionCode = EXCEPTION_FLT_DIVIDE_BY_ZERO; break;
                case FPE_FLTOVF: rec->ExceptionCode = EXCEPTION_FLT_OVERFLOW; break;
                case FPE_FLTUND: rec->ExceptionCode = EXCEPTION_FLT_UNDERFLOW; break;
                case FPE_FLTRES: rec->ExceptionCode = EXCEPTION_FLT_INEXACT_RESULT; break;
                case FPE_FLTSUB: rec->ExceptionCode = EXCEPTION_ARRAY_BOUNDS_EXCEEDED; break;
                default: rec->ExceptionCode = EXCEPTION_FLT_INVALID_OPERATION; break;
            }
            break;
        case SIGILL:
            rec->ExceptionCode = si->si_code == ILL_PRVOPC || si->si_code == ILL_PRVREG ? EXCEPTION_PRIV_INSTRUCTION
                                                                                        : EXCEPTION_ILLEGAL_INSTRUCTION;
            break;
        case SIGTRAP:
            if (si->si_code == TRAP_TRACE) {
                rec->ExceptionCode = EXCEPTION_SINGLE_STEP;
            } else {
                rec->ExceptionCode = EXCEPTION_BREAKPOINT;
                // An int3 leaves RIP behind the one-byte instruction.
                if (si->si_code == SI_KERNEL) rec->ExceptionAddress = c.Rip - 1;
            }
            break;
        default: rec->ExceptionCode = 0; break;
    }
}

void OnFaultSignal(int sig, siginfo_t* si, void* context) {
    // A fault while this thread is already handling one (in the handler
    // itself or in a filter): no second record.
    if (t_state.inFilter) _exit(kExitCode);
    ++t_state.inFilter;
    auto* uc = static_cast<ucontext_t*>(context);
    CONTEXT ctx;
    ContextFromSignal(uc, &ctx);
    EXCEPTION_RECORD rec;
    RecordFromSignal(sig, si, uc, ctx, &rec);
    EXCEPTION_POINTERS ep{&rec, &ctx};
    // Only a trap can resume: every other faulting instruction would fault
    // again at once.
    const bool resumable = sig == SIGTRAP;
    const LONG decision = ReportOnThisThread(&ep, !resumable);
    if (resumable && decision == EXCEPTION_CONTINUE_EXECUTION) {
        if (rec.ExceptionCode == EXCEPTION_SINGLE_STEP) uc->uc_mcontext.gregs[REG_EFL] &= ~0x100;  // trap flag
        --t_state.inFilter;
        return;
    }
    ParkThisThread();
}

// The record of a C++ exception that escaped, with the context of here.
EXCEPTION_POINTERS CppExceptionHere(CONTEXT* ctx, EXCEPTION_RECORD* rec) {
    CaptureContext(ctx);
    rec->ExceptionCode = EXCEPTION_CPP;
    rec->ExceptionFlags = EXCEPTION_NONCONTINUABLE;
    rec->ExceptionAddress = ctx->Rip;
    return EXCEPTION_POINTERS{rec, ctx};
}

[[noreturn]] void OnTerminate() {
    if (t_state.inFilter) _exit(kExitCode);
    ++t_state.inFilter;
    CONTEXT ctx;
    EXCEPTION_RECORD rec;
    EXCEPTION_POINTERS ep = CppExceptionHere(&ctx, &rec);
    ReportOnThisThread(&ep, true);
    ParkThisThread();
}

// Stack bounds and an alternate signal stack for the calling thread; returns
// the alternate stack it installed (nullptr when the thread has one).
void* PrepareThreadStacks() {
    pthread_attr_t attr;
    if (pthread_getattr_np(pthread_self(), &attr) == 0) {
        void* addr = nullptr;
        std::size_t size = 0;
        if (pthread_attr_getstack(&attr, &addr, &size) == 0) t_state.stackLow = reinterpret_cast<std::uintptr_t>(addr);
        pthread_attr_destroy(&attr);
    }
    stack_t current{};
    if (sigaltstack(nullptr, &current) == 0 && !(current.ss_flags & SS_DISABLE)) return nullptr;
    void* mem = mmap(nullptr, kAltStackSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
    if (mem == MAP_FAILED) return nullptr;
    stack_t ss{};
    ss.ss_sp = mem;
    ss.ss_size = kAltStackSize;
    if (sigaltstack(&ss, nullptr) != 0) {
        munmap(mem, kAltStackSize);
        return nullptr;
    }
    return mem;
}

void ReleaseAltStack(void* mem) {
    if (!mem) return;
    stack_t ss{};
    ss.ss_flags = SS_DISABLE;
    sigaltstack(&ss, nullptr);
    munmap(mem, kAltStackSize);
}

int NoticeSecondsFromEnvironment() {
    const char* value = std::getenv("ZOLVANTA_EXCEPTION_NOTICE_SECONDS");
    if (!value || !*value) return kExceptionNoticeSeconds;
    char* end = nullptr;
    const long n = std::strtol(value, &end, 10);
    if (*end || n < 0) return kExceptionNoticeSeconds;
    return n > kExceptionNoticeSeconds ? kExceptionNoticeSeconds : static_cast<int>(n);
}

void ReportEscapedCppException(unsigned nameId) {
    CONTEXT ctx;
    EXCEPTION_RECORD rec;
    EXCEPTION_POINTERS ep = CppExceptionHere(&ctx, &rec);
    // Returns only when another thread is reporting: the body just ends.
    ThreadExceptionFilter(&ep, nameId);
}

}  // namespace

void InstallExceptionReporting(const ExceptionReportingOptions& options) {
    g_noticeSeconds.store(options.noticeSeconds >= 0 ? options.noticeSeconds : NoticeSecondsFromEnvironment());
    std::call_once(g_installOnce, [] {
        for (unsigned id = kTextThreadNotice; id <= kThreadNameDocumentWorker; ++id)
            if (res::HasString(id)) exception_text::PrepareExceptionText(id);
        const std::string path = platform::ProgramPath("ExceptionDump.txt");
        std::strncpy(g_dumpPath, path.c_str(), sizeof g_dumpPath - 1);
        RefreshUtcOffset();
        PrepareThreadStacks();  // kept for the life of the process
        struct sigaction sa{};
        sa.sa_sigaction = OnFaultSignal;
        sa.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_NODEFER;
        sigemptyset(&sa.sa_mask);
        for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP}) sigaction(sig, &sa, nullptr);
        std::set_terminate(OnTerminate);
        platform::SetThreadGuard(&GuardThreadBody);
    });
}

LONG AppUnhandledExceptionFilter(EXCEPTION_POINTERS* ep) {
    return RunFilter(g_appFilter, ep, kThreadNameForeign, kTextProcessNotice, false);
}

LONG ThreadExceptionFilter(EXCEPTION_POINTERS* ep, UINT nThreadNameId) {
    return RunFilter(g_threadFilter, ep, nThreadNameId, kTextThreadNotice, false);
}

BOOL WriteExceptionDump(EXCEPTION_POINTERS* ep, LPCSTR threadName) {
    return WriteDumpRecord(g_plainWrite, ep, threadName ? threadName : "");
}

void GuardThreadBody(unsigned nameId, const std::function<void()>& body) {
    exception_text::PrepareExceptionText(nameId);
    RefreshUtcOffset();
    const ThreadState saved = t_state;
    void* altStack = saved.guarded ? nullptr : PrepareThreadStacks();
    t_state.guarded = true;
    t_state.nameId = nameId;
    try {
        body();
    } catch (abi::__forced_unwind&) {
        t_state = saved;
        ReleaseAltStack(altStack);
        throw;
    } catch (const ThreadBodyEnded&) {
    } catch (...) {
        ReportEscapedCppException(nameId);
    }
    const std::uintptr_t stackLow = t_state.stackLow;
    t_state = saved;
    t_state.stackLow = stackLow;
    ReleaseAltStack(altStack);
}

void RaiseException(DWORD code, DWORD flags, DWORD numberOfArguments, const ULONG_PTR* arguments) {
    CONTEXT ctx;
    CaptureContext(&ctx);
    EXCEPTION_RECORD rec;
    rec.ExceptionCode = code;
    rec.ExceptionFlags = flags & EXCEPTION_NONCONTINUABLE;
    rec.ExceptionAddress = ctx.Rip;
    rec.NumberParameters = numberOfArguments < EXCEPTION_MAXIMUM_PARAMETERS ? numberOfArguments
                                                                            : EXCEPTION_MAXIMUM_PARAMETERS;
    for (DWORD i = 0; i < rec.NumberParameters && arguments; ++i) rec.ExceptionInformation[i] = arguments[i];
    EXCEPTION_POINTERS ep{&rec, &ctx};
    if (ReportOnThisThread(&ep, false) == EXCEPTION_CONTINUE_EXECUTION) return;
    if (t_state.guarded) throw ThreadBodyEnded{};
    ParkThisThread();
}

bool IsExceptionNoticeMode(int argc, char** argv) {
    return argc >= 2 && std::strcmp(argv[1], kExceptionNoticeFlag) == 0;
}

bool ParseExceptionNoticeArgs(int argc, char** argv, ExceptionNoticeArgs* out) {
    if (!IsExceptionNoticeMode(argc, argv) || argc != 7) return false;
    char* end = nullptr;
    const long seconds = std::strtol(argv[2], &end, 10);
    if (*end || seconds < 0 || seconds > kExceptionNoticeSeconds) return false;
    out->seconds = static_cast<int>(seconds);
    out->caption = argv[3];
    out->description = argv[4];
    out->dump = argv[5];
    out->notice = argv[6];
    return true;
}

void SetExceptionDumpHookForTesting(void (*hook)()) { g_dumpHook.store(hook); }
