#include "platform/thread.h"

#include <sys/prctl.h>

#include <atomic>
#include <cstring>
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace platform {
namespace {
std::atomic<ThreadGuard> g_guard{nullptr};
}

void SetThreadGuard(ThreadGuard guard) { g_guard.store(guard); }
ThreadGuard CurrentThreadGuard() { return g_guard.load(); }

void RunGuarded(unsigned nameId, const std::function<void()>& body) {
    if (ThreadGuard guard = g_guard.load())
        guard(nameId, body);
    else
        body();
}

void SetCurrentThreadName(const char* osName) {
    char name[16];
    std::strncpy(name, osName, sizeof name - 1);
    name[sizeof name - 1] = '\0';
    pthread_setname_np(pthread_self(), name);
}

std::thread StartThread(unsigned nameId, const char* osName, std::function<void()> body) {
    std::string name = osName;
    return std::thread([nameId, name, body = std::move(body)] {
        SetCurrentThreadName(name.c_str());
        RunGuarded(nameId, body);
    });
}

void SetCurrentThreadPriority(ThreadPriority priority) {
    int nice = 0;
    switch (priority) {
        case ThreadPriority::BelowNormal: nice = 5; break;
        case ThreadPriority::Normal: nice = 0; break;
        case ThreadPriority::AboveNormal: nice = -5; break;
        case ThreadPriority::TimeCritical: nice = -15; break;
    }
    // On Linux the nice value of a thread id applies to that thread alone.
    setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), nice);
    // A time-critical thread's short sleeps end when asked, not up to the
    // default 50 microseconds of timer slack later.
    if (priority == ThreadPriority::TimeCritical) prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
}

}  // namespace platform
