// The part of a fake link owner that both links' tests share: it records
// what the link reports (status texts, view notifications, link-downs and
// message boxes), safe to read while the link thread runs.
#pragma once

#include <chrono>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "platform/win_types.h"

// Each callback appends to its own list under mutex_, and the readers take the same mutex. A
// derived fake supplies the rest of OwnerInterface and can guard its own records with mutex_, but
// must not call these methods while holding it, because the mutex is not recursive.
template <typename OwnerInterface>
class RecordingLinkOwner : public OwnerInterface {
public:
    struct Status {
        UINT id;
        WORD unit;
        DWORD n1, n2;
    };

    void SetOperationStatus(UINT textId, WORD unitAddress, DWORD n1, DWORD n2) override {
        std::lock_guard<std::mutex> l(mutex_);
        statuses_.push_back({textId, unitAddress, n1, n2});
    }
    void NotifyViews(DWORD number, BOOL modified) override {
        std::lock_guard<std::mutex> l(mutex_);
        notifications_.emplace_back(number, modified);
    }
    void PostLinkDown(DWORD wParam, DWORD linkHandle) override {
        std::lock_guard<std::mutex> l(mutex_);
        linkDowns_.emplace_back(wParam, linkHandle);
    }
    // Just the text id is kept; nothing is shown, so the calling thread does not block.
    void ShowLinkMessage(UINT textId, UINT, UINT) override {
        std::lock_guard<std::mutex> l(mutex_);
        messages_.push_back(textId);
    }

    std::vector<Status> Statuses() { return Copy(statuses_); }
    // Counts under the lock without copying the list, which suits a condition that WaitFor polls.
    int StatusCount(UINT id) {
        std::lock_guard<std::mutex> l(mutex_);
        int n = 0;
        for (const Status& s : statuses_) n += s.id == id;
        return n;
    }
    std::vector<std::pair<DWORD, BOOL>> Notifications() { return Copy(notifications_); }
    std::vector<std::pair<DWORD, DWORD>> LinkDowns() { return Copy(linkDowns_); }
    std::vector<UINT> Messages() { return Copy(messages_); }

    // Waits until pred() holds, at most timeoutMs.
    bool WaitFor(const std::function<bool()>& pred, int timeoutMs = 10000) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        // The condition runs without mutex_ held, so it may call StatusCount and the other
        // readers. It is tested before the deadline, so even a zero timeout gets one check.
        while (!pred()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }

protected:
    // The copy is complete before the lock is released, so callers can walk the result while the
    // link thread goes on adding records.
    template <typename T>
    std::vector<T> Copy(const std::vector<T>& records) {
        std::lock_guard<std::mutex> l(mutex_);
        return records;
    }

    std::mutex mutex_;

private:
    std::vector<Status> statuses_;
    std::vector<std::pair<DWORD, BOOL>> notifications_;
    std::vector<std::pair<DWORD, DWORD>> linkDowns_;
    std::vector<UINT> messages_;
};
