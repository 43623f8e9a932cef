// The scoped hold of a unit object's own lock. Unit operations wait at most
// kUnitLockTimeoutMs and give their failure value when the wait fails; file
// records and client masks wait without limit.
#pragma once

#include <chrono>
#include <mutex>

#include "units/unit_common.h"

using CUnitMutex = std::recursive_timed_mutex;

class CUnitLock {
public:
    struct Unlimited {};

    explicit CUnitLock(CUnitMutex& mutex, unsigned timeoutMs = kUnitLockTimeoutMs)
        : m_mutex(mutex), m_bLocked(mutex.try_lock_for(std::chrono::milliseconds(timeoutMs))) {}
    CUnitLock(CUnitMutex& mutex, Unlimited) : m_mutex(mutex), m_bLocked(true) { mutex.lock(); }
    ~CUnitLock() {
        if (m_bLocked) m_mutex.unlock();
    }
    CUnitLock(const CUnitLock&) = delete;
    CUnitLock& operator=(const CUnitLock&) = delete;

    explicit operator bool() const { return m_bLocked; }

private:
    CUnitMutex& m_mutex;
    bool m_bLocked;
};
