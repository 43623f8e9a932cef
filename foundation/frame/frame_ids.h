// Identifiers shared by the main frame, its menus, toolbars and status bar.
// The user window messages that threads post to the main frame come with
// foundation/window_messages.h.
#pragma once

#include "foundation/window_messages.h"
#include "platform/win_types.h"

// Resource ids: the toolbars (and the indicator sets that go with them), the
// main menu, the background tile and the start picture.
enum : UINT {
    IDR_MAINFRAME = 128,
    IDR_TOOLBAR_GSET = 129,
    IDR_TOOLBAR_SET = 130,
    IDR_TOOLBAR_EVENTS = 131,
    IDR_TOOLBAR_ARCHIVE = 132,
    IDB_BACKGROUND = 152,
    IDB_SPLASH = 169,
};

// Command ids.
enum : int {
    ID_SETTINGS_CONFIGURATION = 32773,
    ID_SETTINGS_COMMUNICATION = 32774,
    ID_SETTINGS_FONT = 32775,
    ID_PROGRAM_DEFINE = 32776,
    ID_SETTINGS_DISPLAY = 32817,
    ID_EDIT_RENAME = 32818,
    ID_WINDOW_NEXT = 32841,
    ID_FILE_OPEN_ARCHIVE = 32843,
    ID_FILE_OPEN_EVENTS = 32844,
    ID_FILE_RELOAD = 32846,
    ID_SETTINGS_ADMIN = 32849,
    ID_VIEW_TEMPERATURES = 32856,
    ID_VIEW_CONSUMPTION = 32857,
    ID_SETTINGS_GENERAL = 32865,
    ID_FILE_EXPORT = 32868,
    ID_SETTINGS_NETWORK = 32876,
    // Commands of the set, event and archive windows that appear on their
    // toolbars.
    ID_FILE_OPEN_CONFIGURATION = 32880,
    ID_SERVICE_CONNECT = 32881,
    ID_MONTH_PREV = 32882,
    ID_MONTH_NEXT = 32883,
    ID_FILTER = 32884,
    ID_SETTINGS_ARCHIVE_VIEW = 32885,
    ID_SETTINGS_GRAPH_RANGE = 32886,
    ID_WINDOW_HIDE_GRAPH1 = 32887,
    ID_WINDOW_HIDE_GRAPH2 = 32888,

    // The standard commands.
    ID_FILE_NEW = 57600,
    ID_FILE_OPEN = 57601,
    ID_FILE_CLOSE = 57602,
    ID_FILE_SAVE = 57603,
    ID_FILE_SAVE_AS = 57604,
    ID_FILE_PRINT_SETUP = 57606,
    ID_FILE_PRINT = 57607,
    ID_FILE_PRINT_DIRECT = 57608,
    ID_FILE_PRINT_PREVIEW = 57609,
    ID_FILE_MRU_FILE1 = 57616,
    ID_FILE_MRU_FILE16 = 57631,
    ID_EDIT_COPY = 57634,
    ID_EDIT_CUT = 57635,
    ID_EDIT_PASTE = 57637,
    ID_EDIT_UNDO = 57643,
    ID_APP_ABOUT = 57664,
    ID_APP_EXIT = 57665,
    ID_HELP_FINDER = 57667,
    ID_HELP = 57670,
    ID_CONTEXT_HELP = 57671,
    ID_NEXT_PANE = 57680,
    ID_PREV_PANE = 57681,
    ID_VIEW_TOOLBAR = 59392,
    ID_VIEW_STATUS_BAR = 59393,
};

// Status-bar panes; the string of each id is the pane's first text.
enum : int {
    ID_SEPARATOR = 0,  // the stretch pane that shows menu prompts
    ID_INDICATOR_TIME = 59143,
    ID_INDICATOR_DATE = 59145,
    ID_INDICATOR_ROOM = 59146,
    ID_INDICATOR_GROUP = 59147,
    ID_INDICATOR_PROGRAM = 59148,
    ID_INDICATOR_LABEL_ROOM = 59149,
    ID_INDICATOR_LABEL_GROUP = 59150,
    ID_INDICATOR_LABEL_PROGRAM = 59151,
    ID_INDICATOR_LABEL_OPERATION = 59152,
    ID_INDICATOR_OPERATION = 59153,
    ID_INDICATOR_COUNTS = 59154,
    ID_INDICATOR_DATA = 59155,
};

// wxWidgets keeps window and command ids below 0x7FFF, while the program's
// command and pane ids (the numbers the string table and the messages use)
// lie above 0x8000: the two are one fixed offset apart.
constexpr int WxId(int id) { return id >= 0x8000 ? id - 0x8000 : id; }
constexpr int FromWxId(int wxId) { return wxId >= 0 && wxId < 0x8000 ? wxId + 0x8000 : wxId; }

// Child window ids inside the main frame.
enum : int {
    IDC_WINDOW_TABBAR = 1000,
};
