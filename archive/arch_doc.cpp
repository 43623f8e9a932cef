/*
 * Loads a month of fixed-size archive records, splits them into one key-sorted vector per kind and
 * keeps one named item per unit beside them. Open and Refresh both end in AfterLoad, which raises
 * the generation that drawing caches compare. Refresh tries to read only the appended tail, falls
 * back to a full load and, if that fails, to Open. It decides by the byte count, device, inode and
 * last record of the previous load, which RememberFile can note only once m_loadedBytes is set.
 * UnitRecords builds its per-unit indexes on demand, and they must be dropped whenever records
 * change place within a run.
 */
#include "archive/arch_doc.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "archive/arch_view_file.h"
#include "archive/monthly_file.h"
#include "archive/unit_names.h"
#include "platform/file_read.h"
#include "res/string_table.h"

namespace {

constexpr unsigned IDS_UNIT_NUMBER = 58123;   // "ŘJ č.%02d"
constexpr unsigned IDS_ROOM_NUMBER = 58124;   // "Místnost č.%02d"
// Bounds one read to 65536 records, so that reading needs no buffer the size of the file.
constexpr std::size_t kChunkRecords = 1 << 16;

// ForEachRecord copies file bytes straight over the struct, which works only while the struct has
// no padding.
static_assert(sizeof(ARCHIVEREC) == ARCHIVEREC_SIZE);

// Compares nothing but the key, so records with equal keys are equivalent here, and their file
// order survives only in stable sorts and merges.
bool KeyLess(const ARCHIVEREC& a, const ARCHIVEREC& b) { return ArchiveSortKey(a) < ArchiveSortKey(b); }

// Reads the records [first, first + count) of the file chunk by chunk.
template <typename Visit>
bool ForEachRecord(int fd, std::uint64_t first, std::uint64_t count, Visit visit) {
    // With a count of 0 the buffer is empty, the loop does not run and the result is true. When a
    // read fails, the visitor has already seen the earlier chunks, so a caller must not use what
    // it gathered.
    std::vector<BYTE> chunk(std::min<std::uint64_t>(count, kChunkRecords) * ARCHIVEREC_SIZE);
    for (std::uint64_t done = 0; done < count;) {
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(count - done, kChunkRecords));
        if (!platform::ReadFullAt(fd, chunk.data(), n * ARCHIVEREC_SIZE, (first + done) * ARCHIVEREC_SIZE))
            return false;
        for (std::size_t i = 0; i < n; ++i) {
            const BYTE* bytes = chunk.data() + i * ARCHIVEREC_SIZE;
            ARCHIVEREC r;
            if constexpr (std::endian::native == std::endian::little)
                std::memcpy(&r, bytes, ARCHIVEREC_SIZE);
            else
                r = DecodeArchiveRec(bytes);
            visit(r);
        }
        done += n;
    }
    return true;
}

// Sorts by key, equal keys in their order in the file, without a second
// block of records: the keys are sorted with their places and the records
// are moved along the cycles of that permutation.
void SortRun(std::vector<ARCHIVEREC>& run) {
    if (std::is_sorted(run.begin(), run.end(), KeyLess)) return;
    std::vector<std::uint64_t> order(run.size());
    // The key fills the upper 32 bits and the place the lower 32, so the plain sort below settles
    // equal keys by their place. This needs places that fit in 32 bits.
    for (std::size_t i = 0; i < run.size(); ++i) order[i] = std::uint64_t{ArchiveSortKey(run[i])} << 32 | i;
    std::sort(order.begin(), order.end());
    auto from = [&](std::size_t j) { return static_cast<std::size_t>(order[j] & 0xFFFFFFFFu); };
    // Keys 30, 10, 20 give the sources 1, 2, 0: record 0 is held, record 1 moves to place 0,
    // record 2 to place 1, and the held record closes the cycle at place 2.
    for (std::size_t i = 0; i < run.size(); ++i) {
        if (from(i) == i) continue;
        const ARCHIVEREC held = run[i];
        std::size_t j = i;
        for (;;) {
            const std::size_t k = from(j);
            // Marks place j as filled, so that the outer loop skips it instead of rotating the
            // cycle again. The source has to be read into k first.
            order[j] = j;
            if (k == i) {
                run[j] = held;
                break;
            }
            run[j] = run[k];
            j = k;
        }
    }
}

// Room for appends of the rest of the month without moving the run.
std::size_t WithSlack(std::size_t n) { return n + n / 8 + 64; }

}  // namespace

// Finds the first end mark by binary search; a record without one gives ARCHIVE_VALUE_COUNT.
int UsedValueCount(const ARCHIVEREC& r) {
    // The used values come first; everything after the first end mark is an
    // end mark too.
    int lo = 0, hi = ARCHIVE_VALUE_COUNT;
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (static_cast<WORD>(r.values[mid]) == ARCHIVE_VALUE_END)
            hi = mid;
        else
            lo = mid + 1;
    }
    return lo;
}

CArchDoc::CArchDoc(IUnitNames* names, const ArchDisplay& display)
    : CMonthlyFileDoc(CDataFileLists::kArchive, "kaf"), m_pNames(names) {
    SetDisplay(display);
}

// Replaces the document even when the file cannot be read: a failure leaves no runs and no items,
// and the generation still rises, so caches drop the old month.
bool CArchDoc::Open(const std::string& path) {
    SetPath(path);
    m_loadedBytes = 0;
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st{};
    const bool ok = fd >= 0 && fstat(fd, &st) == 0 && LoadWhole(fd, static_cast<std::uint64_t>(st.st_size)) &&
                    RememberFile(fd, static_cast<std::uint64_t>(st.st_size));
    if (fd >= 0) close(fd);
    if (!ok) {
        ClearRuns();
        m_items.clear();
        m_loadedBytes = 0;
    }
    AfterLoad();
    // Items must exist with their channel counts before they can be named, and before the view
    // settings can be matched to them by address.
    FillItemNames();
    LoadViewSettings();
    return ok;
}

bool CArchDoc::Refresh() {
    if (Path().empty()) return false;
    const int fd = open(Path().c_str(), O_RDONLY | O_CLOEXEC);
    // If the file still cannot be opened there, Open empties the document and returns false.
    if (fd < 0) return Open(Path());
    struct stat st{};
    bool ok = fstat(fd, &st) == 0;
    const auto size = static_cast<std::uint64_t>(st.st_size);
    // The tail path needs an earlier load, the same device and inode, and a file that has not
    // shrunk. A nonzero m_loadedBytes also keeps the offset of the last record from wrapping below
    // zero.
    bool appended = ok && m_loadedBytes > 0 && static_cast<unsigned long>(st.st_dev) == m_device &&
                    static_cast<unsigned long>(st.st_ino) == m_inode && size >= m_loadedBytes;
    if (appended) {
        // Device, inode and size can all fit although the file was rewritten in place, so the
        // bytes at the old end are compared too.
        std::array<BYTE, ARCHIVEREC_SIZE> last{};
        appended = platform::ReadFullAt(fd, last.data(), last.size(), m_loadedBytes - ARCHIVEREC_SIZE) &&
                   last == m_lastRecord;
    }
    ok = ok && (appended ? LoadTail(fd, size) : LoadWhole(fd, size)) && RememberFile(fd, size);
    close(fd);
    if (!ok) return Open(Path());
    AfterLoad();
    // LoadTail names new and widened items itself, while LoadWhole names none.
    if (!appended) FillItemNames();
    return true;
}

bool CArchDoc::RememberFile(int fd, std::uint64_t size) {
    struct stat st{};
    if (fstat(fd, &st) != 0) return false;
    m_device = static_cast<unsigned long>(st.st_dev);
    m_inode = static_cast<unsigned long>(st.st_ino);
    // The size is the caller's, not the one from this fstat, so it stays the size the load worked
    // from even if the file has grown since.
    m_dwFileSize = static_cast<DWORD>(size);
    if (m_loadedBytes >= ARCHIVEREC_SIZE)
        return platform::ReadFullAt(fd, m_lastRecord.data(), m_lastRecord.size(), m_loadedBytes - ARCHIVEREC_SIZE);
    return true;
}

void CArchDoc::ClearRuns() {
    // Swapping with an empty vector gives the memory back, which clear() would not do.
    for (auto& run : m_runs) std::vector<ARCHIVEREC>().swap(run);
    for (int k = 0; k < kArchiveKindCount; ++k) ForgetUnitIndex(k);
    m_nRecords = 0;
}

bool CArchDoc::LoadWhole(int fd, std::uint64_t size) {
    ClearRuns();
    // The division drops an incomplete record at the end. As m_loadedBytes stays a whole multiple
    // of the record size, a later Refresh starts at that record and reads it once it is complete.
    const std::uint64_t n = size / ARCHIVEREC_SIZE;
    // A first pass counts the kinds, so that each run is allocated once.
    std::array<std::size_t, kArchiveKindCount> counts{};
    if (!ForEachRecord(fd, 0, n, [&](const ARCHIVEREC& r) {
            if (r.kind < kArchiveKindCount) ++counts[r.kind];
        }))
        return false;
    // WithSlack adds an eighth plus 64 records, so 1000 records reserve room for 1189.
    for (int k = 0; k < kArchiveKindCount; ++k) m_runs[k].reserve(WithSlack(counts[k]));
    // Items are set to zero instead of erased, so units found again keep their colours and
    // visibility.
    for (auto& [address, item] : m_items) item.channelCount = 0;
    std::vector<BYTE> used(0x10000, 0);
    if (!ForEachRecord(fd, 0, n, [&](const ARCHIVEREC& r) {
            // Records of a kind beyond the known ones stay out of the runs but still count in
            // m_nRecords and for their unit's channels.
            if (r.kind < kArchiveKindCount) m_runs[r.kind].push_back(r);
            // The count is stored plus one: 0 means the unit was not seen, 1 that it was seen
            // without a value. The latter ends with a channel count of 0 and loses its item below.
            used[r.unit] = std::max<BYTE>(used[r.unit], static_cast<BYTE>(UsedValueCount(r) + 1));
        }))
        return false;
    for (auto& run : m_runs) SortRun(run);
    m_nRecords = static_cast<DWORD>(n);
    m_loadedBytes = n * ARCHIVEREC_SIZE;
    for (std::size_t a = 0; a < used.size(); ++a) {
        if (!used[a]) continue;
        CArchItem& item = m_items[static_cast<WORD>(a)];
        item.address = static_cast<WORD>(a);
        item.channelCount = static_cast<WORD>(used[a] - 1);
    }
    // Units that no longer occur lose their items.
    std::erase_if(m_items, [](const auto& entry) { return entry.second.channelCount == 0; });
    return true;
}

bool CArchDoc::LoadTail(int fd, std::uint64_t size) {
    const std::uint64_t first = m_loadedBytes / ARCHIVEREC_SIZE;
    const std::uint64_t n = size / ARCHIVEREC_SIZE;
    std::array<std::vector<ARCHIVEREC>, kArchiveKindCount> tails;
    // Keeps the tail in file order, unknown kinds included, for the update of the items after the
    // runs.
    std::vector<ARCHIVEREC> all;
    all.reserve(static_cast<std::size_t>(n - first));
    if (!ForEachRecord(fd, first, n - first, [&](const ARCHIVEREC& r) {
            if (r.kind < kArchiveKindCount) tails[r.kind].push_back(r);
            all.push_back(r);
        }))
        return false;
    for (int k = 0; k < kArchiveKindCount; ++k) {
        std::vector<ARCHIVEREC>& tail = tails[k];
        if (tail.empty()) continue;
        std::stable_sort(tail.begin(), tail.end(), KeyLess);
        std::vector<ARCHIVEREC>& run = m_runs[k];
        const std::size_t old = run.size();
        // Growing by at least the slack keeps a series of small appends from copying the whole run
        // each time.
        if (old + tail.size() > run.capacity()) run.reserve(std::max(old + tail.size(), WithSlack(old)));
        // Records that belong before the end of the run are merged into it;
        // usually they all come after it.
        const auto at = std::upper_bound(run.begin(), run.end(), tail.front(), KeyLess) - run.begin();
        run.insert(run.end(), tail.begin(), tail.end());
        if (static_cast<std::size_t>(at) < old) {
            ForgetUnitIndex(k);  // places behind the merge moved
            std::inplace_merge(run.begin() + at, run.begin() + static_cast<std::ptrdiff_t>(old), run.end(), KeyLess);
        }
    }
    // Only new items and items with more points need names: the others keep
    // theirs until a rename in a configuration names them all again.
    for (const ARCHIVEREC& r : all) {
        const auto count = static_cast<WORD>(UsedValueCount(r));
        CArchItem* item = FindItem(r.unit);
        // A record without values creates no item, just as LoadWhole keeps none, and a smaller
        // count never narrows an existing item.
        if (count == 0 || (item && item->channelCount >= count)) continue;
        if (!item) {
            item = &m_items[r.unit];
            item->address = r.unit;
        }
        // Must be set before NameItem, which fills point names only up to this count.
        item->channelCount = count;
        NameItem(*item);
    }
    m_nRecords = static_cast<DWORD>(n);
    m_loadedBytes = n * ARCHIVEREC_SIZE;
    return true;
}

void CArchDoc::AfterLoad() {
    ++m_nGeneration;
    // Works out a month window again, since the new month can differ in length: 28 days give 40320
    // minutes, 31 days 44640.
    SetDisplay(m_display);
}

// Without a name source, a configuration or a match, the unit and its points get numbered names,
// points counting from 1. A room list that is short or has blanks falls back point by point, and
// names past channelCount are cleared.
void CArchDoc::NameItem(CArchItem& item) {
    std::string name;
    std::vector<std::string> rooms;
    const bool found = m_pNames && !ConfigName().empty() &&
                       m_pNames->FindUnitName(ConfigName(), item.address, &name, &rooms);
    item.unitName = found ? name : res::FormatString(IDS_UNIT_NUMBER, item.address);
    for (int c = 0; c < ARCHIVE_VALUE_COUNT; ++c) {
        if (c >= item.channelCount)
            item.pointNames[c].clear();
        else if (found && static_cast<std::size_t>(c) < rooms.size() && !rooms[c].empty())
            item.pointNames[c] = rooms[c];
        else
            item.pointNames[c] = res::FormatString(IDS_ROOM_NUMBER, c + 1);
    }
}

void CArchDoc::FillItemNames() {
    for (auto& [address, item] : m_items) NameItem(item);
}

void CArchDoc::LoadViewSettings() {
    if (m_bViewSettingsLoaded) return;
    // Set before the read, so a failed read is not repeated, and opening another month does not
    // overwrite choices made in the meantime.
    m_bViewSettingsLoaded = true;
    ArchViewFile file;
    if (ConfigName().empty() || !ReadArchViewFile(ArchViewFilePath(ConfigName()), &file)) return;
    for (const ArchViewEntry& e : file.entries) {
        CArchItem* item = FindItem(e.address);
        if (!item) continue;
        item->visibleMask = e.visibleMask;
        // A colour beyond the table would index past the pens.
        for (int c = 0; c < ARCHIVE_VALUE_COUNT; ++c)
            item->colors[c] = std::min<WORD>(e.colors[c], kSeriesColorCount - 1);
    }
    if (file.hasLimits)
        for (int k = 0; k < kArchiveKindCount; ++k) SetYLimits(k, file.yMin[k], file.yMax[k]);
}

bool CArchDoc::SaveViewSettings() const {
    if (ConfigName().empty()) return false;
    ArchViewFile file;
    for (const auto& [address, item] : m_items) {
        ArchViewEntry e;
        e.address = address;
        e.visibleMask = item.visibleMask;
        e.colors = item.colors;
        file.entries.push_back(e);
    }
    file.yMin = m_yMin;
    file.yMax = m_yMax;
    return WriteArchViewFile(ArchViewFilePath(ConfigName()), file);
}

void CArchDoc::SetYLimits(int kind, LONG yMin, LONG yMax) {
    if (kind < 0 || kind >= kArchiveKindCount) return;
    // Limits from a file are kept to the range the range dialog can set, so
    // that the axis arithmetic cannot overflow, and ordered; equal limits
    // span nothing and fall back to the defaults.
    yMin = std::clamp<LONG>(yMin, -32768, 32767);
    yMax = std::clamp<LONG>(yMax, -32768, 32767);
    if (yMin > yMax) std::swap(yMin, yMax);
    // Clamping can make different limits equal: 40000 and 50000 both become 32767 and so give the
    // defaults of the kind.
    if (yMin == yMax) {
        yMin = kDefaultYMin[kind];
        yMax = kDefaultYMax[kind];
    }
    m_yMin[kind] = yMin;
    m_yMax[kind] = yMax;
}

void CArchDoc::SetDisplay(const ArchDisplay& display) {
    m_display = display;
    const int w = m_display.timeWindow;
    // A month window always spans this month, however long the last one was.
    if (w != 60 && w != 480 && w != 1440 && w != 10080) m_display.timeWindow = DaysOfMonth() * 1440;
    // YMin and YMax index by kind without a check, so the kinds of the panes are forced into range
    // here.
    for (int& kind : m_display.paneKind) kind = std::clamp(kind, 0, kArchiveKindCount - 1);
    m_display.consumptionMode = std::clamp(m_display.consumptionMode, 0, 2);
}

std::string CArchDoc::EventFilePath(WORD year, WORD month) const {
    return DataFolderFilePath(ConfigName(), year, month, "kef");
}

bool CArchDoc::SetSeriesVisible(WORD address, int point, bool visible, int color) {
    CArchItem* item = FindItem(address);
    if (!item || point < 0 || point >= ARCHIVE_VALUE_COUNT) return false;
    if (visible) {
        item->visibleMask |= 1u << point;
        item->colors[point] = static_cast<WORD>(color >= 0 && color < kSeriesColorCount ? color : 0);
    } else {
        item->visibleMask &= ~(1u << point);
        // Hiding also resets the colour, so a caller that shows the series again has to pass the
        // colour once more.
        item->colors[point] = 0;
    }
    return true;
}

bool CArchDoc::NoSeriesShown() const {
    return std::all_of(m_items.begin(), m_items.end(), [](const auto& e) { return e.second.visibleMask == 0; });
}

int CArchDoc::DaysOfMonth() const { return MonthDays(Year(), Month()); }

std::span<const ARCHIVEREC> CArchDoc::Run(int kind) const {
    if (kind < 0 || kind >= kArchiveKindCount) return {};
    return m_runs[kind];
}

void CArchDoc::ForgetUnitIndex(int kind) const {
    m_unitIndex[kind].clear();
    m_indexedRecords[kind] = 0;
}

// Indexes the records added since the last call, then looks the unit up. Places are pushed in
// ascending order and so follow the key order of the run. The span points into the index and must
// not be kept across a load or refresh. Although const, the call writes to the mutable index.
std::span<const DWORD> CArchDoc::UnitRecords(int kind, WORD address) const {
    if (kind < 0 || kind >= kArchiveKindCount) return {};
    const auto& run = m_runs[kind];
    auto& index = m_unitIndex[kind];
    // i refers to the stored count, so progress is remembered between calls; after ForgetUnitIndex
    // it starts again from 0.
    for (std::size_t& i = m_indexedRecords[kind]; i < run.size(); ++i) index[run[i].unit].push_back(static_cast<DWORD>(i));
    const auto it = m_unitIndex[kind].find(address);
    if (it == m_unitIndex[kind].end()) return {};
    return it->second;
}

CArchItem* CArchDoc::FindItem(WORD address) {
    const auto it = m_items.find(address);
    return it == m_items.end() ? nullptr : &it->second;
}

const CArchItem* CArchDoc::FindItem(WORD address) const {
    const auto it = m_items.find(address);
    return it == m_items.end() ? nullptr : &it->second;
}

std::size_t CArchDoc::MemoryUsed() const {
    std::size_t bytes = 0;
    // Capacity is counted instead of size, so the slack kept for appends is included.
    for (const auto& run : m_runs) bytes += run.capacity() * sizeof(ARCHIVEREC);
    for (const auto& index : m_unitIndex)
        for (const auto& [address, places] : index) bytes += places.capacity() * sizeof(DWORD) + 64;
    bytes += m_items.size() * (sizeof(CArchItem) + 64);
    return bytes;
}
