#include "foundation/frame/window_bars.h"

#include <map>

namespace {

// Filled on the user-interface thread while the application starts (and by
// each test's set-up). Entries are never removed and a std::map keeps them
// where they are, so a pointer handed out stays valid.
std::map<UINT, CWindowBars>& Registry() {
    static std::map<UINT, CWindowBars> registry;
    return registry;
}

}  // namespace

std::vector<int> CWindowBars::Commands() const {
    std::vector<int> commands;
    commands.reserve(buttons.size());
    for (const CToolButton& button : buttons) commands.push_back(button.command);
    return commands;
}

void RegisterWindowBars(CWindowBars bars) {
    const UINT id = bars.toolBarId;
    Registry().insert_or_assign(id, std::move(bars));
}

const CWindowBars* FindWindowBars(UINT toolBarId) {
    const auto it = Registry().find(toolBarId);
    return it == Registry().end() ? nullptr : &it->second;
}
