// What the unit dialogs show and edit, as plain values: loaded from a unit
// under its lock, checked, and stored back, so that the dialogs only move
// them between their controls and these records.
#pragma once

#include <array>
#include <string>

#include "foundation/dialog_refusal.h"
#include "platform/win_types.h"
#include "units/control_unit.h"
#include "units/g_control_unit.h"

// The older family's unit: name, address, rooms per circuit, room names.
struct UnitDialogValues {
    std::string name;
    long address = 1;
    std::array<long, CControlUnit::kCircuits> circuitRooms{};
    std::array<std::string, CControlUnit::kMaxRooms> roomNames;

    // Each circuit holds at most 7 rooms; the room count is their sum.
    int ClampedRoomCount();
};

bool LoadUnitValues(CControlUnit& unit, UnitDialogValues* values);
// Stores the values and brings the unit's assignments and blocks in line.
void StoreUnitValues(const UnitDialogValues& values, CControlUnit& unit);

// The G family's unit: name, address, devices with names and types, and the
// rule for changes reported by the unit.
struct GUnitDialogValues {
    std::string name;
    long address = 1;
    long count = CGControlUnit::kMaxDevices;
    int changeMode = 0;
    std::array<std::string, CGControlUnit::kMaxDevices> deviceNames;
    std::array<BYTE, CGControlUnit::kMaxDevices> deviceTypes{};
};

bool LoadGUnitValues(CGControlUnit& unit, GUnitDialogValues* values);
void StoreGUnitValues(const GUnitDialogValues& values, CGControlUnit& unit);

// Why a G unit's values cannot be stored: string ids of the messages.
enum : UINT {
    IDS_UNIT_TOO_MANY_DEVICES = 58250,
    IDS_UNIT_BAD_ADDRESS = 58251,
    IDS_UNIT_ADDRESS_TAKEN = 58252,
};
// The controls of the G unit dialog that a refusal points at.
enum : int { IDC_GUNIT_ADDRESS = 1003, IDC_GUNIT_COUNT = 1004 };
// Accepted (empty) when the values fit the unit's tables and the bus
// addressing, else why not.
DialogRefusal CheckGUnitValues(const GUnitDialogValues& values);

// The name a new device takes with its type: the type's word, a blank and
// the name from its first digit on; a name without a digit stays.
std::string DeviceNameForType(const std::string& name, int deviceType);
