// Names that the set documents make up from string-table words.
#pragma once

#include <string>

#include "platform/win_types.h"

// The label of a G unit's own program in the slot (0-based): "Vlastní (pro
// místnost)" for the room slots 0 to 29, boiler 30 to 34, switch 35 to 39;
// with the number ": n" (slot + 1) after it.
std::string FormatSlotName(UINT slot, bool withNumber);

// The word of a device type: "Místnost", "Boiler" or "Spínač".
std::string DeviceTypeWord(int deviceType);
