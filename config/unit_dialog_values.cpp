/*
 * Copies the values of the unit dialogs out of a unit and back, for both unit families. A load
 * fills the record under the unit's lock, the dialog edits it, and a store writes it back under
 * the lock. After a store the unit's own methods fit assignments, program slots and blocks to the
 * new rooms or devices. If the lock is not obtained, a load returns false and leaves the record as
 * it was, and a store changes nothing.
 */
#include "config/unit_dialog_values.h"

#include <algorithm>

#include "config/set_names.h"
#include "units/unit_lock.h"

namespace {

constexpr long kMaxCircuitRooms = CControlUnit::kMaxCircuitRooms;
constexpr long kMinAddress = 1;
constexpr long kMaxAddress = 254;

}  // namespace

// Also corrects the record itself: entries of 9, 3 and -1 become 7, 3 and 0 and count as 10.
int UnitDialogValues::ClampedRoomCount() {
    int sum = 0;
    for (long& rooms : circuitRooms) {
        rooms = std::clamp(rooms, 0L, kMaxCircuitRooms);
        sum += static_cast<int>(rooms);
    }
    return sum;
}

bool LoadUnitValues(CControlUnit& unit, UnitDialogValues* values) {
    CUnitLock lock(unit.Mutex());
    if (!lock) return false;
    values->name = unit.m_strName;
    values->address = unit.m_wAddress;
    for (int c = 0; c < CControlUnit::kCircuits; ++c) values->circuitRooms[c] = unit.m_abCircuitRooms[c];
    for (int r = 0; r < CControlUnit::kMaxRooms; ++r) values->roomNames[r] = unit.m_astrRoomNames[r];
    return true;
}

void StoreUnitValues(const UnitDialogValues& values, CControlUnit& unit) {
    {
        CUnitLock lock(unit.Mutex());
        if (!lock) return;
        unit.m_strName = values.name;
        unit.m_wAddress = static_cast<WORD>(values.address);
        int sum = 0;
        for (int c = 0; c < CControlUnit::kCircuits; ++c) {
            // Clamped again here, because the record may arrive without ClampedRoomCount having
            // been called. The room count stored below is then the sum of what was really stored.
            const long rooms = std::clamp(values.circuitRooms[c], 0L, kMaxCircuitRooms);
            unit.m_abCircuitRooms[c] = static_cast<BYTE>(rooms);
            sum += static_cast<int>(rooms);
        }
        unit.m_wRoomCount = static_cast<WORD>(sum);
        for (int r = 0; r < CControlUnit::kMaxRooms; ++r) unit.m_astrRoomNames[r] = values.roomNames[r];
    }
    // These run after the block above has given up the lock, and only when the values were stored.
    unit.NormalizeAssignments();
    unit.ReleaseUnusedPrograms();
    unit.UpdateUnusedBlocks();
}

bool LoadGUnitValues(CGControlUnit& unit, GUnitDialogValues* values) {
    CUnitLock lock(unit.Mutex());
    if (!lock) return false;
    values->name = unit.m_strName;
    values->address = unit.m_wAddress;
    values->count = unit.m_wDeviceCount;
    values->changeMode = static_cast<int>(unit.m_dwChangeMode);
    for (int d = 0; d < CGControlUnit::kMaxDevices; ++d) {
        values->deviceNames[d] = unit.m_astrDeviceNames[d];
        values->deviceTypes[d] = unit.m_anDeviceTypes[d];
    }
    return true;
}

void StoreGUnitValues(const GUnitDialogValues& values, CGControlUnit& unit) {
    {
        CUnitLock lock(unit.Mutex());
        if (!lock) return;
        unit.m_strName = values.name;
        unit.m_dwChangeMode = static_cast<DWORD>(values.changeMode);
        unit.m_wAddress = static_cast<WORD>(values.address);
        // std::clamp needs three arguments of one type, hence the long made from the constant.
        unit.m_wDeviceCount = static_cast<WORD>(std::clamp(values.count, 0L, long{CGControlUnit::kMaxDevices}));
        for (int d = 0; d < CGControlUnit::kMaxDevices; ++d) {
            unit.m_astrDeviceNames[d] = values.deviceNames[d];
            unit.m_anDeviceTypes[d] = values.deviceTypes[d];
        }
    }
    unit.ValidateAssignments();
    unit.UpdateProgramSlots();
    unit.UpdateUnusedBlocks();
}

// The count is tested first, so with both values wrong the user hears of the count. Whether
// another unit has the address is not tested here, since that needs the whole set.
DialogRefusal CheckGUnitValues(const GUnitDialogValues& values) {
    if (values.count < 0 || values.count > CGControlUnit::kMaxDevices)
        return DialogRefusal::Message(IDC_GUNIT_COUNT, IDS_UNIT_TOO_MANY_DEVICES);
    if (values.address < kMinAddress || values.address > kMaxAddress)
        return DialogRefusal::Message(IDC_GUNIT_ADDRESS, IDS_UNIT_BAD_ADDRESS);
    return {};
}

std::string DeviceNameForType(const std::string& name, int deviceType) {
    // Everything from the first digit on is kept: if the type's word is "Fan", "Room 12b" becomes
    // "Fan 12b". Comparing with '0' and '9' keeps the test independent of the locale.
    const auto digit = std::find_if(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (digit == name.end()) return name;
    return DeviceTypeWord(deviceType) + " " + std::string(digit, name.end());
}
