/*
 * Fills a group record with its starting values and moves it through an archive; both directions
 * must take the fields in one order.
 */
#include "units/group_record.h"

#include "foundation/archive.h"
#include "res/string_table.h"

namespace {
constexpr unsigned kIdsGroupName = 58036;
}

CGroupRecord::CGroupRecord() : m_strName(res::LoadString(kIdsGroupName)) {
    for (WORD& w : m_awDayPrograms) w = kNoProgram;
}

void CGroupRecord::Serialize(CArchive& ar, WORD version) {
    if (ar.IsStoring()) {
        ar << m_strName;
        for (WORD w : m_awDayPrograms) ar << w;
        if (version >= 0x200) ar << m_nDeviceType;
    } else {
        // The locals keep the members unchanged until the last read has returned.
        std::string name;
        WORD days[7];
        BYTE type = DEVTYPE_ANY;
        ar >> name;
        for (WORD& w : days) ar >> w;
        if (version >= 0x200) ar >> type;
        m_strName = std::move(name);
        for (int i = 0; i < 7; ++i) m_awDayPrograms[i] = days[i];
        m_nDeviceType = type;
    }
}
