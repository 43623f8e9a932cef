// Groups and programs of a unit set as the lists show and edit them: the
// parts that need no unit.
#include <algorithm>
#include <iterator>
#include <mutex>

#include "config/unit_set_doc.h"
#include "res/string_table.h"

namespace {

// Hands out free keys, adds and renames records, and copies the group and program lists into rows
// for display. The lists are shared under m_csLists. An edit changes its record under that lock,
// releases it, and then marks the document modified, refreshes the views and flags the section for
// the clients. The usage numbers in the rows come from the unit side, through CountRoomsInGroup
// and CountProgramUse.
constexpr UINT kIdsGroupName = 58036;

// The smallest key from 1 that no record of the sorted list carries.
template <typename T>
WORD SmallestFreeKey(CKeyList<T>& list) {
    // Relies on ascending order: keys 1, 2, 4 raise the candidate to 3, and 4 then ends the
    // search. An empty list gives 1.
    WORD key = 1;
    for (auto& node : list) {
        if (node.key == key)
            ++key;
        else if (node.key > key)
            break;
    }
    return key;
}

}  // namespace

// The key is free only as long as the lock is held; a caller that goes on to insert it must hold
// m_csLists around both steps.
WORD CUnitSetDocBase::SmallestFreeProgramKey() {
    std::lock_guard lock(m_csLists);
    return SmallestFreeKey(m_programs);
}

WORD CUnitSetDocBase::SmallestFreeGroupKey() {
    std::lock_guard lock(m_csLists);
    return SmallestFreeKey(m_groups);
}

void CUnitSetDocBase::AddGroup() {
    {
        std::lock_guard lock(m_csLists);
        // Search and insertion share one lock, so no other thread can take the key in between.
        const WORD key = SmallestFreeKey(m_groups);
        if (!m_groups.Insert(key)) return;
        // Insert leaves the new record as the current one. Its name is the group word and the key,
        // so key 3 gives that word followed by " 3".
        m_groups.Current()->m_strName = std::string(res::LoadString(kIdsGroupName)) + " " + std::to_string(key);
        m_nSelGroup = key;
    }
    SetModifiedFlag(true);
    UpdateAllViews(HINT_GROUPS);
    SetClientFlag(kAllClients, DOCSECT_GROUPS, TRUE, TRUE);
}

// An empty name or a key below 1 leaves the records as they are. The notices go out after the lock
// is released, in either case.
template <typename T>
void CUnitSetDocBase::RenameRecord(CKeyList<T>& list, int key, const std::string& name, DWORD hint, BYTE section) {
    if (key >= 1 && !name.empty()) {
        std::lock_guard lock(m_csLists);
        if (T* record = list.Find(static_cast<WORD>(key))) record->m_strName = name;
    }
    SetModifiedFlag(true);
    UpdateAllViews(hint);
    SetClientFlag(kAllClients, section, TRUE, TRUE);
}

void CUnitSetDocBase::SetGroupName(const std::string& name) {
    RenameRecord(m_groups, m_nSelGroup, name, HINT_GROUPS, DOCSECT_GROUPS);
}

void CUnitSetDocBase::SetProgramName(const std::string& name) {
    RenameRecord(m_programs, m_nSelProgram, name, HINT_PROGRAMS, DOCSECT_PROGRAMS);
}

namespace {

// One row per record under the list lock; then the counts, which take the
// unit locks and so come after the lists are released.
template <typename Row, typename T, typename Make, typename Count>
std::vector<Row> ReadKeyedRows(std::recursive_mutex& lists, CKeyList<T>& list, Make make, Count count) {
    std::vector<Row> rows;
    {
        std::lock_guard lock(lists);
        for (auto& node : list) rows.push_back(make(node.key, node.record));
    }
    // The rows are copies, so a record deleted after the first pass still has its row here.
    for (Row& row : rows) count(row);
    return rows;
}

}  // namespace

std::vector<SetGroupRow> CUnitSetDocBase::ReadGroupRows() {
    return ReadKeyedRows<SetGroupRow>(
        m_csLists, m_groups,
        [](WORD key, const CGroupRecord& g) { return SetGroupRow{key, g.m_strName, g.m_nDeviceType, 0}; },
        [this](SetGroupRow& row) { row.count = CountRoomsInGroup(row.key); });
}

std::vector<SetProgramRow> CUnitSetDocBase::ReadProgramRows() {
    return ReadKeyedRows<SetProgramRow>(
        m_csLists, m_programs,
        [](WORD key, const CProgram& p) {
            SetProgramRow row{key, p.m_strName, p.m_dwType, 0, {}};
            // std::copy checks no bounds: row.data must be at least as long as m_abData.
            std::copy(std::begin(p.m_abData), std::end(p.m_abData), row.data.begin());
            return row;
        },
        [this](SetProgramRow& row) { row.usage = CountProgramUse(row.key); });
}
