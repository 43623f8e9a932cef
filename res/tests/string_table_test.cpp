/*
 * Checks the string table for unique ids, exact Czech texts and the reporting of missing ones,
 * which the second test observes through a temporarily installed handler.
 */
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
    EXPECT_EQ(res::LoadString(58033), "Nepodařilo se otevřít soubor s konfigurací programu.");
}

namespace {
std::vector<unsigned> g_missing;
void Record(unsigned id) { g_missing.push_back(id); }
}  // namespace

TEST(StringTable, AnIdWithoutTextIsReportedAndAnOptionalOneIsNot) {
    const res::MissingTextHandler before = res::SetMissingTextHandler(Record);
    EXPECT_TRUE(res::LoadString(1).empty());
    EXPECT_TRUE(res::LoadOptionalString(2).empty());
    EXPECT_EQ(res::LoadOptionalString(58023), "Chyba");
    // Restored before the checks below, so later lookups no longer reach Record.
    res::SetMissingTextHandler(before);
    // Id 2 had no text either, but the optional lookup does not report it.
    EXPECT_EQ(g_missing, std::vector<unsigned>{1});
    EXPECT_EQ(res::LoadString(58130), "Textové soubory (*.txt)\n*.txt\nVše (*.*)\n*.*\n\n\n");
}
