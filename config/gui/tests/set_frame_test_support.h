// The frame tests' main frame with the set windows' bars registered, as the
// set templates register them in the program.
#pragma once

#include "config/gui/set_window_bars.h"
#include "foundation/frame/tests/frame_test_support.h"

namespace frame_test {

class SetFrameTest : public FrameTest {
protected:
    void SetUp() override {
        RegisterWindowBars(GSetWindowBars());
        RegisterWindowBars(KSetWindowBars());
        FrameTest::SetUp();
    }
};

}  // namespace frame_test
