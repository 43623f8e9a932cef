// Groups and programs of a unit set as the lists show and edit them: the
// parts that need no unit.
#include <mutex>

#include "config/unit_set_doc.h"
#include "res/string_table.h"

namespace {

constexpr UINT kIdsGroupName = 58036;

// The smallest key from 1 that no record of the sorted list carries.
template <typename T>
WORD SmallestFreeKey(CKeyList<T>& list) {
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
        const WORD key = SmallestFreeKey(m_groups);
        if (!m_groups.Insert(key)) return;
        m_groups.Current()->m_strName = std::string(res::LoadString(kIdsGroupName)) + " " + std::to_string(key);
        m_nSelGroup = key;
    }
    SetModifiedFlag(true);
    UpdateAllViews(HINT_GROUPS);
    SetClientFlag(kAllClients, DOCSECT_GROUPS, TRUE, TRUE);
}

void CUnitSetDocBase::SetGroupName(const std::string& name) {
    if (m_nSelGroup >= 1 && !name.empty()) {
        std::lock_guard lock(m_csLists);
        if (CGroupRecord* group = m_groups.Find(static_cast<WORD>(m_nSelGroup))) group->m_strName = name;
    }
    SetModifiedFlag(true);
    UpdateAllViews(HINT_GROUPS);
    SetClientFlag(kAllClients, DOCSECT_GROUPS, TRUE, TRUE);
}

void CUnitSetDocBase::SetProgramName(const std::string& name) {
    if (m_nSelProgram >= 1 && !name.empty()) {
        std::lock_guard lock(m_csLists);
        if (CProgram* program = m_programs.Find(static_cast<WORD>(m_nSelProgram))) program->m_strName = name;
    }
    SetModifiedFlag(true);
    UpdateAllViews(HINT_PROGRAMS);
    SetClientFlag(kAllClients, DOCSECT_PROGRAMS, TRUE, TRUE);
}

std::vector<SetGroupRow> CUnitSetDocBase::ReadGroupRows() {
    std::vector<SetGroupRow> rows;
    {
        std::lock_guard lock(m_csLists);
        for (auto& node : m_groups) rows.push_back({node.key, node.record.m_strName, node.record.m_nDeviceType, 0});
    }
    // The counts take the unit locks: not while the lists are held.
    for (SetGroupRow& row : rows) row.count = CountRoomsInGroup(row.key);
    return rows;
}

std::vector<SetProgramRow> CUnitSetDocBase::ReadProgramRows() {
    std::vector<SetProgramRow> rows;
    {
        std::lock_guard lock(m_csLists);
        for (auto& node : m_programs) rows.push_back({node.key, node.record.m_strName, node.record.m_dwType, 0});
    }
    for (SetProgramRow& row : rows) row.usage = CountProgramUse(row.key);
    return rows;
}
