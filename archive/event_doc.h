// The data side of the event window: one monthly event file read whole,
// sorted by time, identical records dropped, the sources of its events with
// their names, the time and source filters, the rows the list shows and
// their texts, the export and the pages of a printout.
//
// A window adapter owns one CUdalDoc: Open() at open and in place on a
// month change (OpenOtherMonth(), which switches the filters off),
// NeedsReload()/Refresh() when the data-file list shows a new size, and
// HINT_ALL to its view afterwards and after the filter dialog; HINT_ROOMS
// after a rename in an open configuration (NameSources). The view asks for
// Rows() with its sort state and fetches the texts of the rows it shows with
// CellText(), so a page costs the same however long the list is.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "archive/archive_records.h"
#include "archive/data_files.h"
#include "archive/monthly_file.h"

class IUnitNames;

struct EVENTSOURCE {
    WORD address = 0;  // 0: the program itself
    std::string name;
    bool visible = true;
};

struct EventFilter {
    bool timeOn = false;
    BYTE endDay = 31, endHour = 24, endMinute = 0;
    BYTE startDay = 1, startHour = 0, startMinute = 0;
    bool sourceOn = false;
};

// The list's columns.
enum EventColumn { kEventDate = 0, kEventTime = 1, kEventSource = 2, kEventText = 3, kEventColumnCount = 4 };
// The sort state of a time-ascending list (the block's own order).
inline constexpr int kEventSortByTime = 2;
// The sort state after a click on `column`: ascending, or descending when
// the same column was sorted ascending.
int NextEventSortState(int state, int column);

// The order readers keep a month's events in: the 32-bit key of the first
// four bytes, then source, code and parameter, so identical records meet.
bool EventLess(const EVENTREC& a, const EVENTREC& b);

class CUdalDoc : public CMonthlyFileDoc {
public:
    explicit CUdalDoc(IUnitNames* names = nullptr);

    // Loads the file whole; the sources of earlier loads and their choices
    // stay. False when the file cannot be read; the document is then empty.
    bool Open(const std::string& path);
    // Another month in place: both filters are switched off (their values
    // stay).
    bool OpenOtherMonth(const std::string& path);
    bool Refresh() { return Open(Path()); }
    // The data-file list shows another size: the size is taken and the
    // caller refreshes.
    bool NeedsReload(const CDataFileLists& lists) { return ListedSizeChanged(lists); }
    // The event file of the month `delta` months away when listed, else empty.
    std::string MonthPath(int delta, const CDataFileLists& lists) const { return ListedMonthPath(delta, lists); }
    std::string ArchiveFilePath(WORD year, WORD month) const;

    void NameSources();
    EVENTSOURCE* FindSource(WORD address);
    const EVENTSOURCE* FindSource(WORD address) const;
    std::vector<EVENTSOURCE>& Sources() { return m_sources; }

    EventFilter filter;
    bool printing = false;
    // The operation pane: a single space with both filters off.
    std::string FilterStatusText() const;
    bool PassesFilter(const EVENTREC& r) const;

    // Places in Events() of the rows the list shows, in the order of the
    // sort state.
    std::vector<DWORD> Rows(int sortState) const;
    std::string CellText(DWORD place, int column) const;
    // The export of the rows: header and one line per row, Windows-1250.
    std::string ExportText(const std::vector<DWORD>& rows) const;

    std::span<const EVENTREC> Events() const { return m_events; }

private:
    IUnitNames* m_pNames = nullptr;
    std::vector<EVENTREC> m_events;
    std::vector<EVENTSOURCE> m_sources;
};

// The text of an event code with its parameter ("Neznámá událost č.%d" for
// a code without a text).
std::string EventText(WORD code, WORD param);

// A printout of the list: rows per page from the usable page height, at
// least one, and the pages, at least one.
struct EventPrintPages {
    int rowsPerPage = 1;
    int pages = 1;
};
EventPrintPages PaginateEventRows(int rowCount, int usableHeight, int lineHeight);
// The footer of a page: "Strana č.%d (%s)".
std::string EventPageFooter(int page, const std::string& title);
