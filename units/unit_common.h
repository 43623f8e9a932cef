// Constants that both unit families share: device and program types, block
// flags, the command mask, network section numbers, archive kinds, level
// states and the view update hints that a received unit section asks for.
#pragma once

#include "platform/win_types.h"

// Controlled device types of the G family (a group may also take any type).
inline constexpr BYTE DEVTYPE_ROOM = 0;
inline constexpr BYTE DEVTYPE_BOILER = 1;
inline constexpr BYTE DEVTYPE_SWITCH = 2;
inline constexpr BYTE DEVTYPE_ANY = 3;
inline constexpr int kDeviceTypeCount = 3;  // rows of g_aDeviceRange

// Program types (rows of g_aValueScale).
inline constexpr int PROGTYPE_HOURS = 0;
inline constexpr int PROGTYPE_PERIODS = 1;
inline constexpr int PROGTYPE_BOILER = 2;
inline constexpr int PROGTYPE_SWITCH = 3;
inline constexpr int kProgramTypeCount = 4;

// Block flags of a unit's block map.
inline constexpr WORD BLOCK_WRITE = 0x0001;
inline constexpr WORD BLOCK_READ = 0x0002;
inline constexpr WORD BLOCK_RESLOTS = 0x0010;
inline constexpr WORD BLOCK_DISPLAY = 0x0100;
inline constexpr WORD BLOCK_UNUSED = 0x0200;  // older family only
inline constexpr WORD BLOCK_NOWRITE = 0x0400;
inline constexpr WORD BLOCK_UNITSTATE = 0x4000;
inline constexpr WORD BLOCK_EXPLICIT = 0x8000;

// Command mask of a unit.
inline constexpr WORD UNITSTATE_NOTANSWERING = 0x0001;
inline constexpr WORD UNITSTATE_LINKBIT1 = 0x0002;
inline constexpr WORD UNITCMD_SYNCTIME = 0x0010;
inline constexpr WORD UNITCMD_RESETCONSUMPTION = 0x0020;  // older family only

// Network sections of a unit: bit numbers of a client's change mask.
inline constexpr BYTE NETSECT_NAMES = 0;
inline constexpr BYTE NETSECT_GROUPS = 1;
inline constexpr BYTE NETSECT_STATUS = 2;
inline constexpr BYTE NETSECT_PROGRAMS = 3;
inline constexpr BYTE NETSECT_WEEK = 4;
inline constexpr BYTE NETSECT_EXCHANGE = 5;
inline constexpr BYTE NETSECT_OVERLAY = 6;
inline constexpr BYTE NETSECT_PHONE = 7;
inline constexpr BYTE NETSECT_RESET = 8;
inline constexpr BYTE NETSECT_CAPS = 9;
inline constexpr BYTE NETSECT_COMMANDS = 10;
inline constexpr BYTE NETSECT_WRITELIST = 31;
// A client mask starts with the status section pending.
inline constexpr DWORD kClientStatusBit = 1u << NETSECT_STATUS;
// The client argument of SetSectionChanged that means every client.
inline constexpr WORD kAllClients = 0xFFFF;

// Archive record kinds.
inline constexpr BYTE ARCHKIND_ACTUAL = 0;
inline constexpr BYTE ARCHKIND_REQUIRED = 1;
inline constexpr BYTE ARCHKIND_CONSUMPTION = 2;
inline constexpr BYTE ARCHKIND_AVERAGE = 3;
inline constexpr BYTE ARCHKIND_REGULATION = 4;
inline constexpr int kArchiveKindCount = 5;
inline constexpr WORD ARCHIVE_VALUE_INVALID = 0x7FFF;
inline constexpr WORD ARCHIVE_VALUE_END = 0x8000;

// State of a level program for a device.
enum LEVELSTATE { LEVELSTATE_NONE = 0, LEVELSTATE_ENABLED = 1, LEVELSTATE_RUNNING = 2 };

// View update hints of the unit-set documents.
inline constexpr DWORD HINT_ALL = 0;
inline constexpr DWORD HINT_SCROLLPOS = 1;
inline constexpr DWORD HINT_GROUPS = 2;
inline constexpr DWORD HINT_GROUPCOUNTS = 3;
inline constexpr DWORD HINT_GROUPSELECT = 4;
inline constexpr DWORD HINT_PROGRAMS = 5;
inline constexpr DWORD HINT_PROGRAMUSAGE = 6;
inline constexpr DWORD HINT_GROUPTYPES = 7;
inline constexpr DWORD HINT_PROGRAMDATA = 8;
inline constexpr DWORD HINT_SELECTION = 9;
inline constexpr DWORD HINT_ROOMS = 10;
inline constexpr DWORD HINT_VIEWMODE = 11;
inline constexpr DWORD HINT_ACTIVELIST = 12;
inline constexpr DWORD HINT_DISPLAY = 20;
// A received names section: rooms changed, and the unit list with them.
inline constexpr DWORD HINT_ROOMS_RENAMED = 0x10000 | HINT_ROOMS;
// ReadNetSection's answer when it read nothing (no masks, bad client).
inline constexpr DWORD kNetSectionRefused = 0xFFFF;

// The unit lock's wait; file records and client masks wait without limit.
inline constexpr unsigned kUnitLockTimeoutMs = 2000;
