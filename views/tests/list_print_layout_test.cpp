// The printed tables of the report lists: columns, the rows of each page,
// and what a page draws.
#include <gtest/gtest.h>

#include <algorithm>

#include "views/list_print_layout.h"

namespace {

// The first line holds the input, the second the expected result. Rows count from 0 and pages from
// 1, and lastPageEnd is one past the last row.
struct PageRuleCase {
    int rows, usableHeight, rowHeight;
    int rowsPerPage, pages, lastPageFirst, lastPageEnd;
};

class PageRule : public ::testing::TestWithParam<PageRuleCase> {};

// Checking the last page is enough to catch lost rows and blank pages: its first row must lie
// below its end, and its end must be the row count. For 79 rows at 39 a page, page 3 starts at 2 x
// 39 = 78 and ends at 79, not at 117.
TEST_P(PageRule, EveryRowPrintsOnceAndNoPageIsBlank) {
    const PageRuleCase& c = GetParam();
    const ListPageRule rule = MakeListPageRule(c.rows, c.usableHeight, c.rowHeight);
    EXPECT_EQ(rule.rowsPerPage, c.rowsPerPage);
    EXPECT_EQ(rule.pageCount, c.pages);
    EXPECT_EQ(rule.FirstRow(rule.pageCount), c.lastPageFirst);
    EXPECT_EQ(rule.EndRow(rule.pageCount, c.rows), c.lastPageEnd);
}

// Rows per page round down but not below 1, and pages round up but not below 1: 399 / 10 gives 39,
// and 79 / 39 gives 3.
INSTANTIATE_TEST_SUITE_P(Rows, PageRule,
                         ::testing::Values(
                             // 39.9 row pitches: 39 rows a page, the 79th row on a third page.
                             PageRuleCase{79, 399, 10, 39, 3, 78, 79},
                             // Exactly 39 pitches: two full pages, no blank third one.
                             PageRuleCase{78, 390, 10, 39, 2, 39, 78},
                             // No room at all: one row a page.
                             PageRuleCase{5, 0, 10, 1, 5, 4, 5}, PageRuleCase{3, -40, 10, 1, 3, 2, 3},
                             // No row: the header alone on one page.
                             PageRuleCase{0, 390, 10, 39, 1, 0, 0}));

ListReportProgram Program(const std::string& name, DWORD type) {
    ListReportProgram p;
    p.name = name;
    p.type = type;
    // A segment takes three bytes: value, end hour, end minute. The hours simply count up from 1,
    // so the segments differ and the first ones end before 24:00.
    for (int s = 0; s < kProgramSegments; ++s) p.data[3 * s + 1] = static_cast<BYTE>(s + 1);
    return p;
}

// Builds a page with exactly usableRows rows of the given pitch. The second argument is 4 less
// than the pitch because two pen widths of 2 are added to it, and the page is five pitches higher
// because the usable height leaves those out.
ListPrintMetrics Metrics(int pitch, int usableRows, const ListPrintColumns& columns) {
    ListPrintMetrics m = MakeListPrintMetrics(8, pitch - 4, 0, 2, 2000, (usableRows + 5) * pitch, columns);
    return m;
}

// Picks the given names out of a page in the order they are drawn. Headings, times and the footer
// drop out, and a name drawn twice is returned twice.
std::vector<std::string> NamesOnPage(const ListPagePlan& plan, const std::vector<std::string>& names) {
    std::vector<std::string> found;
    for (const PrintText& t : plan.texts)
        if (std::find(names.begin(), names.end(), t.text) != names.end()) found.push_back(t.text);
    return found;
}

TEST(ListPrintPage, EachPageOfAGProgramListFindsItsProgramsByCountingFromTheStart) {
    // Thirty programs of type 1 between hourly ones; twenty rows a page
    // hold ten two-row programs.
    ListReport report;
    report.kind = ListReportKind::GPrograms;
    std::vector<std::string> names;
    for (int i = 1; i <= 30; ++i) {
        // An hourly program precedes each listed one, so the place in the report differs from the
        // place in the table: P11, the first of page 2, has index 21 in the report. Skipping by
        // report index would start the page at the wrong program.
        report.programs.push_back(Program("H" + std::to_string(i), PROGTYPE_HOURS));
        names.push_back("P" + std::to_string(i));
        report.programs.push_back(Program(names.back(), PROGTYPE_PERIODS));
    }
    ListPrintMeasures measures{8, 16, 56, 56};
    ListPrintMetrics m = Metrics(20, 20, ListTableColumns(report.kind, true, PROGTYPE_PERIODS, measures));
    // The type selects which programs of the report are listed. It must agree with the type the
    // columns were made for, and it has to be set before pages are counted: 30 programs of two
    // rows fill 60 rows, or three pages of 20.
    m.programType = PROGTYPE_PERIODS;
    EXPECT_EQ(ListPagesOf(report, m).pageCount, 3);

    // Page 2 alone, before page 1 was ever printed, and page 3 after it.
    const ListPagePlan second = PlanListPage(report, m, 2, "Sada");
    EXPECT_EQ(NamesOnPage(second, names),
              std::vector<std::string>(names.begin() + 10, names.begin() + 20));
    // The plan is thrown away; the call goes back a page to show that page 3 does not depend on
    // which page was planned before it.
    PlanListPage(report, m, 1, "Sada");
    const ListPagePlan third = PlanListPage(report, m, 3, "Sada");
    EXPECT_EQ(NamesOnPage(third, names), std::vector<std::string>(names.begin() + 20, names.end()));
}

TEST(ListPrintPage, SegmentProgramsShowEndTimesAndValuesUpToTheEndOfTheDay) {
    ListReport report;
    report.kind = ListReportKind::GPrograms;
    ListReportProgram periods = Program("Úseky", PROGTYPE_PERIODS);
    // Triples of value, hour and minute. Values are tenths above 5 degrees: 160 gives 21,0, 0
    // gives 5,0 and 50 gives 10,0. The third triple ends at 24:00, so the fourth (99 until 23:00)
    // and the hours Program() left behind must stay off the page.
    const BYTE data[] = {160, 6, 30, 0, 12, 0, 50, 24, 0, 99, 23, 0};
    std::copy(std::begin(data), std::end(data), periods.data.begin());
    report.programs.push_back(periods);
    ListReportProgram switching = Program("Spínání", PROGTYPE_SWITCH);
    // The same layout with a letter as the value: 'Z' is shown as "Zap" until 8:00, 'V' as "Vyp"
    // until 24:00.
    const BYTE on[] = {'Z', 8, 0, 'V', 24, 0};
    std::copy(std::begin(on), std::end(on), switching.data.begin());
    report.programs.push_back(switching);

    ListPrintMeasures measures{8, 16, 56, 56};
    // Both passes plan the same report, so each also proves that the program of the other type is
    // left out.
    for (int type : {PROGTYPE_PERIODS, PROGTYPE_SWITCH}) {
        ListPrintMetrics m = Metrics(20, 40, ListTableColumns(report.kind, true, type, measures));
        m.programType = type;
        std::vector<std::string> texts;
        const ListPagePlan plan = PlanListPage(report, m, 1, "Sada");
        // The header band ends at the second of its double lines, four pitches and two pen widths
        // down. The condition below keeps the texts of the rows and leaves out the headings and
        // the footer.
        const int rowsTop = 4 * m.rowPitch + 2 * m.penWidth;
        for (const PrintText& t : plan.texts)
            if (t.top >= rowsTop && t.right > t.left) texts.push_back(t.text);
        if (type == PROGTYPE_PERIODS)
            // Upper and lower row of each column; after 24:00 nothing.
            EXPECT_EQ(texts, (std::vector<std::string>{"Úseky", "6:30", "21,0", "12:00", "5,0", "24:00", "10,0"}));
        else
            EXPECT_EQ(texts, (std::vector<std::string>{"Spínání", "8:00", "Zap", "24:00", "Vyp"}));
    }
}

TEST(ListPrintPage, TheHeaderBandEndsInADoubleLineAndTheFooterNamesPageAndDocument) {
    ListReport report;
    report.kind = ListReportKind::Groups;
    report.rows.push_back({{"Dílna"}, {"A", "B", "C", "D", "E", "F", "G"}});
    const ListPrintMeasures measures{4, 8, 28, 28};
    const ListPrintMetrics m = Metrics(20, 40, ListTableColumns(report.kind, true, 0, measures));
    const int p = m.rowPitch, w = m.penWidth, x0 = m.leftMargin;
    // 29 + 7 x 23 characters of 4 pixels: narrower than the page, centred.
    EXPECT_EQ(m.columns.Width(), 760);
    EXPECT_EQ(x0, (2000 - 760) / 2);

    // One row fits on page 1, so page 2 lies past the data; the header and footer are planned all
    // the same, with the page number asked for.
    const ListPagePlan plan = PlanListPage(report, m, 2, "Sada");
    // The first and last texts are taken below, which is undefined for an empty list.
    ASSERT_FALSE(plan.texts.empty());
    const PrintText& footer = plan.texts.back();
    EXPECT_EQ(footer.text, "Strana č.2 (Sada)");
    EXPECT_TRUE(footer.centred);
    EXPECT_EQ(footer.x, 1000);
    EXPECT_EQ(footer.y, m.pageHeight - p);

    const PrintText& first = plan.texts.front();
    EXPECT_EQ(first.text, "Skupina");
    EXPECT_EQ(first.x, x0 + m.textInset);
    // The name heading spans both rows of the band, so it starts half a pitch lower: 40 + 10 + 2 =
    // 52 at a pitch of 20 and a pen of 2.
    EXPECT_EQ(first.y, 2 * p + p / 2 + w);
    // Looks for a line with exactly these ends and this thickness anywhere in the plan, so the
    // drawing order is free but the direction of a line counts.
    const auto has = [&](PrintLine l) {
        return std::any_of(plan.lines.begin(), plan.lines.end(), [&](const PrintLine& k) {
            return k.x1 == l.x1 && k.y1 == l.y1 && k.x2 == l.x2 && k.y2 == l.y2 && k.thick == l.thick;
        });
    };
    // With x0 at 620 the table ends at 1380, and the weekday block starts at 620 + 116 = 736.
    const int right = x0 + 760, block = x0 + 29 * 4;
    EXPECT_TRUE(has({x0, 4 * p, right, 4 * p, true}));
    EXPECT_TRUE(has({x0, 4 * p + 2 * w, right, 4 * p + 2 * w, true}));
    EXPECT_TRUE(has({block, 2 * p, block, 4 * p + 2 * w, true}));
    // The block is set off by a double line whose second stroke lies on the side of the name
    // column; both reach down to the lower line of the header.
    EXPECT_TRUE(has({block - 2 * w, 2 * p, block - 2 * w, 4 * p + 2 * w, true}));
    // This line divides the weekday block alone, since the name column is one cell over both
    // heading rows.
    EXPECT_TRUE(has({block, 3 * p, right, 3 * p, true}));
    // Thin lines part the weekdays in the lower heading row; the first is at 736 + 92 = 828.
    EXPECT_TRUE(has({block + 23 * 4, 3 * p, block + 23 * 4, 4 * p, false}));
    // The weekday headings in capitals.
    EXPECT_TRUE(std::any_of(plan.texts.begin(), plan.texts.end(), [](const PrintText& t) { return t.text == "Úterý"; }));
}

// Hiding the position removes its width of 70 and leaves the other columns as they are. The older
// rooms have no type column, so the 50 is absent there as well.
TEST(ListPrintColumns, RoomTablesLeaveOutAHiddenPositionColumn) {
    const ListPrintMeasures m{10, 20, 70, 60};
    EXPECT_EQ(ListTableColumns(ListReportKind::GRooms, true, 0, m).fixed, (std::vector<int>{270, 50, 70, 230}));
    EXPECT_EQ(ListTableColumns(ListReportKind::GRooms, false, 0, m).fixed, (std::vector<int>{270, 50, 230}));
    EXPECT_EQ(ListTableColumns(ListReportKind::Rooms, false, 0, m).fixed, (std::vector<int>{270, 230}));
    // Hourly tables have one column for each of the 24 hours, switch programs eight wider ones.
    EXPECT_EQ(ListTableColumns(ListReportKind::Programs, true, 0, m).block, std::vector<int>(24, 30));
    EXPECT_EQ(ListTableColumns(ListReportKind::GPrograms, true, PROGTYPE_SWITCH, m).block, std::vector<int>(8, 80));
}

TEST(ListPrintColumns, AWideTableShrinksItsFontAndThePenFollowsTheResolution) {
    // The height shrinks in the ratio of page to table width, 40 x 1000 / 2000 = 20, and a
    // negative height gives the same positive result.
    EXPECT_EQ(ShrunkFontHeight(1000, 40, 2000), 20);
    EXPECT_EQ(ShrunkFontHeight(1000, -40, 2000), 20);
    // 600 / 96 is cut to 6, while equal resolutions would give 1 and are raised to the smallest
    // pen of 2.
    EXPECT_EQ(ListPrintPenWidth(600, 96), 6);
    EXPECT_EQ(ListPrintPenWidth(96, 96), 2);
    // The columns take 600 on a page of 500. Centring would give a margin of -50, so it is held at
    // 0. The pitch is 10 + 2 + 2 x 3 = 18.
    const ListPrintMetrics wide = MakeListPrintMetrics(8, 10, 2, 3, 500, 1000, {{400}, {200}});
    EXPECT_EQ(wide.leftMargin, 0);
    EXPECT_EQ(wide.rowPitch, 18);
    EXPECT_EQ(wide.usableHeight, 1000 - 5 * 18);
}

// The names are UTF-8, where "ú" and "č" take two bytes, so changing the first byte alone would
// not do. An empty name comes back empty.
TEST(ListPrintWeekday, TheFirstLetterBecomesACapital) {
    EXPECT_EQ(CapitalisedWeekday("pondělí"), "Pondělí");
    EXPECT_EQ(CapitalisedWeekday("úterý"), "Úterý");
    EXPECT_EQ(CapitalisedWeekday("čtvrtek"), "Čtvrtek");
    EXPECT_EQ(CapitalisedWeekday(""), "");
}

}  // namespace
