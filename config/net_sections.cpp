/*
 * Moves a unit-set document between server and clients, one section per message. Writing picks a
 * section pending in the client's mask, writes its number and content and then clears its flag;
 * with no document section pending, the data of one unit goes out instead. Reading takes the
 * number first and applies what follows, telling the views when lists or unit data changed. The
 * two methods must stay in step field by field, or a reader takes one field for another.
 */
#include "config/net_sections.h"

#include <bit>
#include <memory>
#include <new>

#include "config/g_kavrel_set_doc.h"
#include "config/kavrel_set_doc.h"
#include "units/unit_common.h"
#include "units/unit_host.h"

namespace {

// Built on first use, so start-up code of another file can already install an updater. It starts
// empty, and ReadNetSection tests for that before the call.
OtherDocumentsUpdater& Updater() {
    static OtherDocumentsUpdater updater;
    return updater;
}

// Declared without a body: a unit type with no specialization below fails to build instead of
// travelling with a wrong version.
template <typename TUnit>
constexpr WORD SectionVersion();
template <>
constexpr WORD SectionVersion<CGControlUnit>() { return kNetSectionVersionG; }
template <>
constexpr WORD SectionVersion<CControlUnit>() { return kNetSectionVersionOlder; }

// Both names of a family's version must stay equal; changing just one of them stops the build.
static_assert(kNetSectionVersionG == GSF_VERSION && kNetSectionVersionOlder == KSF_VERSION);

// Smallest records on the wire, so that a count can be checked against
// what is left of the message before anything is allocated.
constexpr unsigned kMinGroupBytes = 2 + 1 + 14;
// The 2 counts the key word, which is written ahead of a group or program and outside its
// Serialize. Units travel without a key, so their minimum covers the record alone.
constexpr unsigned kMinProgramBytes = 2 + 1 + kProgramBytes;
constexpr unsigned kMinUnitBytes = 8;

}  // namespace

// Replaces the function installed before; an empty one switches the telling off.
void SetOtherDocumentsUpdater(OtherDocumentsUpdater updater) { Updater() = std::move(updater); }

// Adds the start-up sections to whatever is already pending for the client, so that its next
// WriteNetSection calls find them.
void CUnitSetDocBase::OnClientConnected(WORD client) {
    {
        std::lock_guard lock(m_csMasks);
        if (client < m_clientMasks.size()) m_clientMasks[client] |= kNewClientDocMask;
    }
    MarkUnitsClientStatusChanged(client);
}

// The units are marked before the link is woken, so that it finds the work when it looks. A
// network client leaves the writing to the server.
void CUnitSetDocBase::WriteAllUnits() {
    if (units::IsNetClientMode()) return;
    MarkAllUnitsForWriting();
    WakeLink();
}

// Returns FALSE when no unit had data to send. The section number is in the archive by then, so
// the result, not the archive's length, tells whether there is a message.
template <typename TUnit>
BOOL CUnitSetDoc<TUnit>::WriteNetSection(WORD client, CArchive& ar) {
    constexpr WORD version = SectionVersion<TUnit>();
    DWORD mask = 0;
    if (client < GetClientCount()) mask = GetClientMask(client);
    // Only the document's own sections stand in its mask.
    mask &= (1u << DOCSECT_UNITS) | (1u << DOCSECT_GROUPS) | (1u << DOCSECT_PROGRAMS) | (1u << DOCSECT_LINK) |
            (1u << DOCSECT_STATUS);
    if (!mask) {
        ar << static_cast<WORD>(DOCSECT_UNITDATA);
        BOOL wrote = FALSE;
        {
            std::lock_guard lock(m_csUnits);
            // Stops at the first unit that wrote something, so one message carries one unit. The
            // reader expects that unit's address first.
            for (auto& node : m_units)
                if (node.record && node.record->WriteNetSection(client, ar)) {
                    wrote = TRUE;
                    break;
                }
        }
        SetClientFlag(client, DOCSECT_UNITDATA, FALSE, FALSE);
        return wrote;
    }
    // A section's number is its bit position, and the lowest goes first: a mask of binary 1010
    // gives section 1 now and section 3 on the next call. The mask is not zero here.
    const BYTE section = static_cast<BYTE>(std::countr_zero(mask));
    ar << static_cast<WORD>(section);
    switch (section) {
    case DOCSECT_UNITS: {
        std::lock_guard lock(m_csUnits);
        // Units go in list order; the reader numbers them 0, 1, 2 as they arrive.
        ar << static_cast<WORD>(m_units.GetCount());
        for (auto& node : m_units) node.record->Serialize(ar, version);
        break;
    }
    case DOCSECT_GROUPS: {
        std::lock_guard lock(m_csLists);
        ar << static_cast<WORD>(m_groups.GetCount());
        for (auto& node : m_groups) {
            ar << node.key;
            node.record.Serialize(ar, version);
        }
        break;
    }
    case DOCSECT_PROGRAMS: {
        std::lock_guard lock(m_csLists);
        ar << static_cast<WORD>(m_programs.GetCount());
        for (auto& node : m_programs) {
            ar << node.key;
            node.record.Serialize(ar, version);
        }
        break;
    }
    case DOCSECT_LINK:
        ar << static_cast<DWORD>(m_bConnected ? 1 : 0);
        break;
    case DOCSECT_STATUS: {
        std::lock_guard lock(m_csUnits);
        ar << static_cast<DWORD>(m_nStatusId) << m_wStatusAddress << m_wStatusValue1 << m_wStatusValue2
           << m_nPendingRead << m_nPendingWrite;
        break;
    }
    }
    // Reached only after the whole section was written: an archive exception leaves the flag
    // standing.
    SetClientFlag(client, section, FALSE, FALSE);
    return TRUE;
}

// Returns the section number, or -1 for an unknown client, an unknown section or a unit list sent
// to a server. Archive exceptions pass through to the caller.
template <typename TUnit>
int CUnitSetDoc<TUnit>::ReadNetSection(WORD client, CArchive& ar) {
    constexpr WORD version = SectionVersion<TUnit>();
    if (client >= GetClientCount()) return -1;
    WORD section = 0;
    ar >> section;
    const bool clientMode = units::IsNetClientMode();
    switch (section) {
    case DOCSECT_UNITS: {
        // The unit list decides which units the server's link talks to; a
        // server keeps its own and takes no list from a client.
        if (!clientMode) return -1;
        WORD count = 0;
        ar >> count;
        count = CheckedCount(ar, count, kMinUnitBytes);
        // Worker and link stop before the old units are removed and start after the new ones are
        // in, so that neither works on a list being replaced.
        StopWorker();
        CloseLink();
        {
            std::lock_guard lock(m_csUnits);
            RemoveAllUnits();
            for (WORD i = 0; i < count; ++i) {
                // The pointer owns the unit until AddUnit has accepted it, so an exception in
                // Serialize or a refusal frees it. A refusal ends the loop and keeps the units
                // added so far.
                std::unique_ptr<TUnit> unit(new (std::nothrow) TUnit);
                if (!unit) {
                    m_pHost->MessageBox(IDS_DOC_OUT_OF_MEMORY, IDS_DOC_ERROR, MB_ICONHAND, kNoTimeout);
                    break;
                }
                unit->Serialize(ar, version);
                if (!AddUnit(i, unit.get())) break;
                unit.release();
            }
            // The new units have to be given the client count before the list's lock is released.
            SetUnitsClientCount(GetClientCount());
        }
        UpdateAllViews(HINT_ALL);
        UpdateAllViews(HINT_ROOMS);
        SetClientFlag(client, DOCSECT_UNITS, TRUE, TRUE);
        if (OpensLinkOnFileOpen()) OpenLink();
        StartWorker();
        SetModifiedFlag(true);
        return section;
    }
    case DOCSECT_GROUPS:
    case DOCSECT_PROGRAMS: {
        WORD count = 0;
        {
            std::lock_guard lock(m_csLists);
            ar >> count;
            if (section == DOCSECT_GROUPS) {
                count = CheckedCount(ar, count, kMinGroupBytes);
                m_groups.RemoveAll();
                for (WORD i = 0; i < count; ++i) {
                    WORD key = 0;
                    ar >> key;
                    // Insert makes the new node the current one, which is why Current() on the
                    // next line is the record for this key.
                    if (!m_groups.Insert(key)) throw CArchiveException(CArchiveException::generic);
                    m_groups.Current()->Serialize(ar, version);
                }
            } else {
                count = CheckedCount(ar, count, kMinProgramBytes);
                m_programs.RemoveAll();
                for (WORD i = 0; i < count; ++i) {
                    WORD key = 0;
                    ar >> key;
                    if (!m_programs.Insert(key)) throw CArchiveException(CArchiveException::generic);
                    m_programs.Current()->Serialize(ar, version);
                }
            }
        }
        UpdateAllViews(section == DOCSECT_GROUPS ? HINT_GROUPS : HINT_PROGRAMS);
        SetClientFlag(client, static_cast<BYTE>(section), TRUE, TRUE);
        SetModifiedFlag(true);
        return section;
    }
    case DOCSECT_UNITDATA: {
        WORD address = 0;
        ar >> address;
        if (TUnit* unit = GetUnitByAddress(address)) {
            const DWORD hint = unit->ReadNetSection(client, ar);
            if (hint != kNetSectionRefused) {
                // The low word is the hint for the views; a nonzero high word also concerns other
                // documents. For example 0x00010004 gives the views hint 4 and calls the updater
                // with 4.
                UpdateAllViews(hint & 0xFFFF);
                if ((hint >> 16) != 0 && Updater()) Updater()(this, hint & 0xFFFF);
            }
        }
        // The unit's programs may have changed with its data.
        SetClientFlag(client, DOCSECT_PROGRAMS, TRUE, TRUE);
        SetModifiedFlag(true);
        return section;
    }
    case DOCSECT_LINK: {
        DWORD state = 0;
        ar >> state;
        // A client only records the state it is told, while a server takes it as an order to open
        // or close its link.
        if (clientMode) {
            m_bConnected = state;
        } else if (state) {
            OpenLink();
        } else {
            CloseLink();
        }
        return section;
    }
    case DOCSECT_STATUS: {
        {
            std::lock_guard lock(m_csUnits);
            DWORD id = 0;
            // The id is read into a DWORD, the width it was written with, and then assigned to the
            // member.
            ar >> id >> m_wStatusAddress >> m_wStatusValue1 >> m_wStatusValue2 >> m_nPendingRead >> m_nPendingWrite;
            m_nStatusId = id;
        }
        SetClientFlag(client, DOCSECT_STATUS, TRUE, TRUE);
        return section;
    }
    default:
        return -1;
    }
}

// The bodies stand in this file, so both families are instantiated here. A further family needs
// its own pair and a SectionVersion.
template BOOL CUnitSetDoc<CGControlUnit>::WriteNetSection(WORD, CArchive&);
template int CUnitSetDoc<CGControlUnit>::ReadNetSection(WORD, CArchive&);
template BOOL CUnitSetDoc<CControlUnit>::WriteNetSection(WORD, CArchive&);
template int CUnitSetDoc<CControlUnit>::ReadNetSection(WORD, CArchive&);
