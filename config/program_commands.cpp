/*
 * Edits the week programs of a set in two ways: a common program's definition, copied into the
 * slots that carry its key, and the slots of the unit whose room is selected. Both work on a copy:
 * the locks are held while it is taken, released while the user edits and taken again to store the
 * result. The templates hold the steps once, the two family structures supply what differs, and
 * the functions at the end choose the family by document type. Where both locks are needed, the
 * unit's is taken before the list lock.
 */
#include "config/program_commands.h"

#include <cstring>
#include <mutex>

#include "archive/archive_records.h"
#include "config/archive_sink.h"
#include "config/g_kavrel_set_doc.h"
#include "config/kavrel_set_doc.h"
#include "config/set_names.h"
#include "res/string_table.h"
#include "units/control_unit.h"
#include "units/g_control_unit.h"

namespace {

std::string Text(UINT id) { return std::string(res::LoadString(id)); }

// What differs between the families in these commands.
struct GFamily {
    using Doc = CGKavrelSetDoc;
    using Unit = CGControlUnit;
    static constexpr UINT kSlots = CGControlUnit::kSlots;
    // The slots and programs carry their own types.
    static constexpr bool kTyped = true;
    static BYTE* Values(Unit& u, UINT s) { return u.m_aaPrograms[s]; }
    static void MarkSlot(Unit& u, UINT s) { u.MarkBlock(u.m_aaPrograms[s], BLOCK_WRITE, TRUE, FALSE); }
    static int SlotType(UINT s) { return GetProgramTypeOfSlot(s); }
    static std::string OwnLabel(UINT s) { return FormatSlotName(s, false); }
    static void ReleaseUnusedSlots(Unit& u) { u.UpdateProgramSlots(); }
    // A unit with boilers that cannot run them is not browsed (the check
    // posts its own warning).
    static bool MayBrowse(Unit& u) { return u.CheckCapabilities(CAPS_NEED_BOILERS) != FALSE; }
};

// Slots and programs carry no type here, so all count as hourly. Own slots share one label, and no
// unit is turned away from browsing.
struct OlderFamily {
    using Doc = CKavrelSetDoc;
    using Unit = CControlUnit;
    static constexpr UINT kSlots = CControlUnit::kSlots;
    static constexpr bool kTyped = false;
    static BYTE* Values(Unit& u, UINT s) { return u.m_abPrograms[s]; }
    static void MarkSlot(Unit& u, UINT s) { u.MarkBlocks(u.m_abPrograms[s], BLOCK_WRITE, 1, FALSE); }
    static int SlotType(UINT) { return PROGTYPE_HOURS; }
    static std::string OwnLabel(UINT) { return Text(IDS_SLOT_OWN); }
    static void ReleaseUnusedSlots(Unit& u) { u.ReleaseUnusedPrograms(); }
    static bool MayBrowse(Unit&) { return true; }
};

// Events number slots from 1, so slot index 0 is logged as 1. A set that does not log events stays
// silent.
void LogProgramChange(CUnitSetDocBase& doc, WORD address, UINT slot0) {
    if (doc.m_bLogEvents)
        CurrentArchiveSink().LogEvent(doc.m_strName.c_str(), address, EVENT_PROGRAM_CHANGE, static_cast<WORD>(slot0 + 1));
}

// Values differ from the slot's: copies them, marks the slot's block and
// logs the change. Returns whether they differed.
template <typename F>
bool StoreSlotValues(CUnitSetDocBase& doc, typename F::Unit& unit, UINT s, const BYTE* values) {
    BYTE* slot = F::Values(unit, s);
    // The caller holds the unit's lock. Equal values end here, so an unchanged slot is neither
    // marked nor logged.
    if (std::memcmp(slot, values, kProgramBytes) == 0) return false;
    std::memcpy(slot, values, kProgramBytes);
    F::MarkSlot(unit, s);
    LogProgramChange(doc, unit.m_wAddress, s);
    return true;
}

// The list lock covers only the copying, not the time the user spends in run. The key is carried
// across instead of the pointer, because the program may be gone afterwards;
// ApplyProgramDefinition looks it up again.
template <typename F>
bool DefineSelected(typename F::Doc& doc, const ProgramSettingsRunner& run) {
    if (!CanDefineProgram(doc) || !run) return false;
    const WORD key = static_cast<WORD>(doc.m_nSelProgram);
    std::string name;
    int type = PROGTYPE_HOURS;
    BYTE data[kProgramBytes];
    {
        std::lock_guard lock(doc.m_csLists);
        const CProgram* program = doc.m_programs.Find(key);
        if (!program) return false;
        name = program->m_strName;
        if (F::kTyped) type = static_cast<int>(program->m_dwType);
        std::memcpy(data, program->m_abData, kProgramBytes);
    }
    // The runner edits the local copy, so when it returns false the set is as it was.
    if (!run(name, type, data)) return false;
    return ApplyProgramDefinition(doc, key, data);
}

template <typename F>
bool ApplyDefinition(typename F::Doc& doc, WORD key, const BYTE* data) {
    {
        std::lock_guard lock(doc.m_csLists);
        CProgram* program = doc.m_programs.Find(key);
        // A program that is gone, or whose values are the same already, ends the command before a
        // unit is touched.
        if (!program || std::memcmp(program->m_abData, data, kProgramBytes) == 0) return false;
        std::memcpy(program->m_abData, data, kProgramBytes);
    }
    // The list lock has been released by now. LoadSlots and ApplySlots take it while holding a
    // unit's lock, so taking unit locks under it here could deadlock with them.
    doc.ForEachUnit([&](typename F::Unit& unit) {
        if (!unit.Lock()) return;
        for (UINT s = 0; s < F::kSlots; ++s) {
            // Does not stop at the first match, as several slots of a unit can carry the same key.
            if (unit.m_awSlotIds[s] != key) continue;
            // Every slot of the program is written and logged, also one
            // that happened to hold the new values already.
            std::memcpy(F::Values(unit, s), data, kProgramBytes);
            F::MarkSlot(unit, s);
            LogProgramChange(doc, unit.m_wAddress, s);
        }
        unit.Unlock();
    });
    // The link is woken once, after the slots have been marked.
    doc.WakeLink();
    doc.SetModifiedFlag(true);
    doc.UpdateAllViews(HINT_PROGRAMDATA);
    // Makes the program list pending for the network clients, which get it through
    // WriteNetSection.
    doc.SetClientFlag(kAllClients, DOCSECT_PROGRAMS, TRUE, TRUE);
    return true;
}

// The upper 16 bits of the selection hold the unit index: 0x00020005 gives unit index 2. A
// negative selection means none and must be caught before the shift.
template <typename F>
typename F::Unit* SelectedUnit(typename F::Doc& doc) {
    if (doc.m_nSelRoom < 0) return nullptr;
    return doc.GetUnitByIndex(doc.m_nSelRoom >> 16);
}

// Fills a local structure and hands it over at the end, so a failed load leaves the caller's slots
// unchanged.
template <typename F>
bool LoadSlots(typename F::Doc& doc, UnitProgramSlots* slots) {
    typename F::Unit* unit = SelectedUnit<F>(doc);
    if (!unit || !F::MayBrowse(*unit)) return false;
    if (!unit->Lock()) return false;
    UnitProgramSlots s;
    s.unitName = unit->m_strName;
    s.slotCount = F::kSlots;
    s.values.resize(F::kSlots);
    s.types.resize(F::kSlots);
    s.editable.resize(F::kSlots);
    s.labels.resize(F::kSlots);
    // 0 means that no common program has been made from the slot in this browsing; MakeCommon puts
    // the new key here.
    s.newIds.assign(F::kSlots, 0);
    {
        // Held over the whole loop, so that the names of all slots come from one state of the
        // list.
        std::lock_guard lists(doc.m_csLists);
        for (UINT i = 0; i < F::kSlots; ++i) {
            std::memcpy(s.values[i].data(), F::Values(*unit, i), kProgramBytes);
            s.types[i] = F::SlotType(i);
            const WORD id = unit->m_awSlotIds[i];
            // Id 0 is an own program and 0xFFFF an unused slot; both can be edited here. Another
            // id is a common program's key, whose values are changed through its definition.
            s.editable[i] = id == 0 || id == 0xFFFF ? 1 : 0;
            if (id == 0) {
                s.labels[i] = F::OwnLabel(i);
            } else if (id == 0xFFFF) {
                s.labels[i] = F::OwnLabel(i) + " - " + Text(IDS_SLOT_UNUSED);
            } else {
                s.labels[i] = Text(IDS_SLOT_COMMON) + " - ";
                // A key missing from the list leaves the label without a name after the dash.
                if (const CProgram* program = doc.m_programs.Find(id)) s.labels[i] += program->m_strName;
            }
        }
    }
    unit->Unlock();
    *slots = std::move(s);
    return true;
}

// Adds the program to the set at once but only notes its key in the copy; the unit names it when
// ApplySlots runs. Abandoning the browser therefore leaves the new program in the set.
template <typename F>
bool MakeCommon(typename F::Doc& doc, UnitProgramSlots& slots, UINT s) {
    if (s >= slots.slotCount || s >= slots.values.size()) return false;
    WORD key = 0;
    const int type = F::kTyped ? slots.types[s] : PROGTYPE_HOURS;
    CProgram* program = doc.AddProgram(type, &key, slots.values[s].data());
    if (!program) return false;
    slots.newIds[s] = key;
    // The slot now shows a common program, so it is locked against editing, and ApplySlots goes by
    // its key instead of storing the values as an own program.
    slots.editable[s] = 0;
    std::lock_guard lock(doc.m_csLists);
    slots.labels[s] = program->m_strName;
    return true;
}

template <typename F>
bool ApplySlots(typename F::Doc& doc, const UnitProgramSlots& slots) {
    typename F::Unit* unit = SelectedUnit<F>(doc);
    // A copy made for the other family has a different slot count or none that fits, and is
    // refused before its slots are indexed.
    if (!unit || slots.slotCount != F::kSlots || slots.values.size() != F::kSlots) return false;
    if (!unit->Lock()) return false;
    bool changed = false;
    for (UINT s = 0; s < F::kSlots; ++s) {
        if (slots.editable[s]) {
            // The |= calls StoreSlotValues even when changed is already true; a short-circuiting
            // || would skip the slots after the first change.
            changed |= StoreSlotValues<F>(doc, *unit, s, slots.values[s].data());
            continue;
        }
        // A slot that was common before browsing has no new key and stays as it is. A slot that is
        // unused in the unit by now does not take the key either.
        if (unit->m_awSlotIds[s] == 0xFFFF || slots.newIds[s] == 0) continue;
        const WORD key = slots.newIds[s];
        if (unit->m_awSlotIds[s] != key) {
            unit->m_awSlotIds[s] = key;
            changed = true;
        }
        // The slot now names the common program: it takes the program's
        // values too, so that the two never disagree.
        BYTE values[kProgramBytes];
        // The copy's values are the fallback if the new program has left the list since it was
        // made.
        std::memcpy(values, slots.values[s].data(), kProgramBytes);
        {
            std::lock_guard lists(doc.m_csLists);
            if (const CProgram* program = doc.m_programs.Find(key))
                std::memcpy(values, program->m_abData, kProgramBytes);
        }
        changed |= StoreSlotValues<F>(doc, *unit, s, values);
    }
    // Runs after the loop, when the slot ids are final, and still under the unit's lock.
    F::ReleaseUnusedSlots(*unit);
    unit->Unlock();
    // The link and the views are told after the unit's lock is released, and not at all when
    // nothing differed.
    if (changed) {
        doc.WakeLink();
        doc.SetModifiedFlag(true);
        doc.UpdateAllViews(HINT_PROGRAMDATA);
    }
    return changed;
}

// The callback refers to this function's slots, so the browser may call it only until it returns.
// What it changes there is what ApplySlots then reads. No lock taken here is held while the
// browser runs.
template <typename F>
bool Browse(typename F::Doc& doc, const UnitProgramBrowser& browse) {
    if (!CanBrowseUnitPrograms(doc) || !browse) return false;
    UnitProgramSlots slots;
    if (!LoadSlots<F>(doc, &slots)) return false;
    const MakeCommonProgram makeCommon = [&doc, &slots](UINT s) { return MakeCommon<F>(doc, slots, s); };
    if (!browse(slots, makeCommon)) return false;
    return ApplySlots<F>(doc, slots);
}

}  // namespace

bool CanDefineProgram(const CUnitSetDocBase& doc) { return doc.m_nSelProgram >= 1 && doc.m_nListMode == 2; }

// 0 is a valid selection, in unit index 0, so only negative values mean that no room is selected.
bool CanBrowseUnitPrograms(const CUnitSetDocBase& doc) { return doc.m_nSelRoom >= 0; }

// The templates are private to this file; these overloads are the way in, and the document's type
// selects the family.
bool DefineSelectedProgram(CGKavrelSetDoc& doc, const ProgramSettingsRunner& run) {
    return DefineSelected<GFamily>(doc, run);
}
bool DefineSelectedProgram(CKavrelSetDoc& doc, const ProgramSettingsRunner& run) {
    return DefineSelected<OlderFamily>(doc, run);
}
bool ApplyProgramDefinition(CGKavrelSetDoc& doc, WORD key, const BYTE* data) {
    return ApplyDefinition<GFamily>(doc, key, data);
}
bool ApplyProgramDefinition(CKavrelSetDoc& doc, WORD key, const BYTE* data) {
    return ApplyDefinition<OlderFamily>(doc, key, data);
}
bool BrowseUnitPrograms(CGKavrelSetDoc& doc, const UnitProgramBrowser& browse) { return Browse<GFamily>(doc, browse); }
bool BrowseUnitPrograms(CKavrelSetDoc& doc, const UnitProgramBrowser& browse) {
    return Browse<OlderFamily>(doc, browse);
}
// The steps of BrowseUnitPrograms one by one: load the slots, make common programs from some if
// wanted, then apply the same structure.
bool LoadUnitProgramSlots(CGKavrelSetDoc& doc, UnitProgramSlots* slots) { return LoadSlots<GFamily>(doc, slots); }
bool LoadUnitProgramSlots(CKavrelSetDoc& doc, UnitProgramSlots* slots) { return LoadSlots<OlderFamily>(doc, slots); }
bool MakeCommonProgramFromSlot(CGKavrelSetDoc& doc, UnitProgramSlots& slots, UINT slot0) {
    return MakeCommon<GFamily>(doc, slots, slot0);
}
bool MakeCommonProgramFromSlot(CKavrelSetDoc& doc, UnitProgramSlots& slots, UINT slot0) {
    return MakeCommon<OlderFamily>(doc, slots, slot0);
}
bool ApplyUnitProgramSlots(CGKavrelSetDoc& doc, const UnitProgramSlots& slots) {
    return ApplySlots<GFamily>(doc, slots);
}
bool ApplyUnitProgramSlots(CKavrelSetDoc& doc, const UnitProgramSlots& slots) {
    return ApplySlots<OlderFamily>(doc, slots);
}
