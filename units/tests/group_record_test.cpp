/*
 * Checks a group record's defaults, then stores it at versions 0x205 and 0x112 and loads it back
 * under the same version, which Serialize needs to pick the layout.
 */
#include "units/group_record.h"

#include <gtest/gtest.h>

#include <vector>

#include "units/tests/record_io.h"

using record_io::Bytes;
using record_io::Load;
using record_io::Store;

TEST(Group, NewRecordAndSerialize) {
    CGroupRecord g;
    EXPECT_EQ(g.m_strName, "Skupina");
    EXPECT_EQ(g.m_nDeviceType, DEVTYPE_ANY);
    for (WORD w : g.m_awDayPrograms) EXPECT_EQ(w, 0xFFFF);

    g.m_strName = "Kanceláře";
    g.m_nDeviceType = DEVTYPE_BOILER;
    for (int i = 0; i < 7; ++i) g.m_awDayPrograms[i] = static_cast<WORD>(0x0101 * (i + 1));
    const auto bytes = Store(g, 0x205);
    // A length byte, nine Windows-1250 characters, seven little-endian WORDs, then the device
    // type; day 6 starts at 10 + 2 * 6 = 22.
    ASSERT_EQ(bytes.size(), 1 + 9 + 14 + 1u);
    EXPECT_EQ(bytes[10], 0x01);
    EXPECT_EQ(bytes[22], 0x07);
    EXPECT_EQ(bytes[24], DEVTYPE_BOILER);
    CGroupRecord back;
    Load(back, bytes, 0x205);
    EXPECT_EQ(back.m_strName, g.m_strName);
    EXPECT_EQ(back.m_nDeviceType, DEVTYPE_BOILER);
    for (int i = 0; i < 7; ++i) EXPECT_EQ(back.m_awDayPrograms[i], g.m_awDayPrograms[i]);

    // 0x112 has no device type byte, so loading falls back to DEVTYPE_ANY.
    const auto old = Store(g, 0x112);
    EXPECT_EQ(old.size(), 1 + 9 + 14u);
    CGroupRecord oldBack;
    Load(oldBack, old, 0x112);
    EXPECT_EQ(oldBack.m_nDeviceType, DEVTYPE_ANY);
    EXPECT_EQ(oldBack.m_awDayPrograms[6], 0x0707);
}
