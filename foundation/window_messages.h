// The program's own window messages (WM_APP is 0x8000). Threads post them to
// the main frame, which hands each one on to every window below it.
#pragma once

#include <cstdint>

using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;

inline constexpr unsigned WM_APP = 0x8000;
inline constexpr unsigned WM_DOC_RELOAD = 0x8000;
inline constexpr unsigned WM_DOC_CHANGED = 0x8001;
inline constexpr unsigned WM_FRAME_TOOLBAR = 0x8002;
inline constexpr unsigned WM_FRAME_WARNING = 0x8003;
inline constexpr unsigned WM_LINK_DOWN = 0x8004;
inline constexpr unsigned WM_NET_CLIENT_COUNT = 0x8005;
inline constexpr unsigned WM_NET_CLIENT_CONNECTED = 0x8006;
inline constexpr unsigned WM_NET_RECEIVED = 0x8008;
inline constexpr unsigned WM_NET_COMPOSE = 0x8009;
