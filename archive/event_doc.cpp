/*
 * Loads one monthly event file into memory and prepares it for display, export and printing. Open
 * reads the records, sorts them, drops duplicates and adds new sources to the source list, which
 * it does not clear, so visibility choices outlast a reload. Rows then applies the filter and the
 * chosen sort order and returns places in the event vector, which CellText and ExportText turn
 * into text. Such places are valid only until the next Open.
 */
#include "archive/event_doc.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "archive/monthly_file.h"
#include "archive/unit_names.h"
#include "platform/cp1250.h"
#include "platform/file_read.h"
#include "res/string_table.h"

namespace {

constexpr unsigned IDS_PROGRAM = 58027;        // "Program"
constexpr unsigned IDS_UNIT_NUMBER = 58123;    // "ŘJ č.%02d"
constexpr unsigned IDS_UNKNOWN_EVENT = 58111;  // "Neznámá událost č.%d"
constexpr unsigned IDS_FILTER = 58115;         // "Filtr"
constexpr unsigned IDS_BY_SOURCE = 58116;      // "dle zdroje"
constexpr unsigned IDS_TIME_WINDOW = 58121;    // "od %d:%02d %d.%d. do %d:%02d %d.%d."
constexpr unsigned IDS_PAGE_FOOTER = 58135;    // "Strana č.%d (%s)"
// Indexed by the same column number as CellText, so the order of these ids must match the column
// constants.
constexpr unsigned kColumnTitles[kEventColumnCount] = {58107, 58108, 58109, 58110};

// Open reads file bytes straight into an array of EVENTREC, so padding in the structure would
// shift every record after the first.
static_assert(sizeof(EVENTREC) == EVENTREC_SIZE);

// A file is appended in time order, so it is usually in key order already
// and only the events of one second need sorting among themselves.
void SortEvents(std::vector<EVENTREC>& events) {
    const auto keyLess = [](const EVENTREC& a, const EVENTREC& b) { return EventSortKey(a) < EventSortKey(b); };
    // A file out of time order, as a clock set back can leave it, gets one full sort instead.
    if (!std::is_sorted(events.begin(), events.end(), keyLess)) {
        std::sort(events.begin(), events.end(), EventLess);
        return;
    }
    // Each pass takes one run of equal time keys: with keys 5, 5, 7 the first two records are
    // sorted together and the third is left alone. As EventLess compares the time key first, the
    // result equals that of a full sort.
    for (auto first = events.begin(); first != events.end();) {
        const DWORD key = EventSortKey(*first);
        auto last = first + 1;
        while (last != events.end() && EventSortKey(*last) == key) ++last;
        if (last - first > 1) std::sort(first, last, EventLess);
        first = last;
    }
}

// Day, hour and minute get a byte each, so comparing numbers compares times: day 3, 14:05 is
// 0x030E05. Seconds are left out, which makes the last minute of a window count in full.
DWORD FilterKey(BYTE day, BYTE hour, BYTE minute) { return DWORD{day} << 16 | DWORD{hour} << 8 | minute; }

}  // namespace

// Packs the time key into the upper 32 bits, the source below it and the code lowest, so one
// comparison settles all three; param decides ties. Open relies on this covering param too when it
// treats records as duplicates.
bool EventLess(const EVENTREC& a, const EVENTREC& b) {
    const std::uint64_t ka = std::uint64_t{EventSortKey(a)} << 32 | DWORD{a.source} << 16 | a.code;
    const std::uint64_t kb = std::uint64_t{EventSortKey(b)} << 32 | DWORD{b.source} << 16 | b.code;
    return ka != kb ? ka < kb : a.param < b.param;
}

// A state is the column number plus one, negative for descending; the offset lets column 0 carry a
// sign. Repeated clicks on column 2 give 3, -3, 3, and another column starts ascending.
int NextEventSortState(int state, int column) { return state == column + 1 ? -(column + 1) : column + 1; }

// The fallback shows the code instead of param. It is used both for a code without a text id and
// for an id absent from the string table.
std::string EventText(WORD code, WORD param) {
    const unsigned id = EventTextId(code);
    if (id && res::HasString(id)) return res::FormatString(id, param);
    return res::FormatString(IDS_UNKNOWN_EVENT, code);
}

// The names object is kept as a plain pointer and used on each Open, so it must outlive the
// document's use. It may be null; units then get numbered names.
CUdalDoc::CUdalDoc(IUnitNames* names) : CMonthlyFileDoc(CDataFileLists::kEvent, "kef"), m_pNames(names) {}

// On failure the event list is empty and the result false, but the path is already set and the
// sources are still renamed.
bool CUdalDoc::Open(const std::string& path) {
    SetPath(path);
    m_events.clear();
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st{};
    bool ok = fd >= 0 && fstat(fd, &st) == 0;
    m_dwFileSize = ok ? static_cast<DWORD>(st.st_size) : 0;
    if (ok) {
        // The division rounds down, so an incomplete record at the end of the file is ignored.
        m_events.resize(static_cast<std::size_t>(st.st_size) / EVENTREC_SIZE);
        ok = platform::ReadFull(fd, m_events.data(), m_events.size() * EVENTREC_SIZE);
        if constexpr (std::endian::native != std::endian::little)
            for (EVENTREC& e : m_events) e = DecodeEventRec(reinterpret_cast<const BYTE*>(&e));
    }
    if (fd >= 0) close(fd);
    // After a failed read the vector may hold records that were not filled, so none are kept.
    if (!ok) m_events.clear();
    // Sorting by the whole record keeps identical records next to each other
    // (the time key alone leaves them anywhere among the events of their
    // second), so that each is dropped.
    SortEvents(m_events);
    // std::unique compares neighbours only, so this must follow the sort. Two records are equal
    // when neither is less than the other.
    m_events.erase(std::unique(m_events.begin(), m_events.end(),
                               [](const EVENTREC& a, const EVENTREC& b) {
                                   return !EventLess(a, b) && !EventLess(b, a);
                               }),
                   m_events.end());
    // One flag for each possible 16-bit address. Marking the sources already listed keeps them,
    // with their visible flags, from being added twice.
    std::vector<bool> known(0x10000, false);
    for (const EVENTSOURCE& s : m_sources) known[s.address] = true;
    for (std::size_t i = 0; i < m_events.size(); ++i) {
        const WORD source = m_events[i].source;
        if (known[source]) continue;
        known[source] = true;
        EVENTSOURCE s;
        s.address = source;
        // A new source of the earliest event goes to the front, others to the end: with [5] listed
        // and events from 3, 5, 2 the list becomes [3, 5, 2].
        if (i == 0)
            m_sources.insert(m_sources.begin(), s);
        else
            m_sources.push_back(s);
    }
    NameSources();
    return ok;
}

// Only the switches are cleared; the window limits and the visible flags of the sources keep their
// values.
bool CUdalDoc::OpenOtherMonth(const std::string& path) {
    filter.timeOn = false;
    filter.sourceOn = false;
    return Open(path);
}

std::string CUdalDoc::ArchiveFilePath(WORD year, WORD month) const {
    return DataFolderFilePath(ConfigName(), year, month, "kaf");
}

// Renames all sources, including those kept from an earlier file, since the configuration may have
// changed with the path. Address 0 is the program itself; a unit the lookup does not find gets its
// number, such as 07 for address 7.
void CUdalDoc::NameSources() {
    for (EVENTSOURCE& s : m_sources) {
        std::string name;
        if (s.address == 0)
            s.name = std::string(res::LoadString(IDS_PROGRAM));
        else if (m_pNames && !ConfigName().empty() &&
                 m_pNames->FindUnitName(ConfigName(), s.address, &name, nullptr))
            s.name = name;
        else
            s.name = res::FormatString(IDS_UNIT_NUMBER, s.address);
    }
}

// The pointer leads into m_sources and is invalid once Open inserts a source.
EVENTSOURCE* CUdalDoc::FindSource(WORD address) {
    for (EVENTSOURCE& s : m_sources)
        if (s.address == address) return &s;
    return nullptr;
}

const EVENTSOURCE* CUdalDoc::FindSource(WORD address) const {
    return const_cast<CUdalDoc*>(this)->FindSource(address);
}

// Without a filter the text is a single space, not an empty string. The window lies within the
// document's month, so Month() fills both dates.
std::string CUdalDoc::FilterStatusText() const {
    if (!filter.timeOn && !filter.sourceOn) return " ";
    std::string text = std::string(res::LoadString(IDS_FILTER)) + ": ";
    if (filter.timeOn)
        text += res::FormatString(IDS_TIME_WINDOW, filter.startHour, filter.startMinute, filter.startDay, Month(),
                                  filter.endHour, filter.endMinute, filter.endDay, Month());
    if (filter.timeOn && filter.sourceOn) text += " - ";
    if (filter.sourceOn) text += res::LoadString(IDS_BY_SOURCE);
    return text;
}

// Applies to one record the same rule that Rows applies to all, so the two must change together.
// Both window limits are included, and a source that is not listed passes.
bool CUdalDoc::PassesFilter(const EVENTREC& r) const {
    if (filter.timeOn) {
        const DWORD key = FilterKey(r.day, r.hour, r.minute);
        if (key < FilterKey(filter.startDay, filter.startHour, filter.startMinute) ||
            key > FilterKey(filter.endDay, filter.endHour, filter.endMinute))
            return false;
    }
    if (filter.sourceOn) {
        const EVENTSOURCE* s = FindSource(r.source);
        if (s && !s->visible) return false;
    }
    return true;
}

std::vector<DWORD> CUdalDoc::Rows(int sortState) const {
    std::vector<DWORD> rows;
    rows.reserve(m_events.size());
    // Hidden sources looked up once, not per record.
    std::vector<bool> hidden;
    if (filter.sourceOn) {
        hidden.assign(0x10000, false);
        for (const EVENTSOURCE& s : m_sources) hidden[s.address] = !s.visible;
    }
    const DWORD from = FilterKey(filter.startDay, filter.startHour, filter.startMinute);
    const DWORD to = FilterKey(filter.endDay, filter.endHour, filter.endMinute);
    for (std::size_t i = 0; i < m_events.size(); ++i) {
        const EVENTREC& r = m_events[i];
        if (filter.timeOn) {
            const DWORD key = FilterKey(r.day, r.hour, r.minute);
            if (key < from || key > to) continue;
        }
        if (filter.sourceOn && hidden[r.source]) continue;
        rows.push_back(static_cast<DWORD>(i));
    }
    // The events are already stored in time order, so the filtered places need no further sorting.
    if (sortState == kEventSortByTime || sortState == 0) return rows;
    const int column = std::abs(sortState) - 1;
    // Date and time columns share key 1, for which value() is 0 for every row, leaving the full
    // time key to decide.
    const int key = column <= kEventTime ? 1 : column;
    auto value = [&](DWORD place) -> DWORD {
        const EVENTREC& r = m_events[place];
        // The event column is ordered by code, not by the text shown.
        return key == 2 ? r.source : key == 3 ? r.code : 0;
    };
    auto less = [&](DWORD a, DWORD b) {
        return std::make_pair(value(a), EventSortKey(m_events[a])) <
               std::make_pair(value(b), EventSortKey(m_events[b]));
    };
    // Descending order swaps the arguments rather than reversing the finished list, so rows that
    // tie keep their stored order. Within one source the times then run from newest to oldest as
    // well.
    if (sortState > 0)
        std::stable_sort(rows.begin(), rows.end(), less);
    else
        std::stable_sort(rows.begin(), rows.end(), [&](DWORD a, DWORD b) { return less(b, a); });
    return rows;
}

std::string CUdalDoc::CellText(DWORD place, int column) const {
    if (place >= m_events.size()) return {};
    const EVENTREC& r = m_events[place];
    char text[32];
    switch (column) {
        case kEventDate:
            // Only the day comes from the record; month and year are those of the document.
            std::snprintf(text, sizeof text, "%02d.%02d.%04d", r.day, Month(), Year());
            return text;
        case kEventTime:
            std::snprintf(text, sizeof text, "%02d:%02d:%02d", r.hour, r.minute, r.second);
            return text;
        case kEventSource: {
            const EVENTSOURCE* s = FindSource(r.source);
            return s ? s->name : std::string();
        }
        case kEventText: return EventText(r.code, r.param);
        default: return {};
    }
}

// Writes a title line and then the given rows in their given order, so filter and sorting are
// those of the list passed in. The text is joined as UTF-8 and converted once at the end; the
// result is Windows-1250.
std::string CUdalDoc::ExportText(const std::vector<DWORD>& rows) const {
    std::string text;
    for (int c = 0; c < kEventColumnCount; ++c) {
        if (c) text += '\t';
        text += res::LoadString(kColumnTitles[c]);
    }
    text += "\r\n";
    for (const DWORD place : rows) {
        for (int c = 0; c < kEventColumnCount; ++c) {
            if (c) text += '\t';
            text += CellText(place, c);
        }
        text += "\r\n";
    }
    return platform::Utf8ToCp1250(text);
}

EventPrintPages PaginateEventRows(int rowCount, int usableHeight, int lineHeight) {
    EventPrintPages pages;
    // A page too low for one line still prints a row, so that nothing is
    // left out and the page count never divides by zero.
    pages.rowsPerPage = lineHeight > 0 ? std::max(1, usableHeight / lineHeight) : 1;
    // Rounds up: 100 rows at height 1000 and line height 30 give 33 rows per page and (100 + 32) /
    // 33 = 4 pages. An empty list still gives one page.
    pages.pages = std::max(1, (std::max(rowCount, 0) + pages.rowsPerPage - 1) / pages.rowsPerPage);
    return pages;
}

std::string EventPageFooter(int page, const std::string& title) {
    return res::FormatString(IDS_PAGE_FOOTER, page, title.c_str());
}
