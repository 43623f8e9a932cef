// The data side of the archive window: one monthly archive file read whole,
// sorted by the records' 32-bit key (kind, then time) and held as one run of
// records per kind; one item per unit with its names and the colours and
// visibility of its series; the display settings of the window and the
// view-settings file of the configuration.
//
// A window adapter owns one CArchDoc. It opens the file with Open(), follows
// the data-file list with NeedsReload()/Refresh(), pages through the months
// with MonthPath()/Open(), writes the view settings with SaveViewSettings()
// when the window closes, and updates its views with the HINT_* values of
// units/unit_common.h: HINT_ALL after every load, HINT_SCROLLPOS with a
// CPosition between the two graph panes, HINT_ROOMS after a rename in an open
// configuration (FillItemNames), HINT_DISPLAY after the display settings. The
// views read the runs, the items and the settings and ask the series helpers
// (arch_series.h) for what they draw.
#pragma once

#include <array>
#include <map>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "archive/archive_records.h"
#include "archive/data_files.h"
#include "archive/monthly_file.h"

class IUnitNames;

inline constexpr int kSeriesColorCount = 12;

// One control unit's series.
struct CArchItem {
    WORD address = 0;
    WORD channelCount = 0;  // points with values in the file; 0: no records
    std::string unitName;
    std::array<std::string, ARCHIVE_VALUE_COUNT> pointNames;
    std::array<WORD, ARCHIVE_VALUE_COUNT> colors{};  // index into the series colours
    DWORD visibleMask = 0;                            // bit c: point c is drawn
};

// The hint object of HINT_SCROLLPOS: the scroll position one graph pane
// hands to the other.
struct CPosition {
    LONG x = 0;
    LONG y = 0;
};

// The display settings of an archive window; the start values come from the
// settings record.
struct ArchDisplay {
    int timeWindow = 1440;  // minutes: 60, 480, 1440, 10080 or the month
    std::array<int, 2> paneKind{ARCHKIND_ACTUAL, ARCHKIND_REQUIRED};
    bool autoRange = false;
    bool thickLines = false;
    bool syncScroll = true;
    int consumptionMode = 0;  // 0 absolute, 1 relative, 2 relative per hour
    bool unitNames = false;   // unit names in the series list
};

inline constexpr std::array<LONG, kArchiveKindCount> kDefaultYMin{-100, 50, 0, -100, 0};
inline constexpr std::array<LONG, kArchiveKindCount> kDefaultYMax{500, 500, 10000, 500, 1};

// The record's time on the month's time line, in minutes.
inline int MinuteOfMonth(const ARCHIVEREC& r) { return (r.day - 1) * 1440 + r.hour * 60 + r.minute; }
// Used values of a record: the place of the first ARCHIVE_VALUE_END.
int UsedValueCount(const ARCHIVEREC& r);

class CArchDoc : public CMonthlyFileDoc {
public:
    explicit CArchDoc(IUnitNames* names = nullptr, const ArchDisplay& display = {});

    // Loads a monthly file whole, in place of what was loaded before: items
    // of units still in the file keep their display choices. The view
    // settings are read at the first load only. False when the file cannot
    // be read; the document is then empty.
    bool Open(const std::string& path);
    // Reads the file again: an append costs in proportion to the appended
    // tail; a file that shrank, changed before its old end or was replaced
    // loads whole. Gives exactly what Open() of the file gives.
    bool Refresh();
    // The data-file list shows another size for this month's file: the size
    // is taken, and the caller refreshes (or, as a network client, has the
    // file sent again) and updates the views with HINT_ALL.
    bool NeedsReload(const CDataFileLists& lists) { return ListedSizeChanged(lists); }
    // The file of the month `delta` months away when the list has one,
    // else empty. The caller opens it with Open() and updates with HINT_ALL.
    std::string MonthPath(int delta, const CDataFileLists& lists) const { return ListedMonthPath(delta, lists); }
    // Paths the window opens for its configuration.
    std::string EventFilePath(WORD year, WORD month) const;

    // Writes the view-settings file (when the window closes); false when the
    // write failed (not shown to the user).
    bool SaveViewSettings() const;
    // Names every item again from the open configurations (HINT_ROOMS).
    void FillItemNames();

    // The series of point `point` of a unit: shown in colour (an index
    // outside the colours becomes 0), or hidden. False without such an item.
    bool SetSeriesVisible(WORD address, int point, bool visible, int color);
    // No item has a visible series.
    bool NoSeriesShown() const;

    // ---- What the views read -------------------------------------------------
    int DaysOfMonth() const;
    DWORD RecordCount() const { return m_nRecords; }
    // The records of a kind in key order (empty for kinds above 4).
    std::span<const ARCHIVEREC> Run(int kind) const;
    // Places in Run(kind) of the records of one unit, in order.
    std::span<const DWORD> UnitRecords(int kind, WORD address) const;
    const std::map<WORD, CArchItem>& Items() const { return m_items; }
    CArchItem* FindItem(WORD address);
    const CArchItem* FindItem(WORD address) const;
    // Changes with every load and refresh: caches of drawn data compare it.
    unsigned Generation() const { return m_nGeneration; }

    ArchDisplay& Display() { return m_display; }
    const ArchDisplay& Display() const { return m_display; }
    // Sets the display settings; a month window takes the days of this month.
    void SetDisplay(const ArchDisplay& display);
    LONG YMin(int kind) const { return m_yMin[kind]; }
    LONG YMax(int kind) const { return m_yMax[kind]; }
    void SetYLimits(int kind, LONG yMin, LONG yMax);

    bool focusSeen = false;
    int focusedPane = 0;  // 0 the series list, 1 or 2 a graph pane
    bool printing = false;

    // Heap bytes the loaded month takes (records, indexes and items).
    std::size_t MemoryUsed() const;

private:
    bool LoadWhole(int fd, std::uint64_t size);
    bool LoadTail(int fd, std::uint64_t size);
    void AddItemsOf(std::span<const ARCHIVEREC> records);
    void AfterLoad();
    void NameItem(CArchItem& item);
    void LoadViewSettings();
    void ClearRuns();
    bool RememberFile(int fd, std::uint64_t size);

    IUnitNames* m_pNames = nullptr;
    DWORD m_nRecords = 0;
    std::array<std::vector<ARCHIVEREC>, kArchiveKindCount> m_runs;
    std::map<WORD, CArchItem> m_items;
    bool m_bViewSettingsLoaded = false;
    ArchDisplay m_display;
    std::array<LONG, kArchiveKindCount> m_yMin = kDefaultYMin;
    std::array<LONG, kArchiveKindCount> m_yMax = kDefaultYMax;
    unsigned m_nGeneration = 0;

    // What tells an append from a replaced file.
    std::uint64_t m_loadedBytes = 0;
    unsigned long m_device = 0, m_inode = 0;
    std::array<BYTE, ARCHIVEREC_SIZE> m_lastRecord{};

    // Per kind the places of each unit's records, built when first asked
    // for and extended by appends at the end of the run.
    void ForgetUnitIndex(int kind) const;
    mutable std::array<std::size_t, kArchiveKindCount> m_indexedRecords{};
    mutable std::array<std::unordered_map<WORD, std::vector<DWORD>>, kArchiveKindCount> m_unitIndex;
};
