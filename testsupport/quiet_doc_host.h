// A document host for tests and measurements without windows: every message
// box is answered OK, nothing is shown or posted.
#pragma once

#include "config/doc_host.h"

namespace testsupport {

struct QuietDocHost : IDocHost {
    int MessageBox(UINT, UINT, UINT, UINT, const std::string&) override { return IDOK; }
    void UpdateAllViews(DWORD) override {}
    void PostDocChanged(WORD) override {}
    void PostLinkDown(DWORD, DWORD) override {}
};

}  // namespace testsupport
