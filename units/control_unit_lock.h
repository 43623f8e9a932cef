// The scoped lock of one control unit: a bounded 2000 ms wait for ordinary
// operations, an unbounded one for the file record and the client masks.
#pragma once

#include <chrono>
#include <mutex>

#include "units/unit_common.h"

namespace units {

inline constexpr std::chrono::milliseconds kUnitLockWait{kUnitLockTimeoutMs};

class CUnitLock {
public:
    enum Wait { bounded, unlimited };

    explicit CUnitLock(std::recursive_timed_mutex& mutex, Wait wait = bounded) : m_mutex(mutex) {
        if (wait == unlimited) {
            m_mutex.lock();
            m_bLocked = true;
        } else {
            m_bLocked = m_mutex.try_lock_for(kUnitLockWait);
        }
    }
    ~CUnitLock() {
        if (m_bLocked) m_mutex.unlock();
    }
    CUnitLock(const CUnitLock&) = delete;
    CUnitLock& operator=(const CUnitLock&) = delete;

    explicit operator bool() const { return m_bLocked; }

private:
    std::recursive_timed_mutex& m_mutex;
    bool m_bLocked = false;
};

}  // namespace units
