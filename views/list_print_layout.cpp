/*
 * Turns a report list into the texts and lines of one printed page, without drawing anything.
 * ListTableColumns and MakeListPrintMetrics fix the geometry, ListPagesOf divides the rows into
 * pages, and PlanListPage runs a PagePlanner that writes header, rows and footer into the plan.
 * The column widths, the fixed columns and the block titles are worked out separately from list
 * kind, position flag and program type, so all three must be given the same values and change
 * together.
 */
#include "views/list_print_layout.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <numeric>

#include "platform/cp1250.h"
#include "res/string_table.h"

namespace {

// Column widths in average characters. ListTableColumns multiplies them by the measured character
// width, so at 10 pixels a name column is 290 wide.
constexpr int kNameChars = 29;
constexpr int kRoomNameChars = 27;
constexpr int kTypeChars = 5;
constexpr int kDayChars = 23;

std::string Text(unsigned id) { return std::string(res::LoadString(id)); }

// These kinds print from report.programs, the others from report.rows.
bool IsProgramList(ListReportKind kind) {
    return kind == ListReportKind::GPrograms || kind == ListReportKind::Programs;
}
// A program then takes two row pitches, times above and values below. Paging and drawing both ask
// this function; if they disagreed, the rows counted for a page would not match the height drawn.
bool TwoRowPrograms(const ListReport& report, const ListPrintMetrics& m) {
    return report.kind == ListReportKind::GPrograms && m.programType != PROGTYPE_HOURS;
}

// A fixed column of the printed table: its title, alignment and the cell
// of the report row it shows.
struct FixedColumn {
    // The cell is an index into the report row, not the printed column number: when the position
    // is hidden the group keeps its cell and moves one column to the left.
    unsigned titleId;
    bool centred;
    int cell;
};

// The number and order of entries must match the fixed widths from ListTableColumns, since the
// planner uses this list's size to find where the block columns start among the edges.
std::vector<FixedColumn> FixedColumnsOf(ListReportKind kind, bool showPosition) {
    switch (kind) {
        case ListReportKind::Groups: return {{IDS_LIST_GROUP, false, 0}};
        case ListReportKind::GRooms:
            if (showPosition)
                return {{IDS_LIST_DEVICE, false, 0}, {IDS_LIST_TYPE, true, 1}, {IDS_LIST_POSITION, true, 2},
                        {IDS_LIST_GROUP, false, 3}};
            return {{IDS_LIST_DEVICE, false, 0}, {IDS_LIST_TYPE, true, 1}, {IDS_LIST_GROUP, false, 3}};
        case ListReportKind::Rooms:
            if (showPosition) return {{IDS_LIST_ROOM, false, 0}, {IDS_LIST_POSITION, true, 1}, {IDS_LIST_GROUP, false, 2}};
            return {{IDS_LIST_ROOM, false, 0}, {IDS_LIST_GROUP, false, 2}};
        default: return {{IDS_LIST_PROGRAM, false, 0}};
    }
}

// The Programs list ignores the program type, because its block has 24 hour columns whatever the
// type is.
unsigned BlockHeadingOf(const ListReport& report, int programType) {
    if (!IsProgramList(report.kind)) return IDS_LIST_ASSIGNED;
    if (report.kind == ListReportKind::Programs || programType == PROGTYPE_HOURS) return IDS_LIST_HOURS_VALUES;
    return programType == PROGTYPE_SWITCH ? IDS_LIST_TIME_STATES : IDS_LIST_TIME_VALUES;
}

// Gives 7, 24 or kProgramSegments titles, the same counts that ListTableColumns uses for the
// block.
std::vector<std::string> BlockTitlesOf(const ListReport& report, int programType) {
    std::vector<std::string> titles;
    if (!IsProgramList(report.kind)) {
        // The weekday strings must have consecutive ids starting with Monday.
        for (unsigned d = 0; d < 7; ++d) titles.push_back(CapitalisedWeekday(Text(IDS_LIST_MONDAY + d)));
    } else if (report.kind == ListReportKind::Programs || programType == PROGTYPE_HOURS) {
        for (int h = 0; h < 24; ++h) titles.push_back(std::to_string(h));
    } else {
        for (int s = 1; s <= kProgramSegments; ++s) titles.push_back(res::FormatString(IDS_LIST_SEGMENT, s));
    }
    return titles;
}

// Upper and lower row of a segment program's column, empty after the
// segment that ends the day.
void SegmentTexts(const ListReportProgram& p, std::vector<std::string>* upper, std::vector<std::string>* lower) {
    // Both rows get their full size first, so that the segments left out after the end of the day
    // stay empty and AddText skips them.
    upper->assign(kProgramSegments, {});
    lower->assign(kProgramSegments, {});
    for (int s = 0; s < kProgramSegments; ++s) {
        // A segment is three bytes, value, hour and minute: segment 2 is read from bytes 6, 7 and
        // 8.
        const BYTE value = p.data[3 * s], hour = p.data[3 * s + 1], minute = p.data[3 * s + 2];
        char time[16];
        std::snprintf(time, sizeof time, "%d:%02d", hour, minute);
        (*upper)[s] = time;
        // A switch value counts as on only when it equals the maximum of the scale; anything else
        // prints as off.
        if (p.type == PROGTYPE_SWITCH)
            (*lower)[s] = Text(value == g_aValueScale[PROGTYPE_SWITCH].maximum ? IDS_LIST_SWITCH_ON : IDS_LIST_SWITCH_OFF);
        else
            (*lower)[s] = FormatProgramValue(static_cast<int>(p.type), value);
        // The test comes after the texts are stored, so the segment that reaches hour 24 is itself
        // still printed.
        if (hour >= 24) break;
    }
}

// Plans one page into the given plan. It keeps references to the report, the metrics and the plan,
// so all three must outlive it.
class PagePlanner {
public:
    // Column c lies between m_x[c] and m_x[c + 1], so there is one edge more than there are
    // columns. With a left margin of 100, one fixed column of 290 and seven day columns of 230,
    // the edges run 100, 390, 620 and so on to 2000, and the block starts at 390.
    PagePlanner(const ListReport& report, const ListPrintMetrics& m, ListPagePlan& plan)
        : m_report(report), m_m(m), m_plan(plan), m_fixed(FixedColumnsOf(report.kind, m.showPosition)) {
        const int p = m.rowPitch;
        m_x.push_back(m.leftMargin);
        for (int w : m.columns.fixed) m_x.push_back(m_x.back() + w);
        m_blockStart = m_x.back();
        for (int w : m.columns.block) m_x.push_back(m_x.back() + w);
        m_right = m_x.back();
        // The rows begin at the second of the two lines that close the header.
        m_rowsTop = 4 * p + 2 * m.penWidth;
    }

    // The header band covers the third and fourth row pitch of the page. Fixed titles span both,
    // while the block has its heading in the upper one and its column titles in the lower.
    void Header() {
        const int p = m_m.rowPitch, w = m_m.penWidth, fixed = static_cast<int>(m_fixed.size());
        // Half a pitch down centres a single text line in the band of two pitches: with a pitch of
        // 40 and a pen of 2 it starts at 122.
        const int titleY = 2 * p + p / 2 + w;
        for (int c = 0; c < fixed; ++c)
            Cell(Text(m_fixed[c].titleId), c, 2 * p, 4 * p, titleY, c != 0);
        Line(m_x[0], 2 * p, m_right, 2 * p, true);
        Line(m_x[0], 4 * p, m_right, 4 * p, true);
        Line(m_x[0], 4 * p + 2 * w, m_right, 4 * p + 2 * w, true);
        FixedVerticals(2 * p, 4 * p + 2 * w);
        AddText(Text(BlockHeadingOf(m_report, m_m.programType)), m_blockStart, m_right, 2 * p, 3 * p, 2 * p + w, true);
        Line(m_blockStart, 3 * p, m_right, 3 * p, true);
        const std::vector<std::string> titles = BlockTitlesOf(m_report, m_m.programType);
        // Bounded by both counts, so that a title never reaches past the last column edge.
        for (size_t b = 0; b < titles.size() && b < m_m.columns.block.size(); ++b)
            Cell(titles[b], fixed + static_cast<int>(b), 3 * p, 4 * p, 3 * p + w, true);
        // Starts below the block heading, which spans all block columns and must not be cut by
        // their lines.
        BlockVerticals(3 * p, 4 * p);
    }

    // Draws the rows [first, end). For the G program list the numbers index the programs of the
    // chosen type, the same selection PrintedRowCount counts, and not report.programs directly.
    void Rows(int first, int end) {
        const int p = m_m.rowPitch;
        const bool twoRows = TwoRowPrograms(m_report, m_m);
        const int height = twoRows ? 2 * p : p;
        std::vector<const ListReportProgram*> programs;
        if (m_report.kind == ListReportKind::GPrograms) programs = ProgramsOfType(m_report, m_m.programType);
        int top = m_rowsTop;
        for (int i = first; i < end; ++i, top += height) {
            const int bottom = top + height;
            if (IsProgramList(m_report.kind)) {
                const ListReportProgram& program =
                    m_report.kind == ListReportKind::GPrograms ? *programs[i] : m_report.programs[i];
                ProgramRow(program, twoRows, top, bottom);
            } else {
                ReportRow(m_report.rows[i], top, bottom);
            }
            // The last row on the page gets a thick line, which closes the table.
            Line(m_x[0], bottom, m_right, bottom, i + 1 == end);
        }
        // After the loop top is the bottom of the last row, so one set of vertical lines covers
        // all rows. Without rows the table ends with its header.
        if (end > first) {
            FixedVerticals(m_rowsTop, top);
            BlockVerticals(m_rowsTop, top);
        }
    }

    void Footer(int page, const std::string& title) {
        const int p = m_m.rowPitch;
        // The empty rectangle turns clipping off, and the explicit centre puts the text in the
        // middle of the page instead of the middle of a column.
        AddText(res::FormatString(IDS_LIST_PAGE_FOOTER, page, title.c_str()), 0, 0, 0, 0, m_m.pageHeight - p, true,
             m_m.pageWidth / 2);
    }

private:
    void ReportRow(const ListReportRow& row, int top, int bottom) {
        const int y = top + m_m.penWidth, fixed = static_cast<int>(m_fixed.size());
        for (int c = 0; c < fixed; ++c) {
            const int cell = m_fixed[c].cell;
            // A report row with fewer cells than the table has columns prints blanks.
            Cell(cell < static_cast<int>(row.cells.size()) ? row.cells[cell] : std::string(), c, top, bottom, y,
                 m_fixed[c].centred);
        }
        for (int d = 0; d < 7 && d < static_cast<int>(m_m.columns.block.size()); ++d)
            Cell(row.week[d], fixed + d, top, bottom, y, false);
    }

    void ProgramRow(const ListReportProgram& program, bool twoRows, int top, int bottom) {
        const int p = m_m.rowPitch, w = m_m.penWidth;
        const int blocks = static_cast<int>(m_m.columns.block.size());
        // In a two-row program the name moves down half a pitch, to stand between the times and
        // the values.
        Cell(program.name, 0, top, bottom, top + (twoRows ? p / 2 : 0) + w, false);
        if (!twoRows) {
            for (int h = 0; h < 24 && h < blocks; ++h) {
                const std::string value = m_report.kind == ListReportKind::GPrograms
                                              ? FormatProgramValue(PROGTYPE_HOURS, program.data[h])
                                              : std::to_string(program.data[h]);
                Cell(value, 1 + h, top, bottom, top + w, true);
            }
            return;
        }
        std::vector<std::string> upper, lower;
        SegmentTexts(program, &upper, &lower);
        for (int s = 0; s < kProgramSegments && s < blocks; ++s) {
            Cell(upper[s], 1 + s, top, top + p, top + w, true);
            Cell(lower[s], 1 + s, top + p, bottom, top + p + w, true);
        }
        // Divides times from values in the block only, so the name cell stays in one piece.
        Line(m_blockStart, top + p, m_right, top + p, false);
    }

    // Thick borders and lines between the fixed columns, and the double
    // line where the block begins.
    void FixedVerticals(int top, int bottom) {
        // Runs up to and including the edge where the block starts; the next line, two pen widths
        // to its left, makes that edge double.
        for (size_t c = 0; c <= m_fixed.size(); ++c) Line(m_x[c], top, m_x[c], bottom, true);
        Line(m_blockStart - 2 * m_m.penWidth, top, m_blockStart - 2 * m_m.penWidth, bottom, true);
        Line(m_right, top, m_right, bottom, true);
    }
    void BlockVerticals(int top, int bottom) {
        // Leaves out the first block edge and the right border, which FixedVerticals draws thick.
        const size_t first = m_fixed.size() + 1;
        for (size_t c = first; c + 1 < m_x.size(); ++c) Line(m_x[c], top, m_x[c], bottom, false);
    }

    void Cell(const std::string& text, int column, int top, int bottom, int y, bool centred) {
        const int left = m_x[column], right = m_x[column + 1];
        AddText(text, left, right, top, bottom, y, centred);
    }
    // Takes left and right before top and bottom, whereas PrintText stores left, top, right,
    // bottom. A centre below 0 stands for the middle of the rectangle.
    void AddText(const std::string& text, int left, int right, int top, int bottom, int y, bool centred,
                 int centre = -1) {
        if (text.empty()) return;
        PrintText t{text, left, top, right, bottom, 0, y, centred};
        // For centred text x is the middle, because the text width is not known until the page is
        // drawn.
        t.x = centred ? (centre >= 0 ? centre : (left + right) / 2) : left + m_m.textInset;
        m_plan.texts.push_back(std::move(t));
    }
    void Line(int x1, int y1, int x2, int y2, bool thick) { m_plan.lines.push_back({x1, y1, x2, y2, thick}); }

    const ListReport& m_report;
    const ListPrintMetrics& m_m;
    ListPagePlan& m_plan;
    std::vector<FixedColumn> m_fixed;
    std::vector<int> m_x;  // column edges, left to right
    int m_blockStart = 0, m_right = 0, m_rowsTop = 0;
};

}  // namespace

int ListPrintColumns::Width() const {
    return std::accumulate(fixed.begin(), fixed.end(), 0) + std::accumulate(block.begin(), block.end(), 0);
}

ListPrintColumns ListTableColumns(ListReportKind kind, bool showPosition, int programType,
                                  const ListPrintMeasures& m) {
    const int a = m.averageChar;
    ListPrintColumns c;
    // Measured texts get one average character added, so they do not touch the column lines.
    const int position = m.positionText + a;
    switch (kind) {
        case ListReportKind::Groups:
            c.fixed = {kNameChars * a};
            c.block.assign(7, kDayChars * a);
            break;
        case ListReportKind::GRooms:
        case ListReportKind::Rooms:
            c.fixed = {kRoomNameChars * a};
            if (kind == ListReportKind::GRooms) c.fixed.push_back(kTypeChars * a);
            if (showPosition) c.fixed.push_back(position);
            c.fixed.push_back(kDayChars * a);
            c.block.assign(7, kDayChars * a);
            break;
        case ListReportKind::GPrograms:
            c.fixed = {kNameChars * a};
            if (programType == PROGTYPE_HOURS)
                c.block.assign(24, m.hourText + a);
            else
                c.block.assign(kProgramSegments, m.segmentText + a);
            break;
        case ListReportKind::Programs:
            c.fixed = {kNameChars * a};
            c.block.assign(24, m.hourText + a);
            break;
    }
    return c;
}

// The division drops the fraction: 600 dpi against 96 gives 6, while 100 against 96 gives 1 and is
// raised to 2. An unknown screen resolution also gives 2.
int ListPrintPenWidth(int printerDpi, int screenDpi) {
    return std::max(2, screenDpi > 0 ? printerDpi / screenDpi : 2);
}

// Scales the height by page width over table width: a page of 4800, a font of 50 and a table of
// 6000 give 40. The product is formed in 64 bits so that it cannot overflow, and a negative font
// height comes back positive.
int ShrunkFontHeight(int pageWidth, int fontHeight, int tableWidth) {
    if (tableWidth <= 0) return fontHeight;
    return std::abs(static_cast<int>(static_cast<long long>(pageWidth) * fontHeight / tableWidth));
}

// Leaves showPosition and programType at their defaults. The caller must set them to the values
// the columns were made with before planning a page.
ListPrintMetrics MakeListPrintMetrics(int averageChar, int textHeight, int externalLeading, int penWidth,
                                      int pageWidth, int pageHeight, const ListPrintColumns& columns) {
    ListPrintMetrics m;
    m.averageChar = averageChar;
    m.penWidth = penWidth;
    m.rowPitch = textHeight + externalLeading + 2 * penWidth;
    m.pageWidth = pageWidth;
    m.pageHeight = pageHeight;
    m.usableHeight = pageHeight - 5 * m.rowPitch;
    m.columns = columns;
    const int width = columns.Width();
    // A table wider than the page starts at its left edge.
    m.leftMargin = width < pageWidth ? (pageWidth - width) / 2 : 0;
    m.textInset = averageChar;
    return m;
}

int ListPageRule::EndRow(int page, int rows) const { return std::min(page * rowsPerPage, rows); }

// Rounds the page count up: 45 rows of height 56 on 2000 usable pixels give 35 rows a page and 79
// / 35 = 2 pages. A row height of 0 gives one row a page instead of a division by zero.
ListPageRule MakeListPageRule(int rows, int usableHeight, int rowHeight) {
    ListPageRule rule;
    rule.rowsPerPage = rowHeight > 0 ? std::max(1, usableHeight / rowHeight) : 1;
    rule.pageCount = std::max(1, (rows + rule.rowsPerPage - 1) / rule.rowsPerPage);
    return rule;
}

int PrintedRowCount(const ListReport& report, const ListPrintMetrics& m) {
    if (report.kind == ListReportKind::GPrograms)
        return static_cast<int>(ProgramsOfType(report, m.programType).size());
    if (IsProgramList(report.kind)) return static_cast<int>(report.programs.size());
    return static_cast<int>(report.rows.size());
}

ListPageRule ListPagesOf(const ListReport& report, const ListPrintMetrics& m) {
    const bool twoRows = TwoRowPrograms(report, m);
    // Halving the usable height has the effect of doubling the row height: 2000 pixels at a pitch
    // of 56 hold 17 two-row programs.
    return MakeListPageRule(PrintedRowCount(report, m), twoRows ? m.usableHeight / 2 : m.usableHeight, m.rowPitch);
}

ListPagePlan PlanListPage(const ListReport& report, const ListPrintMetrics& m, int page, const std::string& title) {
    ListPagePlan plan;
    const ListPageRule rule = ListPagesOf(report, m);
    const int rows = PrintedRowCount(report, m);
    // A page past the last one gets an empty range and so only header and footer: with 45 rows at
    // 35 a page, page 3 would start at 70 and is held at 45.
    plan.firstRow = std::min(rule.FirstRow(page), rows);
    plan.endRow = std::max(plan.firstRow, rule.EndRow(page, rows));
    PagePlanner planner(report, m, plan);
    planner.Header();
    planner.Rows(plan.firstRow, plan.endRow);
    planner.Footer(page, title);
    return plan;
}

// Works on Windows-1250 bytes, where a letter is one byte and the capitals handled here lie 32
// below their small letters, as 0xE9 becomes 0xC9. The codes 0xF7 and 0xFF are signs, not letters,
// and stay unchanged, as does an empty name.
std::string CapitalisedWeekday(const std::string& name) {
    std::string bytes = platform::Utf8ToCp1250(name);
    if (!bytes.empty()) {
        const auto c = static_cast<unsigned char>(bytes[0]);
        if ((c >= 'a' && c <= 'z') || (c >= 0xE0 && c != 0xF7 && c != 0xFF)) bytes[0] = static_cast<char>(c - 32);
    }
    return platform::Cp1250ToUtf8(bytes);
}
