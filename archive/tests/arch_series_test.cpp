#include "archive/arch_series.h"

#include <gtest/gtest.h>

#include "archive/tests/archive_test_files.h"

namespace {

// One pixel a minute from the start of the month.
GraphMapping Minutes(int width = 100000) { return {0, 0, width, 1.0}; }

CArchDoc Load(TempProgramFolder& folder, const std::vector<ARCHIVEREC>& records) {
    WriteFile(folder.Data("Dum.0403.kaf"), Bytes(records));
    CArchDoc doc;
    EXPECT_TRUE(doc.Open(folder.Data("Dum.0403.kaf")));
    return doc;
}

// The pieces of the line that start without a line from the one before.
int Breaks(const std::vector<SeriesVertex>& v) {
    int n = 0;
    for (const SeriesVertex& x : v) n += !x.connected;
    return n;
}

}  // namespace

TEST(ArchSeries, GapsBreakLinesByKind) {
    TempProgramFolder folder;
    // Records at 0, 10 and, after a hole of 100 minutes, 110 and 120.
    std::vector<ARCHIVEREC> records;
    for (BYTE kind : {0, 1, 2})
        for (int t : {0, 10, 110, 120}) records.push_back(Rec(kind, 1, BYTE(t / 60), BYTE(t % 60), 3, {200 + t}));
    const CArchDoc doc = Load(folder, records);
    struct Case {
        int kind;
        int breaks;
    };
    // Actual temperatures break after 90 minutes, required ones and
    // consumption only after 120.
    for (const Case& c : {Case{0, 2}, Case{1, 1}, Case{2, 1}}) {
        const auto v = SeriesVertices(doc, c.kind, 0, 3, 0, Minutes());
        EXPECT_EQ(Breaks(v), c.breaks) << "kind " << c.kind;
    }
    // Required temperatures are steps: level, then up at the next record.
    const auto steps = SeriesVertices(doc, 1, 0, 3, 0, Minutes());
    ASSERT_GE(steps.size(), 3u);
    EXPECT_EQ(steps[1].x, 10);
    EXPECT_EQ(steps[1].value, 200);
    EXPECT_EQ(steps[2].x, 10);
    EXPECT_EQ(steps[2].value, 210);
}

TEST(ArchSeries, InvalidValueInterruptsOnlyItsOwnSeries) {
    TempProgramFolder folder;
    const CArchDoc doc = Load(folder, {Rec(0, 1, 0, 0, 3, {200, 300}), Rec(0, 1, 0, 5, 3, {0x7FFF, 305}),
                                       Rec(0, 1, 0, 10, 3, {210, 310}), Rec(0, 1, 0, 15, 3, {215, 315})});
    EXPECT_EQ(Breaks(SeriesVertices(doc, 0, 0, 3, 0, Minutes())), 2);
    EXPECT_EQ(Breaks(SeriesVertices(doc, 0, 0, 3, 1, Minutes())), 1);
}

TEST(ArchSeries, RelativeConsumptionAndAverages) {
    TempProgramFolder folder;
    const CArchDoc doc = Load(folder, {Rec(2, 1, 0, 5, 3, {9998}), Rec(2, 1, 0, 10, 3, {9999}),
                                       Rec(2, 1, 0, 15, 3, {3}), Rec(2, 1, 0, 17, 3, {4}),
                                       Rec(2, 1, 0, 20, 3, {6}), Rec(3, 1, 1, 0, 3, {215}),
                                       Rec(3, 1, 2, 0, 3, {220}), Rec(3, 1, 4, 0, 3, {225})});
    // 1 in a period: 100 %; the counter wrapped: 0 %; 2 in a period: 100 %;
    // the record in the period of the one before is left out.
    std::vector<int> levels;
    for (const SeriesVertex& v : SeriesVertices(doc, 2, 1, 3, 0, Minutes()))
        if (levels.empty() || levels.back() != v.value) levels.push_back(v.value);
    EXPECT_EQ(levels, (std::vector<int>{100, 0, 100}));
    // Hourly segments, joined while the next hour follows, broken after more
    // than 70 minutes.
    const auto avg = SeriesVertices(doc, 3, 0, 3, 0, Minutes());
    ASSERT_EQ(avg.size(), 6u);
    EXPECT_EQ(avg[0].x, 60);
    EXPECT_EQ(avg[1].x, 120);
    EXPECT_EQ(avg[2].value, 220);
    EXPECT_TRUE(avg[2].connected);
    EXPECT_EQ(avg[3].x, 180);
    EXPECT_FALSE(avg[4].connected);
    EXPECT_EQ(avg[5].x, 300);
}

TEST(ArchSeries, LinesAreClippedToThePlot) {
    TempProgramFolder folder;
    const CArchDoc doc = Load(folder, {Rec(0, 1, 0, 0, 3, {100}), Rec(0, 1, 0, 40, 3, {500}),
                                       Rec(0, 1, 1, 20, 3, {100}), Rec(0, 1, 2, 40, 3, {900})});
    const GraphMapping m{20, 10, 60, 1.0};  // minutes 20 to 70 at x 10 to 60
    const auto v = SeriesVertices(doc, 0, 0, 3, 0, m);
    ASSERT_FALSE(v.empty());
    for (const SeriesVertex& x : v) {
        EXPECT_GE(x.x, 10);
        EXPECT_LE(x.x, 60);
    }
    EXPECT_EQ(v.front().x, 10);
    EXPECT_EQ(v.front().value, 300);  // halfway between 100 and 500
    EXPECT_EQ(v.back().x, 60);
    EXPECT_EQ(v.back().value, 200);  // a quarter of the way from 500 to 100
}

TEST(ArchSeries, ColumnsKeepTheExtremesOfEachPixel) {
    TempProgramFolder folder;
    std::vector<ARCHIVEREC> records;
    for (int t = 0; t < 1440; ++t) records.push_back(Rec(0, 1, BYTE(t / 60), BYTE(t % 60), 3, {(t * 37) % 500}));
    const CArchDoc doc = Load(folder, records);
    const GraphMapping m{0, 0, 180, 0.125};  // eight records a column
    const auto vertices = SeriesVertices(doc, 0, 0, 3, 0, m);
    const auto columns = ReduceToColumns(vertices);
    ASSERT_EQ(columns.size(), 180u);
    for (std::size_t c = 0; c < columns.size(); ++c) {
        int lo = 1 << 30, hi = -(1 << 30);
        for (int t = int(c) * 8; t < int(c) * 8 + 8; ++t) {
            lo = std::min(lo, (t * 37) % 500);
            hi = std::max(hi, (t * 37) % 500);
        }
        EXPECT_EQ(columns[c].x, int(c));
        EXPECT_EQ(columns[c].low, lo);
        EXPECT_EQ(columns[c].high, hi);
        EXPECT_EQ(columns[c].connected, c > 0);
    }

    CSeriesColumnCache cache;
    const auto* first = &cache.Columns(doc, 0, 0, 3, 0, m);
    EXPECT_EQ(first->size(), columns.size());
    EXPECT_EQ(first, &cache.Columns(doc, 0, 0, 3, 0, m));
    const GraphMapping wider{0, 0, 360, 0.25};
    EXPECT_EQ(cache.Columns(doc, 0, 0, 3, 0, wider).size(), 360u);
}

TEST(ArchSeries, AutomaticRangeOfShownSeries) {
    TempProgramFolder folder;
    CArchDoc doc = Load(folder, {Rec(0, 1, 0, 0, 3, {195, 0x7FFF, 900}), Rec(0, 1, 0, 5, 3, {220, 50}),
                                 Rec(0, 1, 0, 5, 4, {-50})});
    int lo = -300, hi = 1000;
    AutoValueRange(doc, 0, 0, &lo, &hi);
    EXPECT_EQ(lo, -300);
    EXPECT_EQ(hi, 1000);
    doc.SetSeriesVisible(3, 0, true, 0);
    doc.SetSeriesVisible(3, 1, true, 1);
    AutoValueRange(doc, 0, 0, &lo, &hi);
    EXPECT_EQ(lo, 50);
    EXPECT_EQ(hi, 220);
}
