/*
 * Writes small monthly files into a temporary program folder, opens them with CArchDoc and checks
 * what the document reports about records, units, names, display and view settings. Expected
 * contents come from the records written or, after a refresh, from a second document that loads
 * the same file from the start. The tests create a TempProgramFolder first, because the paths they
 * write to and open come from it. The last test sends a loaded document through ArchiveExportText
 * and compares the text produced.
 */
#include "archive/arch_doc.h"

#include <gtest/gtest.h>

#include <cstring>

#include "archive/arch_export.h"
#include "archive/arch_view_file.h"
#include "archive/tests/archive_test_files.h"
#include "foundation/byte_stream.h"

namespace {

// Takes the memory of a run as it lies, so a comparison covers the order of the records as well as
// their values. It can be set against Bytes() because a record in a run has the same layout as in
// the file.
std::string RunBytes(const CArchDoc& doc, int kind) {
    const auto run = doc.Run(kind);
    return std::string(reinterpret_cast<const char*>(run.data()), run.size_bytes());
}

// Everything a view reads of a loaded month.
void ExpectSameContents(const CArchDoc& a, const CArchDoc& b) {
    EXPECT_EQ(a.RecordCount(), b.RecordCount());
    for (int k = 0; k < kArchiveKindCount; ++k) EXPECT_EQ(RunBytes(a, k), RunBytes(b, k)) << "kind " << k;
    // Equal sizes, together with the lookup of each address of a in b, show that both hold the
    // same units. A failing ASSERT leaves this helper only; the calling test goes on.
    ASSERT_EQ(a.Items().size(), b.Items().size());
    for (const auto& [address, item] : a.Items()) {
        const CArchItem* other = b.FindItem(address);
        // The lines after this dereference the pointer, so a missing unit has to end the
        // comparison here.
        ASSERT_TRUE(other);
        EXPECT_EQ(item.channelCount, other->channelCount);
        EXPECT_EQ(item.pointNames, other->pointNames);
        for (int k = 0; k < kArchiveKindCount; ++k) {
            // The unit's entries are copied into vectors to be compared one by one, in order, for
            // each kind of the table.
            const auto x = a.UnitRecords(k, address), y = b.UnitRecords(k, address);
            EXPECT_EQ(std::vector<DWORD>(x.begin(), x.end()), std::vector<DWORD>(y.begin(), y.end()));
        }
    }
}

}  // namespace

// First the file name alone is taken apart, then one file with awkward contents is loaded and its
// runs and items are checked.
TEST(ArchDoc, FileNameRecordsAndItems) {
    TempProgramFolder folder;
    struct Case {
        const char* file;
        const char* name;
        int year, month;
    };
    // The two digits of the year cover both centuries: 04 gives 2004 and 99 gives 1999.
    for (const Case& c :
         {Case{"Kotelna.0403.kaf", "Kotelna", 2004, 3}, Case{"Kotelna.9912.kaf", "Kotelna", 1999, 12}}) {
        // A file of no bytes is a valid month without records, so Open must succeed on it.
        WriteFile(folder.Data(c.file), "");
        CArchDoc doc;
        EXPECT_TRUE(doc.Open(folder.Data(c.file)));
        EXPECT_EQ(doc.ConfigName(), c.name);
        EXPECT_EQ(doc.Year(), c.year);
        EXPECT_EQ(doc.Month(), c.month);
    }

    // Out of order, equal keys, no record of kind 1, a unit with 5 and then
    // 7 values, and a partial record at the end.
    const std::vector<ARCHIVEREC> records = {
        Rec(2, 1, 10, 0, 3, {5, 5, 5, 5, 5}),  Rec(0, 2, 0, 0, 3, {1, 2, 3, 4, 5}),
        Rec(0, 1, 0, 0, 3, {1, 2, 3, 4, 5, 6, 7}), Rec(0, 1, 0, 0, 4, {9}),
        Rec(0, 1, 0, 0, 3, {8}),               Rec(7, 1, 0, 0, 9, {1, 1}),
    };
    // The tail is one byte short of a record. It must be left out of the count, which stays at 6,
    // without making Open fail.
    WriteFile(folder.Data("Dum.0403.kaf"), Bytes(records) + std::string(ARCHIVEREC_SIZE - 1, '\x01'));
    CArchDoc doc;
    ASSERT_TRUE(doc.Open(folder.Data("Dum.0403.kaf")));
    EXPECT_EQ(doc.RecordCount(), 6u);
    // The order is by day and time and not by unit. Records 2, 3 and 4 share day 1, 0:00, and keep
    // their order in the file although unit 4 stands between two records of unit 3; record 1 is of
    // day 2 and comes last.
    EXPECT_EQ(RunBytes(doc, 0), Bytes({records[2], records[3], records[4], records[1]}));
    EXPECT_TRUE(doc.Run(1).empty());
    EXPECT_EQ(doc.Run(2).size(), 1u);
    ASSERT_TRUE(doc.FindItem(3));
    // The count is the largest found in the unit's records: 5, 5, 7 and 1 values give 7, whatever
    // order they come in.
    EXPECT_EQ(doc.FindItem(3)->channelCount, 7);
    EXPECT_EQ(doc.FindItem(4)->channelCount, 1);
    // Records of kinds beyond the table still name their unit.
    EXPECT_EQ(doc.FindItem(9)->channelCount, 2);
    // Records 2, 4 and 1 are those of kind 0 for unit 3; its record of kind 2 is not counted here.
    EXPECT_EQ(doc.UnitRecords(0, 3).size(), 3u);
}

// Names come from the table where it has them. A unit or a room without one gets a text with its
// number.
TEST(ArchDoc, NamesFromOpenConfigurations) {
    TempProgramFolder folder;
    WriteFile(folder.Data("Dum.0403.kaf"), Bytes({Rec(0, 1, 0, 0, 3, {1, 2, 3}), Rec(0, 1, 0, 0, 5, {1})}));
    TableUnitNames names;
    // The middle room is known but has an empty name, which must count as no name. Unit 5 is left
    // out of the table altogether.
    names.units[{"Dum", 3}] = {"Přízemí", {"Kuchyň", "", "Obývák"}};
    CArchDoc doc(&names);
    ASSERT_TRUE(doc.Open(folder.Data("Dum.0403.kaf")));
    const CArchItem& named = *doc.FindItem(3);
    EXPECT_EQ(named.unitName, "Přízemí");
    EXPECT_EQ(named.pointNames[0], "Kuchyň");
    // Rooms are numbered from 1 in the replacement text, so index 1 becomes 02.
    EXPECT_EQ(named.pointNames[1], "Místnost č.02");
    EXPECT_EQ(named.pointNames[2], "Obývák");
    EXPECT_EQ(doc.FindItem(5)->unitName, "ŘJ č.05");
    EXPECT_EQ(doc.FindItem(5)->pointNames[0], "Místnost č.01");
    names.units[{"Dum", 5}] = {"Sklep", {"Dílna"}};
    // A change of the table reaches the items through this call. The document asks the same table
    // again, so the table has to outlive the document.
    doc.FillItemNames();
    EXPECT_EQ(doc.FindItem(5)->pointNames[0], "Dílna");
}

// After each change of the file the refreshed document is compared with one that has just loaded
// the whole file. Both must agree in order, units and unit lists.
TEST(ArchDoc, RefreshAfterAppendGivesWhatAWholeLoadGives) {
    TempProgramFolder folder;
    const std::string path = folder.Data("Dum.0403.kaf");
    std::vector<ARCHIVEREC> first;
    for (int m = 0; m < 50; ++m)
        for (BYTE kind : {0, 1, 3}) first.push_back(Rec(kind, 1, BYTE(m / 60), BYTE(m % 60), 3, {200 + m, m}));
    WriteFile(path, Bytes(first));
    CArchDoc doc;
    ASSERT_TRUE(doc.Open(path));
    // Shows channel 1 of unit 3 in colour 4. The setting has to survive the refreshes and is
    // checked near the end as mask 2, which is bit 1.
    doc.SetSeriesVisible(3, 1, true, 4);
    // The result is dropped. A unit list kept from this call and not brought up to date by a
    // refresh would make the comparisons below fail.
    doc.UnitRecords(0, 3);

    struct Step {
        const char* what;
        std::vector<ARCHIVEREC> tail;
    };
    // The steps build on each other, since each tail is appended to what the file holds. The
    // second one brings a time of 0:10 that is already loaded, so the new records must be placed
    // behind the old ones of the same key; it also brings unit 6 and the first record of kind 2.
    const Step steps[] = {
        {"in order", {Rec(0, 1, 1, 0, 3, {1, 2}), Rec(1, 1, 1, 0, 3, {1, 2}), Rec(0, 1, 1, 0, 3, {7, 7})}},
        {"before the end, equal keys and a new unit",
         {Rec(0, 1, 0, 10, 3, {5, 5}), Rec(0, 1, 0, 10, 6, {5, 5, 5}), Rec(2, 1, 0, 0, 3, {1})}},
        {"nothing whole", {}},
    };
    for (const Step& s : steps) {
        WriteFile(path, Bytes(s.tail), true);
        ASSERT_TRUE(doc.Refresh()) << s.what;
        CArchDoc whole;
        ASSERT_TRUE(whole.Open(path));
        ExpectSameContents(doc, whole);
    }
    WriteFile(path, "\x01\x02\x03", true);
    ASSERT_TRUE(doc.Refresh());
    // The size includes the bytes of the unfinished record: 156 records of 62 bytes and 3 bytes
    // more make 9675.
    EXPECT_EQ(doc.FileSize(), ReadFile(path).size());

    // A shorter file, and one put in place of the old one, load whole: the
    // unit that is gone loses its item, the other keeps its colours.
    WriteFile(path, Bytes({first[0], first[1]}));
    ASSERT_TRUE(doc.Refresh());
    CArchDoc shorter;
    ASSERT_TRUE(shorter.Open(path));
    ExpectSameContents(doc, shorter);
    EXPECT_FALSE(doc.FindItem(6));
    EXPECT_EQ(doc.FindItem(3)->visibleMask, 2u);
    EXPECT_EQ(doc.FindItem(3)->colors[1], 4);

    // The new file is longer than the two records now loaded, as after an append, but its first
    // record differs. Taking over just the bytes past the old end would leave the old value in
    // place of 999.
    std::vector<ARCHIVEREC> replaced = first;
    replaced[0].values[0] = 999;
    WriteFile(path + ".new", Bytes(replaced));
    // The rename puts another file under the same path in one step, so the document meets a
    // replaced file and not one rewritten in place.
    std::filesystem::rename(path + ".new", path);
    ASSERT_TRUE(doc.Refresh());
    CArchDoc fresh;
    ASSERT_TRUE(fresh.Open(path));
    ExpectSameContents(doc, fresh);
}

// The document is compared with scanned lists of files, so a change on disk counts only after the
// next Scan.
TEST(ArchDoc, ReloadAndMonthsFollowTheDataFileList) {
    TempProgramFolder folder;
    WriteFile(folder.Data("Dum.0412.kaf"), Bytes({Rec(0, 1, 0, 0, 3, {1})}));
    CDataFileLists lists;
    lists.Scan(folder.Data(""));
    CArchDoc doc;
    ASSERT_TRUE(doc.Open(folder.Data("Dum.0412.kaf")));
    EXPECT_FALSE(doc.NeedsReload(lists));
    // The month after December 2004 has no file yet, and a month without a file gives an empty
    // path.
    EXPECT_EQ(doc.MonthPath(1, lists), "");
    WriteFile(folder.Data("Dum.0412.kaf"), Bytes({Rec(0, 1, 0, 5, 3, {1})}), true);
    WriteFile(folder.Data("Dum.0501.kaf"), "");
    lists.Scan(folder.Data(""));
    // The first call reports the grown file and the second no longer does, although nothing was
    // loaded in between. A caller has to act on the first TRUE, as it is not repeated for the same
    // change.
    EXPECT_TRUE(doc.NeedsReload(lists));
    EXPECT_FALSE(doc.NeedsReload(lists));
    // One month on from 2004/12 crosses into the next year and finds 0501.
    EXPECT_EQ(doc.MonthPath(1, lists), folder.Data("Dum.0501.kaf"));
    EXPECT_EQ(doc.MonthPath(-1, lists), "");
    // The path of an event file is put together from the name, year and month; no such file was
    // written here.
    EXPECT_EQ(doc.EventFilePath(2004, 3), folder.Data("Dum.0403.kef"));
}

// A window of a whole month is fitted to the month that is opened, while shorter windows stay as
// they are.
TEST(ArchDoc, MonthWindowFollowsTheLengthOfTheMonth) {
    TempProgramFolder folder;
    for (const char* f : {"Dum.0403.kaf", "Dum.0402.kaf", "Dum.0302.kaf", "Dum.0404.kaf"})
        WriteFile(folder.Data(f), "");
    ArchDisplay display;
    display.timeWindow = 31 * 1440;
    CArchDoc doc(nullptr, display);
    struct Case {
        const char* file;
        int days;
    };
    // The same document opens one month after another. A window already cut to 28 days must still
    // be known as a month and grow again to 30 days, 43200 minutes. February has 29 days in 2004
    // and 28 in 2003.
    for (const Case& c : {Case{"Dum.0403.kaf", 31}, Case{"Dum.0402.kaf", 29}, Case{"Dum.0302.kaf", 28},
                          Case{"Dum.0404.kaf", 30}}) {
        doc.Open(folder.Data(c.file));
        EXPECT_EQ(doc.Display().timeWindow, c.days * 1440) << c.file;
    }
    // A week, 10080 minutes, is not tied to the length of a month and must come back unchanged.
    display.timeWindow = 10080;
    doc.SetDisplay(display);
    EXPECT_EQ(doc.Display().timeWindow, 10080);
}

TEST(ArchDoc, ViewSettingsFileOfAFreshWindow) {
    TempProgramFolder folder;
    WriteFile(folder.Data("Dum.0403.kaf"), Bytes({Rec(0, 1, 1, 0, 7, {215})}));
    {
        CArchDoc doc;
        ASSERT_TRUE(doc.Open(folder.Data("Dum.0403.kaf")));
        // The series list shows the first row when nothing is shown.
        ASSERT_TRUE(doc.NoSeriesShown());
        doc.SetSeriesVisible(7, 0, true, 0);
        ASSERT_TRUE(doc.SaveViewSettings());
    }
    // The file is named after the configuration without a month, so the settings hold for its
    // other months too.
    const std::string caf = ReadFile(folder.Data("Dum.caf"));
    // The 114 bytes are 106 of content with 4 before and 4 behind. The content is 10 bytes up to
    // the mask, 56 of colours and 40 of limits.
    ASSERT_EQ(caf.size(), 114u);
    // The length 10 is given because the literal contains zero bytes; without it the string would
    // end at the first of them.
    std::string expected = std::string("\x02\x01\x01\x00\x07\x00\x01\x00\x00\x00", 10) + std::string(56, '\0');
    // The five lower limits come first, then the five upper ones, each as four bytes with the
    // lowest first: -100 becomes 9C FF FF FF.
    for (LONG v : {-100, 50, 0, -100, 0, 500, 500, 10000, 500, 1})
        for (int i = 0; i < 4; ++i) expected += static_cast<char>((static_cast<DWORD>(v) >> (8 * i)) & 0xFF);
    EXPECT_EQ(caf.substr(4, 106), expected);

    CArchDoc again;
    ASSERT_TRUE(again.Open(folder.Data("Dum.0403.kaf")));
    EXPECT_EQ(again.FindItem(7)->visibleMask, 1u);
}

TEST(ArchDoc, ViewSettingsAreCheckedWhenRead) {
    TempProgramFolder folder;
    WriteFile(folder.Data("Dum.0403.kaf"), Bytes({Rec(0, 1, 1, 0, 7, {215, 216})}));
    struct Case {
        const char* what;
        WORD version;
        bool applied;
        std::array<LONG, 5> yMin, yMax;
        std::array<LONG, 5> wantMin, wantMax;
    };
    // The second case takes one path per kind: 400..300 is swapped, 50..50 and 7..7 go back to the
    // defaults 50..500 and 0..10000, -100000..100000 is cut to -32768..32767, and 0..1 is kept.
    const Case cases[] = {
        {"limits ordered and kept", 0x0102, true, {-50, 60, 1, -20, 0}, {300, 400, 500, 200, 1},
         {-50, 60, 1, -20, 0}, {300, 400, 500, 200, 1}},
        {"reversed limits swapped, equal ones reset", 0x0102, true, {400, 50, 7, -100000, 0}, {300, 50, 7, 100000, 1},
         {300, 50, 0, -32768, 0}, {400, 500, 10000, 32767, 1}},
        {"no limits in 0x0101", 0x0101, true, {}, {}, kDefaultYMin, kDefaultYMax},
        {"other versions ignored", 0x0103, false, {1, 1, 1, 1, 1}, {2, 2, 2, 2, 2}, kDefaultYMin, kDefaultYMax},
    };
    for (const Case& c : cases) {
        ArchViewFile file;
        ArchViewEntry e;
        e.address = 7;
        e.visibleMask = 3;
        e.colors[0] = 5;
        e.colors[1] = 40;  // beyond the 12 colours
        file.entries = {e};
        file.yMin = c.yMin;
        file.yMax = c.yMax;
        ASSERT_TRUE(WriteArchViewFile(folder.Data("Dum.caf"), file));
        // The 4 bytes at either end are taken off, the content is changed, and SaveToFile stores
        // it anew. A plain edit of the bytes would count as damage, and the version would not be
        // what is tested.
        std::string bytes = ReadFile(folder.Data("Dum.caf"));
        // Stored again with the version and length of the case.
        std::string content = bytes.substr(4, bytes.size() - 8);
        content[0] = static_cast<char>(c.version & 0xFF);
        content[1] = static_cast<char>(c.version >> 8);
        // Version 0x0101 ends before the limits, which are ten values of 4 bytes.
        if (c.version == 0x0101) content.resize(content.size() - 40);
        CByteStream out(TRUE, FALSE, 1024);
        out.Write(content.data(), 1, static_cast<UINT>(content.size()));
        ASSERT_TRUE(out.SaveToFile(folder.Data("Dum.caf").c_str(), FALSE));

        CArchDoc doc;
        ASSERT_TRUE(doc.Open(folder.Data("Dum.0403.kaf")));
        const CArchItem& item = *doc.FindItem(7);
        EXPECT_EQ(item.visibleMask, c.applied ? 3u : 0u) << c.what;
        EXPECT_EQ(item.colors[0], c.applied ? 5 : 0) << c.what;
        // Colour 40 is brought down to 11, the last of the 12, and the rest of the entry still
        // applies.
        EXPECT_EQ(item.colors[1], c.applied ? 11 : 0) << c.what;
        for (int k = 0; k < 5; ++k) {
            EXPECT_EQ(doc.YMin(k), c.wantMin[k]) << c.what << " kind " << k;
            EXPECT_EQ(doc.YMax(k), c.wantMax[k]) << c.what << " kind " << k;
        }
    }
    // A damaged file leaves the defaults.
    std::string bytes = ReadFile(folder.Data("Dum.caf"));
    bytes[6] ^= 1;
    WriteFile(folder.Data("Dum.caf"), bytes);
    CArchDoc doc;
    ASSERT_TRUE(doc.Open(folder.Data("Dum.0403.kaf")));
    EXPECT_EQ(doc.FindItem(7)->visibleMask, 0u);
}

TEST(ArchExport, AveragedRowsInWindowsCp1250) {
    TempProgramFolder folder;
    WriteFile(folder.Data("X.0403.kaf"), Bytes({Rec(0, 1, 1, 0, 1, {215})}));
    CArchDoc doc;
    ASSERT_TRUE(doc.Open(folder.Data("X.0403.kaf")));
    ArchExportRequest request;
    request.allPoints = true;
    // The stored 215 is tenths of a degree and is written with a decimal comma. The literal is
    // split after \xC8 because the following letter a would be read as another hex digit.
    EXPECT_EQ(ArchiveExportText(doc, request), "Datum\t\xC8" "as\tM\xEDstnost \xE8.01\r\n1.3.2004\t01:00\t21,5\r\n");

    // Eight hours by the hour: at most nine rows; a column without a value
    // in a period is an empty cell; consumption keeps the period's last value.
    std::vector<ARCHIVEREC> records;
    for (int m = 0; m < 12 * 60; m += 10) {
        records.push_back(Rec(0, 2, BYTE(m / 60), BYTE(m % 60), 1, {200 + m % 60, m < 120 ? 0x7FFF : 100}));
        records.push_back(Rec(2, 2, BYTE(m / 60), BYTE(m % 60), 1, {m}));
    }
    WriteFile(folder.Data("X.0403.kaf"), Bytes(records));
    ASSERT_TRUE(doc.Refresh());
    // Starts at minute 1440 of the month, which is 0:00 on the 2nd, and covers 480 minutes in
    // steps of 60.
    request = {ARCHKIND_ACTUAL, 1440, 480, 60, true};
    const std::string text = ArchiveExportText(doc, request);
    std::vector<std::string> lines;
    for (std::size_t at = 0, end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2)
        lines.push_back(text.substr(at, end - at));
    // One heading and nine rows, as both 00:00 and 08:00 are included. The readings of an hour run
    // from 200 to 250 in tens, so their mean is 225, written 22,5.
    ASSERT_EQ(lines.size(), 10u);
    EXPECT_EQ(lines[1], "2.3.2004\t00:00\t22,5\t");
    EXPECT_EQ(lines[3], "2.3.2004\t02:00\t22,5\t10,0");
    EXPECT_EQ(lines[9], "2.3.2004\t08:00\t22,5\t10,0");
    request.kind = ARCHKIND_CONSUMPTION;
    request.step = 30;
    request.window = 60;
    // The readings equal their minute, so the half hours end at 20, 50 and 80. The second column
    // stays, though empty, because the unit has two channels through its temperature records.
    EXPECT_EQ(ArchiveExportText(doc, request),
              "Datum\t\xC8" "as\tM\xEDstnost \xE8.01\tM\xEDstnost \xE8.02\r\n"
              "2.3.2004\t00:00\t20\t\r\n2.3.2004\t00:30\t50\t\r\n2.3.2004\t01:00\t80\t\r\n");
}
