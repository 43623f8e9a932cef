// The toolbar buttons that several kinds of window share, with their
// pictures; a kind adds its own commands' buttons beside them.
#pragma once

#include "foundation/frame/frame_ids.h"
#include "foundation/frame/window_bars.h"

namespace tool_buttons {

inline constexpr CToolButton kSeparator{0, ""};
inline constexpr CToolButton kNew{ID_FILE_NEW, "frame_tb_new.png"};
inline constexpr CToolButton kOpen{ID_FILE_OPEN, "frame_tb_open.png"};
inline constexpr CToolButton kSave{ID_FILE_SAVE, "frame_tb_save.png"};
inline constexpr CToolButton kOpenArchive{ID_FILE_OPEN_ARCHIVE, "frame_tb_archive.png"};
inline constexpr CToolButton kOpenEvents{ID_FILE_OPEN_EVENTS, "frame_tb_events.png"};
inline constexpr CToolButton kOpenConfiguration{ID_FILE_OPEN_CONFIGURATION, "frame_tb_configuration.png"};
inline constexpr CToolButton kPrint{ID_FILE_PRINT, "frame_tb_print.png"};
inline constexpr CToolButton kNextWindow{ID_WINDOW_NEXT, "frame_tb_next_window.png"};
inline constexpr CToolButton kHelp{ID_CONTEXT_HELP, "frame_tb_help.png"};

}  // namespace tool_buttons
