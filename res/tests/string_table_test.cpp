#include "res/string_table.h"

#include <gtest/gtest.h>
#include <vector>

namespace res {
std::vector<unsigned> DuplicateStringIds();
}

TEST(StringTable, EveryIdOnceAndTextsExact) {
    EXPECT_EQ(res::DuplicateStringIds(), std::vector<unsigned>{});
    EXPECT_EQ(res::LoadString(58023), "Chyba");
    EXPECT_EQ(res::LoadString(58022), "Varování");
    EXPECT_TRUE(res::LoadString(1).empty());
    EXPECT_EQ(res::LoadString(58130), "Textové soubory (*.txt)\n*.txt\nVše (*.*)\n*.*\n\n\n");
}
