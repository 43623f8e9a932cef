/*
 * Installs itself as the unit host and records posts under a mutex; Posts returns a copy, so a
 * test can walk through it while link threads add more.
 */
#include "testsupport/fake_unit_host.h"

namespace testsupport {

FakeUnitHost::FakeUnitHost() { units::SetUnitHost(this); }

FakeUnitHost::~FakeUnitHost() { units::SetUnitHost(nullptr); }

void FakeUnitHost::PostToMainFrame(unsigned message, WPARAM wParam, LPARAM lParam) {
    std::lock_guard lock(mutex_);
    posts_.push_back({message, wParam, lParam});
}

std::vector<FakeUnitHost::Post> FakeUnitHost::Posts() const {
    std::lock_guard lock(mutex_);
    return posts_;
}

void FakeUnitHost::ClearPosts() {
    std::lock_guard lock(mutex_);
    posts_.clear();
}

}  // namespace testsupport
