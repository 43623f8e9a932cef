// The printed table of a report list, in printer pixels: its columns, the
// rows of each page and what a page draws. A page is planned as texts and
// lines; the printout only executes the plan on its device context.
#pragma once

#include <string>
#include <vector>

#include "views/list_report.h"

// Widths measured with the print font, in printer pixels.
struct ListPrintMeasures {
    int averageChar = 0;
    int hourText = 0;      // "XX"
    int segmentText = 0;   // "XXXXXXX"
    int positionText = 0;  // " XX-XX "
};

struct ListPrintColumns {
    std::vector<int> fixed;  // name, type, position, group as the list has them
    std::vector<int> block;  // the day or value columns
    int Width() const;
};

// The columns of a list's table. The position column is left out while the
// list hides it; programType matters to the G program list only.
ListPrintColumns ListTableColumns(ListReportKind kind, bool showPosition, int programType,
                                  const ListPrintMeasures& m);

// The pen of the table: at least 2 pixels, thicker as the printer's
// resolution exceeds the screen's.
int ListPrintPenWidth(int printerDpi, int screenDpi);
// The font height that brings a table wider than the page onto it.
int ShrunkFontHeight(int pageWidth, int fontHeight, int tableWidth);

// The layout of one print job (all in printer pixels).
struct ListPrintMetrics {
    int averageChar = 0;
    int rowPitch = 0;
    int pageWidth = 0;
    int pageHeight = 0;
    int usableHeight = 0;
    int leftMargin = 0;
    int textInset = 0;
    int penWidth = 0;
    ListPrintColumns columns;
    bool showPosition = true;
    int programType = PROGTYPE_HOURS;  // the G program list's chosen type
};

// Row pitch = text height + external leading + 2 pens; five pitches of the
// page are header band and footer.
ListPrintMetrics MakeListPrintMetrics(int averageChar, int textHeight, int externalLeading, int penWidth,
                                      int pageWidth, int pageHeight, const ListPrintColumns& columns);

// How the printed rows fall onto pages: r rows a page (at least one, also
// when the usable height is 0 or less), and as many pages as the rows need
// (one page, the header alone, when there is no row).
struct ListPageRule {
    int rowsPerPage = 1;
    int pageCount = 1;
    // The rows [first, end) of page (from 1).
    int FirstRow(int page) const { return (page - 1) * rowsPerPage; }
    int EndRow(int page, int rows) const;
};
ListPageRule MakeListPageRule(int rows, int usableHeight, int rowHeight);

// The rows of the report that print, and the rule that pages them.
int PrintedRowCount(const ListReport& report, const ListPrintMetrics& m);
ListPageRule ListPagesOf(const ListReport& report, const ListPrintMetrics& m);

struct PrintText {
    std::string text;
    // Clip rectangle (right and bottom exclusive); none when right <= left.
    int left = 0, top = 0, right = 0, bottom = 0;
    int x = 0, y = 0;  // left edge, or the middle when centred; top
    bool centred = false;
};

struct PrintLine {
    int x1, y1, x2, y2;
    bool thick;
};

struct ListPagePlan {
    std::vector<PrintText> texts;
    std::vector<PrintLine> lines;
    int firstRow = 0, endRow = 0;  // the printed rows on the page
};

// Page (from 1) of a list printed for the document title. Every page finds
// its rows by counting from the start, so pages print in any order.
ListPagePlan PlanListPage(const ListReport& report, const ListPrintMetrics& m, int page, const std::string& title);

// A weekday name as a printed column heading: its first letter in capitals.
std::string CapitalisedWeekday(const std::string& name);
