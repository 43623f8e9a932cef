// The short codes of device and program types in the lists' type columns.
#pragma once

#include "platform/win_types.h"

inline constexpr const char* g_apszDeviceType[] = {"MI", "BO", "SP"};
inline constexpr const char* g_apszProgramType[] = {"HM", "ÚM", "BO", "SP"};

// "?" for any other value (also a group of any devices).
inline const char* DeviceTypeCode(DWORD type) { return type < 3 ? g_apszDeviceType[type] : "?"; }
inline const char* ProgramTypeCode(DWORD type) { return type < 4 ? g_apszProgramType[type] : "?"; }
