/*
 * Describes the bars of two windows as data: a toolbar id, its buttons from left to right, the
 * panes of the status bar and a function that builds the menus. RegisterArchiveWindowBars hands
 * both descriptions to the frame's registry through RegisterWindowBars. Menus and toolbars name
 * their commands by the same ids, so a handler bound to an id serves both.
 */
#include "archive/gui/archive_window_bars.h"

#include "foundation/frame/frame_ids.h"
#include "foundation/frame/menu_builder.h"
#include "foundation/frame/tool_buttons.h"

namespace {

using namespace tool_buttons;

// Both toolbars use these two buttons, so they are defined once; the other shared ones come from
// tool_buttons.
constexpr CToolButton kMonthPrev{ID_MONTH_PREV, "frame_tb_month_prev.png"};
constexpr CToolButton kMonthNext{ID_MONTH_NEXT, "frame_tb_month_next.png"};

// The archive window's menus: its files, its months and graphs, its panes.
wxMenuBar* BuildArchiveMenu() {
    // The menus appear in the order they are appended, and the bar owns each one after Append. The
    // bar itself passes to the caller.
    auto* bar = new wxMenuBar;
    bar->Append(BuildMenu({{ID_FILE_NEW, 128001},
                           {ID_FILE_OPEN, 128002},
                           {0, 0},
                           {ID_FILE_OPEN_CONFIGURATION, 132001},
                           {ID_FILE_OPEN_EVENTS, 128004},
                           {0, 0},
                           {ID_FILE_EXPORT, 132003},
                           {ID_FILE_PRINT, 132002},
                           {ID_FILE_PRINT_SETUP, 128005},
                           {0, 0},
                           {ID_FILE_MRU_FILE1, 128006},
                           {0, 0},
                           {ID_APP_EXIT, 128007}}),
                MenuText(128000));
    bar->Append(BuildMenu({{ID_MONTH_PREV, 132011},
                           {ID_MONTH_NEXT, 132012},
                           {0, 0},
                           {ID_SETTINGS_ARCHIVE_VIEW, 132013},
                           {ID_SETTINGS_GRAPH_RANGE, 132014}}),
                MenuText(132010));
    AppendSettingsMenu(bar);
    AppendPanelsMenu(bar);
    // The toolbar carries the same two ids, so the tick here and the button there reflect one
    // state per graph.
    bar->Append(BuildMenu({{ID_WINDOW_HIDE_GRAPH1, 132021, wxITEM_CHECK},
                           {ID_WINDOW_HIDE_GRAPH2, 132022, wxITEM_CHECK},
                           {0, 0},
                           {ID_WINDOW_NEXT, 132023}}),
                MenuText(132020));
    AppendHelpMenu(bar);
    return bar;
}

}  // namespace

CWindowBars EventWindowBars() {
    // The last field is nullptr because this window supplies no menu builder of its own, unlike
    // the archive window.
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
    // BuildArchiveMenu is passed as a function and not called here, so registering creates no
    // wxMenuBar. Between the operation and time panes this window has two more than the event
    // window, for counts and data.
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
            BuildArchiveMenu};
}

void RegisterArchiveWindowBars() {
    RegisterWindowBars(EventWindowBars());
    RegisterWindowBars(ArchiveWindowBars());
}
