#include "archive/gui/archive_window_bars.h"

#include "foundation/frame/frame_ids.h"
#include "foundation/frame/tool_buttons.h"

namespace {

using namespace tool_buttons;

constexpr CToolButton kMonthPrev{ID_MONTH_PREV, "frame_tb_month_prev.png"};
constexpr CToolButton kMonthNext{ID_MONTH_NEXT, "frame_tb_month_next.png"};

}  // namespace

CWindowBars EventWindowBars() {
    return {IDR_TOOLBAR_EVENTS,
            {kNew,
             kOpen,
             kOpenConfiguration,
             kOpenArchive,
             kSeparator,
             kPrint,
             kSeparator,
             kMonthPrev,
             kMonthNext,
             {ID_FILTER, "frame_tb_filter.png"},
             kSeparator,
             kNextWindow,
             kSeparator,
             kHelp},
            {ID_SEPARATOR, ID_INDICATOR_OPERATION, ID_INDICATOR_TIME, ID_INDICATOR_DATE},
            nullptr};
}

CWindowBars ArchiveWindowBars() {
    return {IDR_TOOLBAR_ARCHIVE,
            {kNew,
             kOpen,
             kOpenConfiguration,
             kOpenEvents,
             kSeparator,
             kPrint,
             kSeparator,
             kMonthPrev,
             kMonthNext,
             {ID_SETTINGS_ARCHIVE_VIEW, "frame_tb_archive_view.png"},
             {ID_SETTINGS_GRAPH_RANGE, "frame_tb_graph_range.png"},
             kSeparator,
             {ID_WINDOW_HIDE_GRAPH2, "frame_tb_hide_graph2.png"},
             {ID_WINDOW_HIDE_GRAPH1, "frame_tb_hide_graph1.png"},
             kSeparator,
             kNextWindow,
             kSeparator,
             kHelp},
            {ID_SEPARATOR, ID_INDICATOR_OPERATION, ID_INDICATOR_COUNTS, ID_INDICATOR_DATA, ID_INDICATOR_TIME,
             ID_INDICATOR_DATE},
            nullptr};
}

void RegisterArchiveWindowBars() {
    RegisterWindowBars(EventWindowBars());
    RegisterWindowBars(ArchiveWindowBars());
}
