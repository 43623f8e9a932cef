// CUiThreadCalls: the synchronous hand-off from a worker thread to the
// user-interface thread. A worker hands over a piece of work and waits until
// the user-interface thread has run it; shutdown cancels every call that has
// not started yet, and refuses later ones, so no worker waits for ever on a
// user-interface thread that no longer serves it.
//
// The class knows nothing of windows: it is given the function that queues a
// closure to the user-interface thread (the main frame passes CallAfter).
#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

class CUiThreadCalls {
public:
    using Poster = std::function<void(std::function<void()>)>;

    // uiThread: the thread that runs the work (the caller of the constructor
    // when not given).
    explicit CUiThreadCalls(Poster post, std::thread::id uiThread = std::this_thread::get_id());
    ~CUiThreadCalls();
    CUiThreadCalls(const CUiThreadCalls&) = delete;
    CUiThreadCalls& operator=(const CUiThreadCalls&) = delete;

    // Runs work on the user-interface thread and returns once it has run
    // (true), or once the hand-off was cancelled before the work started
    // (false: the work never runs). Called on the user-interface thread
    // itself, the work runs at once. Work that has started always finishes
    // before Run returns, so whatever it uses may live on the caller's stack.
    bool Run(std::function<void()> work);

    // The same for work with a result; nullopt when cancelled.
    template <class F>
    auto Call(F&& f) -> std::optional<decltype(f())> {
        std::optional<decltype(f())> result;
        Run([&] { result.emplace(f()); });
        return result;
    }

    // Cancels every call not yet started and refuses all later ones.
    void CancelAll();
    bool IsCancelled() const;

private:
    struct Pending;

    Poster m_post;
    std::thread::id m_uiThread;
    mutable std::mutex m_mutex;
    bool m_bCancelled = false;
    std::vector<std::weak_ptr<Pending>> m_pending;
};
