// CWindowBars: what a kind of child window shows in the main frame while it
// is active: its toolbar with the buttons' pictures, its set of status-bar
// panes and, where it has one, its menu bar. Each window library describes
// its kinds and registers them (CWindowDocTemplate does it with the
// template); the main frame looks a kind up by the toolbar id that the
// active child reports, so it knows no other window's bars itself.
#pragma once

#include <functional>
#include <vector>

#include "platform/win_types.h"

class wxMenuBar;

// A toolbar button: its command and its picture in res/bitmaps. Command 0
// is a separator.
struct CToolButton {
    int command = 0;
    const char* picture = "";
};

struct CWindowBars {
    UINT toolBarId = 0;
    std::vector<CToolButton> buttons;
    std::vector<int> indicators;  // empty: the main frame's set
    // Builds the window's own menu bar (the child owns it); empty: the main
    // frame's menu stays while the window is active.
    std::function<wxMenuBar*()> buildMenuBar;

    // The commands of the buttons in their order, 0 for separators.
    std::vector<int> Commands() const;
};

// A new description replaces one registered before under the same id.
void RegisterWindowBars(CWindowBars bars);
// The description registered under a toolbar id, or nullptr.
const CWindowBars* FindWindowBars(UINT toolBarId);
