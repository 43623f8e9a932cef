/*
 * Checks how events keep or consume their signal, and what index a wait on several sources
 * returns.
 */
#include "platform/event.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <thread>
#include <unistd.h>

using namespace platform;

TEST(Event, AutoAndManualReset) {
    Event autoEvent;
    EXPECT_FALSE(autoEvent.Wait(0));
    autoEvent.Set();
    // A second Set adds nothing: one Wait consumes the signal and the next finds none.
    autoEvent.Set();
    EXPECT_TRUE(autoEvent.Wait(0));
    EXPECT_FALSE(autoEvent.Wait(0));

    Event manual(Event::ResetMode::Manual);
    manual.Set();
    EXPECT_TRUE(manual.Wait(0));
    EXPECT_TRUE(manual.Wait(0));
    manual.Reset();
    EXPECT_FALSE(manual.IsSet());
}

TEST(Event, WaitAnyReportsIndexTimeoutAndDescriptors) {
    Event stop, wake;
    EXPECT_EQ(WaitAny({&stop, &wake}, 10), kWaitTimeout);
    std::thread t([&] { wake.Set(); });
    EXPECT_EQ(WaitAny({&stop, &wake}, 2000), 1);
    t.join();

    int p[2];
    ASSERT_EQ(pipe(p), 0);
    ASSERT_EQ(write(p[1], "x", 1), 1);
    WaitFd fd{p[0], POLLIN};
    // Descriptors are numbered after the events, so with one event the first descriptor is 1.
    EXPECT_EQ(WaitAnyFd({&stop}, &fd, 1, 1000), 1);
    EXPECT_TRUE(fd.revents & POLLIN);
    close(p[0]);
    close(p[1]);
}
