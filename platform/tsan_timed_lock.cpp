// Thread-sanitizer builds only. The timed waits of the standard timed
// mutexes reach pthread_mutex_clocklock, which this sanitizer does not
// follow, so every lock taken that way would look unheld to it. A wait made
// of try-locks, which it does follow, stands in for it; the deadline is the
// same.
#include <errno.h>
#include <pthread.h>
#include <time.h>

namespace {

bool Reached(const timespec& now, const timespec& deadline) {
    return now.tv_sec > deadline.tv_sec || (now.tv_sec == deadline.tv_sec && now.tv_nsec >= deadline.tv_nsec);
}

}  // namespace

extern "C" int pthread_mutex_clocklock(pthread_mutex_t* mutex, clockid_t clock, const struct timespec* deadline) {
    for (;;) {
        const int result = pthread_mutex_trylock(mutex);
        if (result != EBUSY) return result;
        timespec now{};
        clock_gettime(clock, &now);
        if (Reached(now, *deadline)) return ETIMEDOUT;
        const timespec pause{0, 100000};
        nanosleep(&pause, nullptr);
    }
}
