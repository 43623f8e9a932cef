// CGroupRecord: a named group of rooms or devices with the program assigned
// to it for each weekday. Membership lives in the units' group-id arrays.
#pragma once

#include <string>

#include "platform/win_types.h"
#include "units/unit_common.h"

class CArchive;

inline constexpr WORD kNoProgram = 0xFFFF;

class CGroupRecord {
public:
    CGroupRecord();
    CGroupRecord(const CGroupRecord&) = default;
    CGroupRecord& operator=(const CGroupRecord&) = default;

    // The group record of set files and network sections; the device type
    // is stored from version 0x200 (older records keep DEVTYPE_ANY).
    void Serialize(CArchive& ar, WORD version);

    std::string m_strName;
    WORD m_awDayPrograms[7];  // Monday first; kNoProgram none
    BYTE m_nDeviceType = DEVTYPE_ANY;
};
