// A read-only copy of what the status drawing and the text export of a
// control unit show, taken in one hold of the unit's lock, so that a block
// shows one consistent state of the unit and draws without holding it. Both
// families fill the same form; what differs between them is settled here
// (the error mark, the slot limit, the value range, the levels a family
// has), and the renderers and the export are one implementation.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/win_types.h"
#include "units/draw_pass.h"
#include "units/program.h"
#include "units/unit_common.h"

class CControlUnit;
class CGControlUnit;

enum class UnitFamily : BYTE { Older, G };

// The program slot that a detail block draws or a device export names.
struct StatusSlot {
    enum Kind : BYTE { WEEK, OVERLAY, TELEPHONE };
    Kind kind = WEEK;
    WORD level = 0;   // level number 1-4 of an overlay or telephone level
    WORD slot = 0;    // 1 to the family's slot count; 0 none
    WORD slotId = 0;  // 0 the unit's own program, else a document program's key
    int programType = PROGTYPE_HOURS;
    BYTE data[kProgramBytes]{};
    bool IsValid() const { return slot != 0; }
};

struct DeviceStatus {
    std::string name;
    BYTE type = DEVTYPE_ROOM;  // the older family has rooms only
    WORD groupId = 0;
    bool error = false;  // the unit reported an error for the device
    int actual = 0;      // tenths of a degree, as stored
    int required = 0;    // tenths of a degree; switches: 'Z' on, 'V' off
    int average = 0;     // tenths of a degree (G family)
    DWORD consumption = 0;
    BYTE overlayState = LEVELSTATE_NONE;
    BYTE telephoneState = LEVELSTATE_NONE;
    WORD overlayLevel = 0;    // level number of the overlay level in force, 0 none
    WORD telephoneLevel = 0;  // the same of the telephone level
    StatusSlot shown;         // the program in force of the detail block
    StatusSlot exported;      // the overlay slot, else today's week slot
    bool IsSwitch() const { return type == DEVTYPE_SWITCH; }
};

struct UnitStatusSnapshot {
    UnitFamily family = UnitFamily::G;
    std::string name;
    bool notAnswering = false;
    BYTE exchangeState = LEVELSTATE_NONE;  // unit-wide (G family)
    WORD exchangeLevel = 0;                // level number of the running exchange level, 0 none
    WORD exchangeWeekday = 0;              // its weekday, 0 Sunday
    int minuteOfDay = 0;                   // local time of the snapshot
    std::vector<DeviceStatus> devices;     // the unit's device or room count
};

// Empty when the unit's lock cannot be taken within the wait.
std::optional<UnitStatusSnapshot> TakeStatusSnapshot(CGControlUnit& unit, unsigned timeoutMs = kUnitLockTimeoutMs);
std::optional<UnitStatusSnapshot> TakeStatusSnapshot(CControlUnit& unit, unsigned timeoutMs = kUnitLockTimeoutMs);

// The range that the bar and the gauge of a device use: the G family's
// device range of its type, the fixed room range in the older family.
const DEVICERANGE& StatusRange(const DeviceStatus& device);
// The value shown for the actual temperature in bars and gauges: the range
// minimum when the unit reported an error.
int StatusGaugeValue(const DeviceStatus& device);

// The colour of a row's control box: magenta on error; a switch red when on,
// blue when off; a room or boiler blue when warmer than required, else red.
COLORREF ControlBoxColour(const DeviceStatus& device);
// The index of the row's level state picture in the family's table: the
// older family's overlay state; in the G family the telephone state (6 + s),
// replaced by a greater overlay state (3 + s), replaced by a greater
// exchange state (0 + s).
int StateLedIndex(UnitFamily family, const DeviceStatus& device, BYTE exchangeState);

// Whether device i belongs to a selection of 0 (every device) or -k (the
// devices of group k).
bool IsInStatusSelection(const DeviceStatus& device, int sel);
