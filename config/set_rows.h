// What the report lists of a set window show of its document, read under
// the document's locks: one row per group, program, and room or device.
#pragma once

#include <array>
#include <string>

#include "platform/win_types.h"

struct SetGroupRow {
    WORD key = 0;
    std::string name;
    BYTE deviceType = 3;  // DEVTYPE_ANY until a member fixes it
    int count = 0;        // member rooms or devices over all units
};

struct SetProgramRow {
    WORD key = 0;
    std::string name;
    DWORD type = 0;
    int usage = 0;  // room-day entries of all units that run the program
    std::array<BYTE, 24> data{};  // the program's values
};

struct SetRoomRow {
    // (unit position << 16) | room or device index, as m_nSelRoom.
    DWORD itemData = 0;
    std::string name;
    BYTE deviceType = 0;
    WORD address = 0;  // the unit's bus address
    WORD groupKey = 0;
    std::string groupName;  // empty when the key names no group
};

// The room selection value of a unit position and room index.
inline DWORD RoomItemData(int unitPosition, int room) {
    return (static_cast<DWORD>(unitPosition) << 16) | static_cast<DWORD>(room);
}
