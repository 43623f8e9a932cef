// The unit host of the tests, installed for as long as it exists: a settable
// network role and client count, the posts to the main frame recorded in
// order, and the default program temperature of a run without a host. Units
// may call it from their link threads while a test reads it.
#pragma once

#include <atomic>
#include <mutex>
#include <vector>

#include "units/unit_host.h"

namespace testsupport {

class FakeUnitHost : public units::UnitHost {
public:
    struct Post {
        unsigned message;
        WPARAM wParam;
        LPARAM lParam;
    };

    FakeUnitHost();
    ~FakeUnitHost() override;

    bool IsNetClientMode() override { return client.load(); }
    WORD GetNetClientCount() override { return clients.load(); }
    void PostToMainFrame(unsigned message, WPARAM wParam, LPARAM lParam) override;
    WORD GetDefaultProgramTemp() override { return units::kDefaultProgramTempWithoutHost; }

    std::vector<Post> Posts() const;
    void ClearPosts();

    // A stand-alone run without network clients unless a test says otherwise.
    std::atomic<bool> client{false};
    std::atomic<WORD> clients{0};

private:
    mutable std::mutex mutex_;
    std::vector<Post> posts_;
};

}  // namespace testsupport
