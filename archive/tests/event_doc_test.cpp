/*
 * Checks the event document from the file on disk to the text shown, exported and printed. Each
 * test writes encoded records to a month file in a temporary folder and opens it in a CUdalDoc,
 * which sorts them and drops duplicates. Rows then applies the filters and a sort state and
 * returns record indices, which CellText and ExportText turn into text. The year and month come
 * from the file name, since a record holds only its day and time.
 */
#include "archive/event_doc.h"

#include <gtest/gtest.h>

#include "archive/tests/archive_test_files.h"

namespace {

// Writes the month's file and opens it.
bool OpenEvents(const TempProgramFolder& folder, CUdalDoc& doc, const std::vector<EVENTREC>& events,
                const char* file = "Dum.0403.kef") {
    WriteFile(folder.Data(file), Bytes(events));
    return doc.Open(folder.Data(file));
}

std::vector<std::string> Column(const CUdalDoc& doc, const std::vector<DWORD>& rows, int column) {
    std::vector<std::string> out;
    for (DWORD r : rows) out.push_back(doc.CellText(r, column));
    return out;
}

}  // namespace

TEST(EventDoc, LoadDropsIdenticalRecordsAndExports) {
    TempProgramFolder folder;
    // The duplicate is not next to its twin in the file, and shares its
    // second with an event of another source.
    const EVENTREC start = Event(3, 8, 30, 59, 0, EVENT_CONFIG_START);
    WriteFile(folder.Data("Dum.0403.kef"),
              Bytes({Event(3, 9, 0, 0, 5, 20, 1), start, Event(3, 8, 30, 59, 5, EVENT_CONSUMPTION_RESET, 5), start}) +
                  "\x01\x02");
    TableUnitNames names;
    names.units[{"Dum", 5}] = {"Kotelna", {}};
    CUdalDoc doc(&names);
    ASSERT_TRUE(doc.Open(folder.Data("Dum.0403.kef")));
    EXPECT_EQ(doc.Events().size(), 3u);
    // Four records of 10 bytes and two stray bytes make 42. The size covers the whole file,
    // although the incomplete tail yields no event and the duplicate is dropped.
    EXPECT_EQ(doc.FileSize(), 42u);
    const std::string text = doc.ExportText(doc.Rows(kEventSortByTime));
    const std::string header = "\x44\x61\x74\x75\x6D\x09\xC8\x61\x73\x09\x5A\x64\x72\x6F\x6A\x09\x55\x64\xE1\x6C\x6F"
                               "\x73\x74\x0D\x0A";
    // The literals are split after some escapes because a hex escape takes in every hex digit that
    // follows: "\xF8eby" would read "eb" as part of the number.
    EXPECT_EQ(text, header + "03.03.2004\t08:30:59\tProgram\tSpu\x9At\xECn\xED konfigurace.\r\n"
                             "03.03.2004\t08:30:59\tKotelna\tNulov\xE1n\xED spot\xF8" "eby tepla v \xF8\xED" "dic\xED "
                             "jednotce  \xE8.5.\r\n"
                             "03.03.2004\t09:00:00\tKotelna\tNezn\xE1m\xE1 ud\xE1lost \xE8.20\r\n");
}

TEST(EventDoc, IdenticalRecordsOfOneSecondMeetWhateverTheFileOrder) {
    TempProgramFolder folder;
    const EVENTREC a = Event(3, 8, 0, 0, 0, 0), b = Event(3, 8, 0, 0, 4, 3, 1), c = Event(3, 8, 0, 1, 4, 3, 1);
    // Here a and b share a second, while c is b one second later and must survive. Sorting by time
    // alone could leave a, b, a, with the twins apart, so the order must also settle ties within a
    // second.
    const std::vector<EVENTREC> files[] = {{a, b, a, c}, {b, a, c, a, b}, {c, a, b, a}};
    for (const auto& events : files) {
        CUdalDoc doc;
        ASSERT_TRUE(OpenEvents(folder, doc, events));
        EXPECT_EQ(Bytes(std::vector<EVENTREC>(doc.Events().begin(), doc.Events().end())), Bytes({a, b, c}));
    }
}

TEST(EventDoc, SourcesInOrderOfFirstAppearance) {
    TempProgramFolder folder;
    CUdalDoc doc;
    ASSERT_TRUE(OpenEvents(folder, doc, {Event(2, 0, 0, 0, 7, 3), Event(1, 0, 0, 0, 4, 3), Event(1, 0, 0, 1, 0, 0),
                                         Event(1, 0, 0, 2, 9, 3)}));
    std::vector<std::string> order;
    for (const EVENTSOURCE& s : doc.Sources()) order.push_back(s.name);
    // Order follows event time, not file position: address 7 is first in the file but a day later,
    // so it comes last. Without a names object a unit is shown by its two-digit address, and
    // address 0 as Program.
    EXPECT_EQ(order, (std::vector<std::string>{"ŘJ č.04", "Program", "ŘJ č.09", "ŘJ č.07"}));
    // A later month's new source goes to the front, the old ones stay.
    ASSERT_TRUE(OpenEvents(folder, doc, {Event(1, 0, 0, 0, 12, 3)}, "Dum.0404.kef"));
    EXPECT_EQ(doc.Sources().size(), 5u);
    EXPECT_EQ(doc.Sources().front().address, 12);
}

TEST(EventDoc, FiltersAndTheirStatusText) {
    TempProgramFolder folder;
    CUdalDoc doc;
    ASSERT_TRUE(OpenEvents(folder, doc,
                           {Event(3, 7, 59, 59, 0, 0), Event(3, 8, 0, 0, 5, 3), Event(3, 8, 30, 59, 0, 1),
                            Event(3, 8, 31, 0, 5, 3), Event(4, 1, 0, 0, 5, 3)}));
    EXPECT_EQ(doc.FilterStatusText(), " ");
    doc.filter.timeOn = true;
    doc.filter.startDay = 3;
    doc.filter.startHour = 8;
    doc.filter.endDay = 3;
    doc.filter.endHour = 8;
    doc.filter.endMinute = 30;
    // The end minute counts in full: 08:30:59 is inside the range and 08:31:00 is not.
    EXPECT_EQ(Column(doc, doc.Rows(kEventSortByTime), kEventTime),
              (std::vector<std::string>{"08:00:00", "08:30:59"}));
    EXPECT_EQ(doc.FilterStatusText(), "Filtr: od 8:00 3.3. do 8:30 3.3.");
    doc.FindSource(0)->visible = false;
    doc.filter.sourceOn = true;
    EXPECT_EQ(Column(doc, doc.Rows(kEventSortByTime), kEventTime), (std::vector<std::string>{"08:00:00"}));
    EXPECT_EQ(doc.FilterStatusText(), "Filtr: od 8:00 3.3. do 8:30 3.3. - dle zdroje");
    doc.filter.timeOn = false;
    EXPECT_EQ(doc.FilterStatusText(), "Filtr: dle zdroje");
    // With the time filter off, the three events of address 5 return, including the one on day 4;
    // address 0 stays hidden.
    EXPECT_EQ(doc.Rows(kEventSortByTime).size(), 3u);

    // Another month switches both filters off.
    WriteFile(folder.Data("Dum.0404.kef"), Bytes({Event(1, 0, 0, 0, 0, 0)}));
    CDataFileLists lists;
    // The scan must follow the writing of the April file, because MonthPath picks the neighbouring
    // month from these lists.
    lists.Scan(folder.Data(""));
    const std::string next = doc.MonthPath(1, lists);
    EXPECT_EQ(next, folder.Data("Dum.0404.kef"));
    ASSERT_TRUE(doc.OpenOtherMonth(next));
    EXPECT_EQ(doc.FilterStatusText(), " ");
    // Only the switches are reset; the range entered earlier is kept for the next time the filter
    // is turned on.
    EXPECT_EQ(doc.filter.endMinute, 30);
    EXPECT_EQ(doc.MonthPath(1, lists), "");
}

TEST(EventDoc, SortByColumns) {
    TempProgramFolder folder;
    CUdalDoc doc;
    ASSERT_TRUE(OpenEvents(folder, doc,
                           {Event(1, 0, 0, 0, 5, 3), Event(2, 0, 0, 0, 2, 7), Event(3, 0, 0, 0, 5, 1),
                            Event(4, 0, 0, 0, 2, 3)}));
    int state = kEventSortByTime;
    state = NextEventSortState(state, kEventSource);
    // Address 2 (rows 1 and 3) comes before address 5 (rows 0 and 2), and equal sources stay in
    // time order.
    EXPECT_EQ(doc.Rows(state), (std::vector<DWORD>{1, 3, 0, 2}));
    state = NextEventSortState(state, kEventSource);
    EXPECT_EQ(state, -3);
    // The sign of the state holds the direction. Descending reverses the whole list, ties
    // included.
    EXPECT_EQ(doc.Rows(state), (std::vector<DWORD>{2, 0, 3, 1}));
    // A different column starts ascending again. The result only happens to equal the previous
    // one: the event codes of rows 2, 0, 3, 1 are 1, 3, 3, 7.
    EXPECT_EQ(doc.Rows(NextEventSortState(state, kEventText)), (std::vector<DWORD>{2, 0, 3, 1}));
    EXPECT_EQ(doc.Rows(NextEventSortState(kEventSortByTime, kEventTime)), (std::vector<DWORD>{3, 2, 1, 0}));
    EXPECT_EQ(doc.Rows(NextEventSortState(state, kEventDate)), (std::vector<DWORD>{0, 1, 2, 3}));
}

TEST(EventDoc, PrintPages) {
    struct Case {
        int rows, usable, line;
        int perPage, pages;
    };
    // Pages round up, so 79 rows at 39 a page need 3, while 80 at 40 fit exactly on 2. An empty
    // list still prints one page. At least one row goes on a page, even when the line is taller
    // than the usable height (7 against 10) or its height is 0, which must not be divided by.
    const Case cases[] = {
        {100, 400, 10, 40, 3}, {80, 400, 10, 40, 2}, {0, 400, 10, 40, 1},
        {79, 399, 10, 39, 3},  {5, 7, 10, 1, 5},     {3, 100, 0, 1, 3},
    };
    for (const Case& c : cases) {
        const EventPrintPages p = PaginateEventRows(c.rows, c.usable, c.line);
        EXPECT_EQ(p.rowsPerPage, c.perPage) << c.rows << " rows, " << c.usable << "/" << c.line;
        EXPECT_EQ(p.pages, c.pages) << c.rows << " rows, " << c.usable << "/" << c.line;
    }
    EXPECT_EQ(EventPageFooter(2, "Dum.0403.kef"), "Strana č.2 (Dum.0403.kef)");
}
