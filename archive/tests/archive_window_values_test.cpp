/*
 * Checks the texts and numbers that the archive windows show: file sizes, the rows of the open
 * dialog, graph ranges and period choices. Most tests run a table of inputs against plain
 * functions; the one for the rows first writes files and scans them into a CDataFileLists.
 */
#include "archive/archive_window_values.h"

#include <gtest/gtest.h>

#include "archive/tests/archive_test_files.h"

TEST(ArchiveWindowValues, SizeTextsHaveNoExponent) {
    struct Case {
        DWORD size;
        const char* text;
    };
    // The units go up in steps of 1000 and values are rounded, so 99400000 gives 99MB and 99600000
    // gives 100MB. The last size does not fit a signed 32-bit number.
    const Case cases[] = {{999, "999B"},          {1000, "1000B"},         {5000, "5kB"},
                          {12345, "12kB"},        {1234567, "1,2MB"},      {99400000, "99MB"},
                          {99600000, "100MB"},    {123456789, "123MB"},    {4000000000u, "4000MB"}};
    for (const Case& c : cases) EXPECT_EQ(DataFileSizeText(c.size), c.text) << c.size;
}

TEST(ArchiveWindowValues, OpenDataRowsNewestFirst) {
    TempProgramFolder folder;
    // 125 bytes hold two records of 62 bytes and one byte over, and the row must show 2.
    WriteFile(folder.Data("Dum.0403.kaf"), std::string(125, '\0'));
    WriteFile(folder.Data("Dum.0312.kaf"), std::string(12345, '\0'));
    // Written with a small d, this file must still be listed for Dum.
    WriteFile(folder.Data("dum.0405.kaf"), "");
    WriteFile(folder.Data("Jiny.0406.kaf"), "");
    WriteFile(folder.Data("Dum.0403.kef"), std::string(25, '\0'));
    CDataFileLists lists;
    lists.Scan(folder.Data(""));
    int selected = 0;
    const auto rows = OpenDataRows(lists, 0, "Dum", 2004, 3, &selected);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].period, "2004 - 05");
    EXPECT_EQ(rows[1].period, "2004 - 03");
    EXPECT_EQ(rows[1].records, "2");
    EXPECT_EQ(rows[1].size, "125B");
    // The row carries its year in the upper 16 bits and its month in the lower ones.
    EXPECT_EQ(rows[1].data(), 2004u * 65536 + 3);
    EXPECT_EQ(rows[2].period, "2003 - 12");
    EXPECT_EQ(rows[2].size, "12kB");
    EXPECT_EQ(selected, 1);
    const auto events = OpenDataRows(lists, 1, "Dum", 2004, 4, &selected);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].records, "2");
    // There are no events for April 2004, so no row is selected.
    EXPECT_EQ(selected, -1);
    EXPECT_TRUE(OpenDataRows(lists, 1, "Nikdo", 2004, 4, &selected).empty());
}

TEST(ArchiveWindowValues, GraphRangeDialog) {
    struct Case {
        int kind, mode, enteredMin, enteredMax;
        int yMin, yMax;
    };
    // Temperatures are entered in degrees and kept in tenths. Reversed limits are swapped, equal
    // ones are moved apart by a tenth each way (20..20 gives 199..201), and values out of range
    // are cut, as -50 to -300. Consumption is not scaled; its upper limit is 10000, or 100 in mode
    // 1.
    const Case cases[] = {
        {0, 0, 15, 25, 150, 250}, {1, 0, 25, 15, 150, 250}, {3, 0, 20, 20, 199, 201},
        {0, 0, -50, 20, -300, 200}, {2, 0, 0, 20000, 0, 10000}, {2, 1, 0, 500, 0, 100},
    };
    for (const Case& c : cases) {
        int lo = 0, hi = 0;
        ApplyGraphRange(c.enteredMin, c.enteredMax, GraphRangeLimitsOf(c.kind, c.mode), &lo, &hi);
        EXPECT_EQ(lo, c.yMin) << c.enteredMin << ".." << c.enteredMax;
        EXPECT_EQ(hi, c.yMax) << c.enteredMin << ".." << c.enteredMax;
    }
}

TEST(ArchiveWindowValues, PaneTextsAndPeriods) {
    ArchDisplay display;
    display.paneKind = {ARCHKIND_AVERAGE, ARCHKIND_REGULATION};
    EXPECT_EQ(ArchCountsPaneText(display), "Průměrná teplota - Stav regulace");
    EXPECT_EQ(ArchGraphPaneText(2), "Graf 2.");
    struct Case {
        int window, choice;
        const char* text;
    };
    // Choice and window must convert both ways. The 29 is the length of the month and matters for
    // the last choice, where it gives 41760 minutes.
    for (const Case& c : {Case{60, 0, "Hodina"}, Case{480, 1, "8. hodin"}, Case{1440, 2, "Den"},
                          Case{10080, 3, "Týden"}, Case{29 * 1440, 4, "Měsíc"}}) {
        EXPECT_EQ(ArchWindowPaneText(c.window), c.text);
        EXPECT_EQ(PeriodChoiceOfWindow(c.window), c.choice);
        EXPECT_EQ(WindowOfPeriodChoice(c.choice, 29), c.window);
    }
    // Hour 24 and minute 60 are still accepted as values; 25 and 61 are not.
    EXPECT_TRUE(FilterValuesValid(0, 0, 0, 31, 24, 60));
    EXPECT_FALSE(FilterValuesValid(1, 0, 0, 0, 24, 0));
    EXPECT_FALSE(FilterValuesValid(1, 25, 0, 31, 24, 0));
    EXPECT_FALSE(FilterValuesValid(1, 0, 61, 31, 24, 0));
}
