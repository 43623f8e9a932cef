#include "platform/ui_thread_calls.h"

#include <algorithm>

struct CUiThreadCalls::Pending {
    enum class State { Waiting, Running, Done, Cancelled };
    std::mutex mutex;
    std::condition_variable cv;
    State state = State::Waiting;
    std::function<void()> work;
};

CUiThreadCalls::CUiThreadCalls(Poster post, std::thread::id uiThread) : m_post(std::move(post)), m_uiThread(uiThread) {}

CUiThreadCalls::~CUiThreadCalls() { CancelAll(); }

bool CUiThreadCalls::Run(std::function<void()> work) {
    if (std::this_thread::get_id() == m_uiThread) {
        if (IsCancelled()) return false;
        work();
        return true;
    }
    auto pending = std::make_shared<Pending>();
    pending->work = std::move(work);
    // The closure holds the block, not the caller's stack: a call that was
    // cancelled and returned leaves a closure that finds nothing to do. It is
    // queued under the lock, so CancelAll (run before the user-interface side
    // goes away) either sees this call or refuses it: nothing is queued to a
    // target that no longer exists.
    {
        std::lock_guard lock(m_mutex);
        if (m_bCancelled) return false;
        std::erase_if(m_pending, [](const std::weak_ptr<Pending>& p) { return p.expired(); });
        m_pending.push_back(pending);
        m_post([pending] {
            {
                std::lock_guard lock(pending->mutex);
                if (pending->state != Pending::State::Waiting) return;
                pending->state = Pending::State::Running;
            }
            pending->work();
            {
                std::lock_guard lock(pending->mutex);
                pending->state = Pending::State::Done;
                pending->work = nullptr;
            }
            pending->cv.notify_all();
        });
    }
    std::unique_lock lock(pending->mutex);
    pending->cv.wait(
        lock, [&] { return pending->state == Pending::State::Done || pending->state == Pending::State::Cancelled; });
    return pending->state == Pending::State::Done;
}

void CUiThreadCalls::CancelAll() {
    std::vector<std::shared_ptr<Pending>> calls;
    {
        std::lock_guard lock(m_mutex);
        m_bCancelled = true;
        for (auto& weak : m_pending)
            if (auto p = weak.lock()) calls.push_back(std::move(p));
        m_pending.clear();
    }
    for (auto& p : calls) {
        {
            std::lock_guard lock(p->mutex);
            // A call that is running finishes first; its caller waits for it.
            if (p->state != Pending::State::Waiting) continue;
            p->state = Pending::State::Cancelled;
            p->work = nullptr;
        }
        p->cv.notify_all();
    }
}

bool CUiThreadCalls::IsCancelled() const {
    std::lock_guard lock(m_mutex);
    return m_bCancelled;
}
