// The text exports of the report lists: headings, the rows in the order
// given, the fields that would break a line's columns.
#include <gtest/gtest.h>

#include "platform/cp1250.h"
#include "views/list_export.h"

namespace {

// The expected texts are UTF-8 literals, so the exported bytes are converted back before
// comparing.
std::string Utf8(const std::string& cp1250) { return platform::Cp1250ToUtf8(cp1250); }

// The first hour differs from the other bytes, all 18, so a row that starts at the wrong byte or
// runs backwards shows up.
ListReportProgram Program(std::string name, DWORD type, BYTE first) {
    ListReportProgram p;
    p.name = std::move(name);
    p.type = type;
    p.data.fill(18);
    p.data[0] = first;
    return p;
}

// The counterpart of Program() in the expected text: 24 values, each led by its tab, with no tab
// or line end after the last.
std::string Values(const std::string& first, const std::string& rest) {
    std::string line = "\t" + first;
    for (int h = 1; h < 24; ++h) line += "\t" + rest;
    return line;
}

// The leading tab skips the name column. This line carries its own line end, while kDays has none,
// because the callers put different headings before it and end the line themselves.
const std::string kHours = "\t0\t1\t2\t3\t4\t5\t6\t7\t8\t9\t10\t11\t12\t13\t14\t15\t16\t17\t18\t19\t20\t21\t22\t23\r\n";
const std::string kDays = "\tpondělí\túterý\tstředa\tčtvrtek\tpátek\tsobota\tneděle";

// One list with its full expected text; what also becomes the name of the test.
struct ExportCase {
    const char* what;
    ListReport report;
    std::string expected;  // UTF-8
};

class ListExport : public ::testing::TestWithParam<ExportCase> {};

TEST_P(ListExport, WritesTheLinesOfTheList) {
    const std::string bytes = ListExportText(GetParam().report);
    EXPECT_EQ(Utf8(bytes), GetParam().expected);
    // Windows-1250 on the way out: "ě" is one byte.
    EXPECT_EQ(bytes.size(), platform::Cp1250Length(GetParam().expected));
}

ListReport Groups() {
    ListReport r;
    r.kind = ListReportKind::Groups;
    r.rows.push_back({{"Dílna"}, {"A", "B", "C", "D", "E", "F", "G"}});
    // A group without any assigned programs still gets its seven tabs, so its line has as many
    // columns as the others.
    r.rows.push_back({{"Sklad"}, {}});
    return r;
}

ListReport GRooms() {
    ListReport r;
    r.kind = ListReportKind::GRooms;
    // The empty group cell must stay as an empty column; dropping it would move the weekdays one
    // column to the left.
    r.rows.push_back({{"Kotel", "BO", "01-02", ""}, {"P", "P", "P", "P", "P", "S", "S"}});
    return r;
}

ListReport Rooms() {
    ListReport r;
    r.kind = ListReportKind::Rooms;
    r.rows.push_back({{"Kancelář", "01-01", "Dílna"}, {"a", "b", "c", "d", "e", "f", "g"}});
    return r;
}

ListReport GPrograms() {
    ListReport r;
    r.kind = ListReportKind::GPrograms;
    // The hourly program stands between two of other types, so the filter is tried at both ends;
    // neither 160 nor 'Z' may reach the text.
    r.programs = {Program("Úsekový", PROGTYPE_PERIODS, 160), Program("Hodinový", PROGTYPE_HOURS, 21),
                  Program("Spínač", PROGTYPE_SWITCH, 'Z')};
    return r;
}

ListReport Programs() {
    ListReport r;
    r.kind = ListReportKind::Programs;
    // B stands before A so that any sorting by name would be noticed.
    r.programs = {Program("B", PROGTYPE_HOURS, 7), Program("A", PROGTYPE_HOURS, 30)};
    return r;
}

ListReport BrokenNames() {
    ListReport r;
    r.kind = ListReportKind::Groups;
    // Tab, carriage return and line feed each become one space, giving "a b c d" and "x y"; left
    // in place they would split the cell or the line.
    r.rows.push_back({{"a\tb\rc\nd"}, {"x\ty", "", "", "", "", "", ""}});
    return r;
}

INSTANTIATE_TEST_SUITE_P(
    Lists, ListExport,
    ::testing::Values(
        ExportCase{"groups", Groups(),
                   "Skupina\t\t\tPřiřazené programy\r\n" + kDays + "\r\nDílna\tA\tB\tC\tD\tE\tF\tG\r\n" +
                       "Sklad\t\t\t\t\t\t\t\r\n"},
        ExportCase{"G devices", GRooms(),
                   "\t\t\t\t\tPřiřazené programy\r\nZařízení\tTyp\tPozice\tSkupina" + kDays +
                       "\r\nKotel\tBO\t01-02\t\tP\tP\tP\tP\tP\tS\tS\r\n"},
        ExportCase{"older rooms", Rooms(),
                   "\t\t\t\t\tPřiřazené programy\r\nMístnost\tPozice\tSkupina" + kDays +
                       "\r\nKancelář\t01-01\tDílna\ta\tb\tc\td\te\tf\tg\r\n"},
        // Only hourly programs, with their shown values.
        ExportCase{"G programs", GPrograms(),
                   "Program\t\t\t\t\t\t\t\tHodiny/Teplota\r\n" + kHours + "Hodinový" + Values("21", "18") + "\r\n"},
        // Every program in the order given, raw values.
        ExportCase{"older programs", Programs(),
                   "Program\t\t\t\t\t\t\t\tHodiny/Teplota\r\n" + kHours + "B" + Values("7", "18") + "\r\nA" +
                       Values("30", "18") + "\r\n"},
        ExportCase{"tabs and line ends in names", BrokenNames(),
                   "Skupina\t\t\tPřiřazené programy\r\n" + kDays + "\r\na b c d\tx y\t\t\t\t\t\t\r\n"}),
    [](const auto& info) {
        std::string name;
        // Test names may not hold spaces, so "G devices" becomes "G_devices". The cast is needed
        // because isalnum is undefined for negative char values.
        for (const char* c = info.param.what; *c; ++c) name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
        return name;
    });

TEST(ListExportTitle, NamesTheFileAfterTheList) {
    // The title depends on the kind of list, not the family: both room kinds share one title,
    // although their column headings differ.
    EXPECT_EQ(ListExportTitle(ListReportKind::Groups), "Seznam skupin");
    EXPECT_EQ(ListExportTitle(ListReportKind::GRooms), "Seznam místností");
    EXPECT_EQ(ListExportTitle(ListReportKind::Rooms), "Seznam místností");
    EXPECT_EQ(ListExportTitle(ListReportKind::GPrograms), "Seznam programů");
}

}  // namespace
