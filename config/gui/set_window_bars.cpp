/*
 * Describes the toolbar, status bar and menu bar of the set windows as plain data for each family.
 * Both families share one button list and one indicator list, and differ in the toolbar id, the
 * connect button and the flag given to the menu builder.
 */
#include "config/gui/set_window_bars.h"

#include "config/gui/set_menu.h"

#include <vector>

#include "foundation/frame/frame_ids.h"
#include "foundation/frame/tool_buttons.h"

namespace {

using namespace tool_buttons;

constexpr CToolButton kConnect{ID_SERVICE_CONNECT, "frame_tb_connect.png"};
constexpr CToolButton kProgram{ID_PROGRAM_DEFINE, "frame_tb_program.png"};
constexpr CToolButton kDisplay{ID_SETTINGS_DISPLAY, "frame_tb_display.png"};
constexpr CToolButton kTemperatures{ID_VIEW_TEMPERATURES, "frame_tb_temperatures.png"};
constexpr CToolButton kConsumption{ID_VIEW_CONSUMPTION, "frame_tb_consumption.png"};

// The older family's units cannot be connected to: it has no connect button.
std::vector<CToolButton> SetButtons(bool connect) {
    // The full G family order. The connect button closes the first group, so removing it leaves no
    // two separators side by side.
    std::vector<CToolButton> buttons{kNew,          kOpen,        kSave,      kOpenArchive, kOpenEvents, kConnect,
                                     kSeparator,    kPrint,       kSeparator, kProgram,     kSeparator,  kDisplay,
                                     kTemperatures, kConsumption, kSeparator, kNextWindow,  kSeparator,  kHelp};
    // Matches by command id and takes the list from 18 entries to 17 for the older family.
    if (!connect) std::erase_if(buttons, [](const CToolButton& b) { return b.command == ID_SERVICE_CONNECT; });
    return buttons;
}

// The order is the order of the panes. Each label indicator stands directly before the indicator
// of its value, so the pairs must be moved together.
std::vector<int> SetIndicators() {
    return {ID_SEPARATOR,           ID_INDICATOR_LABEL_ROOM,    ID_INDICATOR_ROOM,    ID_INDICATOR_LABEL_GROUP,
            ID_INDICATOR_GROUP,     ID_INDICATOR_LABEL_PROGRAM, ID_INDICATOR_PROGRAM, ID_INDICATOR_LABEL_OPERATION,
            ID_INDICATOR_OPERATION, ID_INDICATOR_COUNTS,        ID_INDICATOR_TIME,    ID_INDICATOR_DATE};
}

}  // namespace

// The menu comes as a function rather than a finished bar, so each call makes a new wxMenuBar; one
// bar cannot be attached to two frames.
CWindowBars GSetWindowBars() { return {IDR_TOOLBAR_GSET, SetButtons(true), SetIndicators(), [] { return BuildSetMenuBar(true); }}; }

CWindowBars KSetWindowBars() { return {IDR_TOOLBAR_SET, SetButtons(false), SetIndicators(), [] { return BuildSetMenuBar(false); }}; }
