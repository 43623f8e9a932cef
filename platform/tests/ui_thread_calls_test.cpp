/*
 * Checks the hand-off of work from worker threads to the user-interface thread, whose part the
 * test thread plays. A worker's call puts a closure into the queue and blocks; nothing runs until
 * the test takes the closure out, which lets it look at the state in between. The tests cover a
 * normal result, cancelling before the work starts, and cancelling while it runs.
 */
#include "platform/ui_thread_calls.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <thread>

namespace {

// The "user-interface thread" is the test's own: it runs what was queued.
struct Queue {
    std::mutex mutex;
    std::deque<std::function<void()>> items;
    void Post(std::function<void()> f) {
        std::lock_guard lock(mutex);
        items.push_back(std::move(f));
    }
    bool RunOne() {
        std::function<void()> f;
        {
            std::lock_guard lock(mutex);
            if (items.empty()) return false;
            f = std::move(items.front());
            items.pop_front();
        }
        // Runs after the lock is released, so the work may post to the same queue without a
        // deadlock.
        f();
        return true;
    }
    size_t Size() {
        std::lock_guard lock(mutex);
        return items.size();
    }
};

// Gives up after 20 seconds and returns false, so a lost hand-off fails the test instead of
// hanging it.
template <class P>
bool Until(P done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

}  // namespace

TEST(UiThreadCalls, WorkRunsOnTheUiThreadAndTheCallerGetsItsResult) {
    Queue queue;
    // No thread is named, so the constructing thread counts as the user-interface thread.
    CUiThreadCalls calls([&](std::function<void()> f) { queue.Post(std::move(f)); });
    const auto ui = std::this_thread::get_id();
    std::atomic<bool> done{false};
    std::optional<int> result;
    std::thread::id ranOn;
    std::thread worker([&] {
        result = calls.Call([&] {
            ranOn = std::this_thread::get_id();
            return 42;
        });
        done = true;
    });
    ASSERT_TRUE(Until([&] { return queue.Size() == 1; }));
    EXPECT_FALSE(done.load());
    queue.RunOne();
    // After the join, result and ranOn can be read without a lock.
    worker.join();
    EXPECT_EQ(result, 42);
    EXPECT_EQ(ranOn, ui);
    // On the user-interface thread itself the work runs at once.
    EXPECT_EQ(calls.Call([] { return 7; }), 7);
    EXPECT_EQ(queue.Size(), 0u);
}

TEST(UiThreadCalls, CancelReleasesWaitersAndLeavesTheirWorkUndone) {
    Queue queue;
    CUiThreadCalls calls([&](std::function<void()> f) { queue.Post(std::move(f)); });
    std::atomic<int> ran{0};
    std::atomic<int> refused{0};
    std::vector<std::thread> workers;
    for (int i = 0; i < 3; ++i)
        workers.emplace_back([&] {
            if (!calls.Run([&] { ++ran; })) ++refused;
        });
    // All three calls must be queued first, so that CancelAll meets waiting calls and not ones
    // refused on entry.
    ASSERT_TRUE(Until([&] { return queue.Size() == 3; }));
    calls.CancelAll();
    for (auto& w : workers) w.join();
    EXPECT_EQ(refused.load(), 3);
    // The queued closures find nothing to do.
    while (queue.RunOne()) {
    }
    EXPECT_EQ(ran.load(), 0);
    // Later calls are refused at once, also on the user-interface thread.
    std::thread([&] { EXPECT_FALSE(calls.Run([&] { ++ran; })); }).join();
    EXPECT_FALSE(calls.Run([&] { ++ran; }));
    EXPECT_EQ(ran.load(), 0);
    EXPECT_TRUE(calls.IsCancelled());
}

TEST(UiThreadCalls, WorkThatHasStartedFinishesBeforeItsCallerReturns) {
    Queue queue;
    CUiThreadCalls calls([&](std::function<void()> f) { queue.Post(std::move(f)); });
    std::atomic<bool> returned{false};
    std::thread worker([&] {
        int local = 0;
        calls.Run([&] {
            // Cancelled while running: the caller still waits for the end.
            calls.CancelAll();
            // Gives a caller that was wrongly released time to return, which the next check would
            // notice.
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            EXPECT_FALSE(returned.load());
            local = 1;
        });
        // The work writes to the worker's stack, so Run must not return before that write.
        EXPECT_EQ(local, 1);
        returned = true;
    });
    ASSERT_TRUE(Until([&] { return queue.Size() == 1; }));
    queue.RunOne();
    worker.join();
    EXPECT_TRUE(returned.load());
}
