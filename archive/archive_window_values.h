// What the archive and event windows show in their status panes and
// dialogs, computed without a window: the pane texts, the period choice of
// the display settings, the checks of the range and filter dialogs, and the
// rows of the open-data dialog with their size texts.
#pragma once

#include <string>
#include <vector>

#include "archive/arch_doc.h"
#include "archive/data_files.h"

// "Teplota okamžitá" ... "Stav regulace".
std::string ArchKindText(int kind);
// ID_INDICATOR_COUNTS: the kinds of both panes joined by " - ".
std::string ArchCountsPaneText(const ArchDisplay& display);
// ID_INDICATOR_DATA: "Hodina", "8. hodin", "Den", "Týden" or "Měsíc".
std::string ArchWindowPaneText(int timeWindow);
// ID_INDICATOR_OPERATION while graph pane `pane` (1 or 2) has the focus.
std::string ArchGraphPaneText(int pane);

// The period radios of the display settings: 0 hour, 1 eight hours, 2 day,
// 3 week, 4 month.
int PeriodChoiceOfWindow(int timeWindow);
int WindowOfPeriodChoice(int choice, int daysOfMonth);

// The graph range dialog: what it offers for a pane, and what it stores.
struct GraphRangeLimits {
    int lower = 0;
    int upper = 100;
    int scale = 1;
};
GraphRangeLimits GraphRangeLimitsOf(int kind, int consumptionMode);
// Entered values times the scale, ordered, at least two apart, within the
// limits.
void ApplyGraphRange(int enteredMin, int enteredMax, const GraphRangeLimits& limits, int* yMin, int* yMax);

// The ranges the filter dialog accepts (an end of 24:00 covers the day).
bool FilterValuesValid(int startDay, int startHour, int startMinute, int endDay, int endHour, int endMinute);

// One row of the open-data dialog.
struct OpenDataRow {
    WORD year = 0;
    WORD month = 0;
    std::string period;   // "2004 - 03"
    std::string records;  // size / 62 or size / 10
    std::string size;     // DataFileSizeText
    DWORD data() const { return DWORD{year} << 16 | month; }
};
// "999B", "5kB", "12kB", "1,2MB", "150MB": never an exponent.
std::string DataFileSizeText(DWORD size);
// The monthly files of a configuration, newest first; *selected is the row
// of year/month (the current month) or -1.
std::vector<OpenDataRow> OpenDataRows(const CDataFileLists& lists, int mode, const std::string& configName,
                                      WORD year, WORD month, int* selected);
