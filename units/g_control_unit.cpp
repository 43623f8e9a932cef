/*
 * Holds one control unit's data in plain members and keeps read, write and change marks about it.
 * The constructor sets defaults, then BuildBlockMap ties ranges of unit memory to those members; a
 * mark is a flag bit on a block, found by member pointer or unit address through two sorted
 * indexes. A write mark that is not quiet also marks the block's section for the clients.
 * WriteNetSection drains these marks one section per call, and ReadNetSection applies what
 * arrives. Serialize stores block flags by index, so the map must exist before a load. Operations
 * nest under one lock and rely on it being re-entrant.
 */
#include "units/g_control_unit.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>

#include "foundation/archive.h"
#include "platform/clock.h"
#include "res/string_table.h"
#include "units/unit_host.h"

static_assert(std::endian::native == std::endian::little,
              "value arrays are copied to and from the little-endian stored form as bytes");

const BYTE g_anBlockKindSize[8] = {0, 1, 1, 1, 2, 2, 4, 4};

std::atomic<int> CGControlUnit::s_nLiving{0};

namespace {
constexpr unsigned kIdsUnitName = 58038;
constexpr unsigned kIdsRoomName = 58034;
// Both kinds index g_anBlockKindSize: 2 gives one byte per element and 5 gives two, so the
// consumption block of 28 words spans 56 bytes, the size of m_awConsumption.
constexpr BYTE kKindByte = 2;
constexpr BYTE kKindWord = 5;
}  // namespace

CGControlUnit::CGControlUnit() {
    // The number is the count of living units, not a serial number: the destructor lowers it, so a
    // number can come back later. It serves as the default address and in the default names;
    // device 0 of unit 3 gets the suffix " 3/01".
    const int counter = ++s_nLiving;
    m_wAddress = static_cast<WORD>(counter);

    char suffix[32];
    std::snprintf(suffix, sizeof suffix, " %d", counter);
    m_strName = std::string(res::LoadString(kIdsUnitName)) + suffix;
    const std::string room(res::LoadString(kIdsRoomName));
    for (int i = 0; i < kMaxDevices; ++i) {
        std::snprintf(suffix, sizeof suffix, " %d/%02d", counter, i + 1);
        m_astrDeviceNames[i] = room + suffix;
        m_anDeviceTypes[i] = DEVTYPE_ROOM;
        m_awGroupIds[i] = 0;
        m_awActualValues[i] = static_cast<WORD>(g_aDeviceRange[DEVTYPE_ROOM].minimum);
        m_awRequiredArchived[i] = static_cast<WORD>(g_aDeviceRange[DEVTYPE_ROOM].minimum);
        m_awAverageValues[i] = static_cast<WORD>(g_aDeviceRange[DEVTYPE_ROOM].minimum);
        m_awRegulationArchived[i] = 0xFFFF;
        for (BYTE& d : m_aaWeek[i]) d = 20;
    }

    for (int s = 0; s < kSlots; ++s) {
        // Every slot gets usable program data even while it is free, in the layout its program
        // type needs: one value repeated over the block for PROGTYPE_HOURS, three-byte segments
        // with the value first for the others.
        m_awSlotIds[s] = kFreeSlot;
        const int type = GetProgramTypeOfSlot(static_cast<UINT>(s));
        if (type == PROGTYPE_HOURS) {
            std::memset(m_aaPrograms[s], 20, kProgramBytes);
            continue;
        }
        const BYTE value = type == PROGTYPE_PERIODS ? 150 : type == PROGTYPE_BOILER ? 50 : kSwitchOn;
        for (int i = 0; i < kProgramSegments; ++i) {
            m_aaPrograms[s][3 * i] = value;
            m_aaPrograms[s][3 * i + 1] = 24;
            m_aaPrograms[s][3 * i + 2] = 0;
        }
    }
    // The one slot that does not start out free. It has to follow the loop, which would set it
    // back to kFreeSlot.
    m_awSlotIds[19] = kOwnProgram;

    for (int l = 0; l < kLevels; ++l) {
        m_aExchange[l] = {1, 1, 0, 0};
        m_aOverlayStart[l] = {0, 0, 1, 1, 0};
        m_aOverlayEnd[l] = {0, 0, 1, 1, 0};
        m_anPhoneHours[l] = 1;
    }
    for (DWORD& t : m_adwLastArchiveTime) t = 0xFFFFFFFF;

    const SYSTEMTIME now = platform::GetLocalTime();
    // Picks the five-minute record for the current minute: at minute 37 the index is 7 and the
    // address 2882 + 60 * 7 = 3302. Minutes 55 to 59 give index 11 and 3542, which is
    // kFiveMinuteLogLast, so the address stays inside the log.
    m_wSpecialReadAddr = static_cast<WORD>(kFiveMinuteLogFirst + kFiveMinuteRecordBytes * (now.wMinute / 5));
    m_wSpecialReadCount = kFiveMinuteRecordBytes;

    SetClientCount(units::GetNetClientCount());
    BuildBlockMap();
    UpdateUnusedBlocks();
}

CGControlUnit::~CGControlUnit() { --s_nLiving; }

// ---- Block map ------------------------------------------------------------------

void CGControlUnit::AddBlock(WORD address, WORD count, WORD flags, signed char section, BYTE kind, void* data) {
    // There is no bounds test. BuildBlockMap adds exactly 100 blocks, which fills m_aBlocks to
    // kBlockCount, so one more block needs a larger constant.
    UNITBLOCK& b = m_aBlocks[m_nBlockCount++];
    b.wAddress = address;
    b.wFlags = flags;
    b.wCount = count;
    b.nSection = section;
    b.nKind = kind;
    b.pData = data;
}

// The order of the AddBlock calls is part of the file record, because Serialize stores and
// restores flags by block index; inserting a block in the middle would shift the flags of all
// later ones. The blocks point into this object, which is why it cannot be copied.
void CGControlUnit::BuildBlockMap() {
    m_nBlockCount = 0;
    constexpr WORD D = BLOCK_DISPLAY;
    // These blocks carry a read request from the start. BLOCK_EXPLICIT keeps MarkAllBlocks from
    // requesting them again, so later reads come from calls that name the block, such as
    // RequestLevelFlagsRead.
    constexpr WORD levelFlags = BLOCK_READ | BLOCK_DISPLAY | BLOCK_UNITSTATE | BLOCK_EXPLICIT;
    // The four program loops cover one unbroken range of unit memory: 20 programs of 24 bytes end
    // at 0x6E0, where the second loop starts, and so on up to 0x8C0. Each slot is a block of its
    // own, so one program can be marked without the rest.
    for (int i = 0; i < 20; ++i)
        AddBlock(static_cast<WORD>(0x500 + 24 * i), 24, D, NETSECT_PROGRAMS, kKindByte, m_aaPrograms[i]);
    for (int i = 0; i < 10; ++i)
        AddBlock(static_cast<WORD>(0x6E0 + 24 * i), 24, D, NETSECT_PROGRAMS, kKindByte, m_aaPrograms[20 + i]);
    for (int i = 0; i < 5; ++i)
        AddBlock(static_cast<WORD>(0x7D0 + 24 * i), 24, D, NETSECT_PROGRAMS, kKindByte, m_aaPrograms[30 + i]);
    for (int i = 0; i < 5; ++i)
        AddBlock(static_cast<WORD>(0x848 + 24 * i), 24, D, NETSECT_PROGRAMS, kKindByte, m_aaPrograms[35 + i]);
    for (int i = 0; i < kMaxDevices; ++i)
        AddBlock(static_cast<WORD>(0x908 + 7 * i), 7, D | BLOCK_RESLOTS, NETSECT_WEEK, kKindByte, m_aaWeek[i]);
    for (int l = 0; l < kLevels; ++l)
        AddBlock(static_cast<WORD>(0xE12 + 4 * l), 4, D, NETSECT_EXCHANGE, kKindByte, &m_aExchange[l]);
    AddBlock(0xE22, 1, levelFlags, NETSECT_EXCHANGE, kKindByte, &m_nExchangeFlags);
    for (int l = 0; l < kLevels; ++l) {
        AddBlock(static_cast<WORD>(0x9E8 + 10 * l), 5, D, NETSECT_OVERLAY, kKindByte, &m_aOverlayStart[l]);
        AddBlock(static_cast<WORD>(0x9ED + 10 * l), 5, D, NETSECT_OVERLAY, kKindByte, &m_aOverlayEnd[l]);
        AddBlock(static_cast<WORD>(0xA1A + 28 * l), 28, D | BLOCK_RESLOTS, NETSECT_OVERLAY, kKindByte,
                 m_aaOverlaySlots[l]);
    }
    AddBlock(0xA10, 1, levelFlags, NETSECT_OVERLAY, kKindByte, &m_nOverlayFlags);
    for (int l = 0; l < kLevels; ++l) {
        AddBlock(static_cast<WORD>(0xA8A + l), 1, D | BLOCK_EXPLICIT, NETSECT_PHONE, kKindByte, &m_anPhoneHours[l]);
        AddBlock(static_cast<WORD>(0xA8E + 28 * l), 28, D | BLOCK_RESLOTS, NETSECT_PHONE, kKindByte,
                 m_aaPhoneSlots[l]);
    }
    AddBlock(0xA11, 1, levelFlags, NETSECT_PHONE, kKindByte, &m_nPhoneFlags);
    AddBlock(0x148, 28, BLOCK_EXPLICIT, NETSECT_STATUS, kKindByte, m_anRegulation);
    AddBlock(kConsumptionAddress, 28, BLOCK_READ | D | BLOCK_NOWRITE, NETSECT_STATUS, kKindWord, m_awConsumption);
    AddBlock(0x1FF, 1, BLOCK_EXPLICIT, NETSECT_RESET, kKindByte, &m_nResetRequest);
    AddBlock(0xB0A, 1, BLOCK_READ | BLOCK_NOWRITE, NETSECT_CAPS, kKindByte, &m_nDeviceLimit);
    AddBlock(0xB0B, 1, BLOCK_READ | BLOCK_NOWRITE, NETSECT_CAPS, kKindByte, &m_nFeatureBits);

    // The indexes are sorted copies that refer back to positions in m_aBlocks, so the blocks
    // themselves keep the order in which they were added. A block added after this step would not
    // be found by either search.
    for (UINT i = 0; i < m_nBlockCount; ++i) {
        m_aPointerIndex[i] = {reinterpret_cast<std::uintptr_t>(m_aBlocks[i].pData), static_cast<WORD>(i)};
        m_aAddressIndex[i] = {m_aBlocks[i].wAddress, static_cast<WORD>(i)};
    }
    auto byKey = [](const IndexEntry& a, const IndexEntry& b) { return a.key < b.key; };
    std::sort(m_aPointerIndex, m_aPointerIndex + m_nBlockCount, byKey);
    std::sort(m_aAddressIndex, m_aAddressIndex + m_nBlockCount, byKey);
}

// Matches only the start of a block: m_aaWeek[3] finds the week of device 3, but a pointer to its
// second day gives -1. The binary search needs the order set up by BuildBlockMap.
int CGControlUnit::FindBlockIndexByPointer(const void* data) const {
    const std::uintptr_t key = reinterpret_cast<std::uintptr_t>(data);
    const IndexEntry* end = m_aPointerIndex + m_nBlockCount;
    const IndexEntry* it =
        std::lower_bound(m_aPointerIndex, end, key, [](const IndexEntry& e, std::uintptr_t k) { return e.key < k; });
    return it != end && it->key == key ? it->block : -1;
}

// As with pointers, only a start address matches: 0x908 is the week of device 0 and 0x90F that of
// device 1, while the addresses between them give -1.
int CGControlUnit::FindBlockIndexByAddress(WORD address) const {
    const IndexEntry* end = m_aAddressIndex + m_nBlockCount;
    const IndexEntry* it = std::lower_bound(m_aAddressIndex, end, static_cast<std::uintptr_t>(address),
                                            [](const IndexEntry& e, std::uintptr_t k) { return e.key < k; });
    return it != end && it->key == address ? it->block : -1;
}

const CGControlUnit::UNITBLOCK* CGControlUnit::FindBlockByAddress(WORD address) const {
    const int i = FindBlockIndexByAddress(address);
    return i < 0 ? nullptr : &m_aBlocks[i];
}

void CGControlUnit::MarkSectionForAll(signed char section) {
    // The sign test must come before the cast, which would turn the "no section" value -1 into
    // section 255.
    if (section >= 0) SetSectionChanged(kAllClients, static_cast<BYTE>(section), TRUE, TRUE);
}

// The index must come from one of the two searches, with the lock held. Only setting BLOCK_WRITE
// without bQuiet reaches the clients, since it means that mirrored data changed; read requests and
// cleared flags stay local.
void CGControlUnit::SetBlockFlags(int index, WORD flags, BOOL bSet, BOOL bQuiet) {
    UNITBLOCK& b = m_aBlocks[index];
    if (bSet) {
        b.wFlags |= flags;
        if ((flags & BLOCK_WRITE) && !bQuiet) MarkSectionForAll(b.nSection);
    } else {
        b.wFlags &= static_cast<WORD>(~flags);
    }
}

// FALSE means either that the lock was not obtained or that data is not the start of a block; the
// caller cannot tell which. Pass the member itself or the array row that BuildBlockMap registered.
BOOL CGControlUnit::MarkBlock(const void* data, WORD flags, BOOL bSet, BOOL bQuiet) {
    CUnitLock lock(m_mutex);
    if (!lock) return FALSE;
    const int i = FindBlockIndexByPointer(data);
    if (i < 0) return FALSE;
    SetBlockFlags(i, flags, bSet, bQuiet);
    return TRUE;
}

BOOL CGControlUnit::MarkBlockByAddress(WORD address, WORD flags, BOOL bSet, BOOL bQuiet) {
    CUnitLock lock(m_mutex);
    if (!lock) return FALSE;
    const int i = FindBlockIndexByAddress(address);
    if (i < 0) return FALSE;
    SetBlockFlags(i, flags, bSet, bQuiet);
    return TRUE;
}

// Adds flags and never clears one, and tells no client. With read and write requested together, an
// ordinary block gets both, the consumption block only the read, and an explicit block such as the
// reset request neither, so a full transfer cannot trigger a reset.
void CGControlUnit::MarkAllBlocks(WORD flags) {
    CUnitLock lock(m_mutex);
    if (!lock) return;
    UpdateUnusedBlocks();
    for (UINT i = 0; i < m_nBlockCount; ++i) {
        UNITBLOCK& b = m_aBlocks[i];
        // A fresh copy for each block, so that bits removed for one block are still there for the
        // next.
        WORD f = flags;
        if (b.wFlags & (BLOCK_NOWRITE | BLOCK_EXPLICIT)) f &= static_cast<WORD>(~BLOCK_WRITE);
        if (b.wFlags & BLOCK_EXPLICIT) f &= static_cast<WORD>(~BLOCK_READ);
        b.wFlags |= f;
    }
}

void CGControlUnit::UpdateUnusedBlocks() {
    CUnitLock lock(m_mutex);
    if (!lock) return;
    UpdateProgramSlots();
}

// FALSE also when the lock was not obtained, so it does not prove that the room is absent.
BOOL CGControlUnit::IsValidRoom(UINT index) {
    CUnitLock lock(m_mutex);
    if (!lock) return FALSE;
    return index < m_wDeviceCount ? TRUE : FALSE;
}

// ---- Commands and requests ------------------------------------------------------

BOOL CGControlUnit::RequestCommand(WORD bits) {
    CUnitLock lock(m_mutex);
    if (!lock) return FALSE;
    // Bits add up: a command that is still pending survives a request for another one.
    m_wCommandMask |= bits;
    NotifyCommandChanged();
    return TRUE;
}

void CGControlUnit::NotifyCommandChanged() { SetSectionChanged(kAllClients, NETSECT_COMMANDS, TRUE, TRUE); }

// Queues a write of the value 1 and a new read of the consumption block; the mirrored consumption
// values stay as they are until fresh ones arrive. The write mark is not quiet, so clients are
// told of the reset section. The nested MarkBlock calls take the lock again.
BOOL CGControlUnit::ResetConsumption() {
    CUnitLock lock(m_mutex);
    if (!lock) return FALSE;
    m_nResetRequest = 1;
    MarkBlock(&m_nResetRequest, BLOCK_WRITE, TRUE, FALSE);
    MarkBlock(m_awConsumption, BLOCK_READ, TRUE, FALSE);
    return TRUE;
}

BOOL CGControlUnit::RequestLevelFlagsRead() {
    CUnitLock lock(m_mutex);
    if (!lock) return FALSE;
    // A flag byte that is zero in the mirror is skipped, so only levels with something set cost a
    // read.
    for (BYTE* flags : {&m_nExchangeFlags, &m_nOverlayFlags, &m_nPhoneFlags})
        if (*flags != 0) MarkBlock(flags, BLOCK_READ, TRUE, FALSE);
    return TRUE;
}

// The pointer leads into this object: it is valid as long as the unit lives, and use through it
// needs the unit lock held by the caller. An unknown kind yields a null pointer and FALSE.
BOOL CGControlUnit::GetArchiveTimePtr(BYTE kind, DWORD** pp) {
    if (kind >= kArchiveKindCount) {
        *pp = nullptr;
        return FALSE;
    }
    *pp = &m_adwLastArchiveTime[kind];
    return TRUE;
}

// ---- Client masks ---------------------------------------------------------------

void CGControlUnit::SetClientCount(WORD n) {
    // Unlike the timed form used for block marks, this form is used without testing the result,
    // here and in the other mask and stream operations, which have no way to report a busy lock.
    CUnitLock lock(m_mutex, CUnitLock::Unlimited{});
    m_clientMasks.SetCount(n, units::IsNetClientMode());
}

void CGControlUnit::MarkClientStatusChanged(WORD client) {
    CUnitLock lock(m_mutex, CUnitLock::Unlimited{});
    m_clientMasks.MarkStatusChanged(client);
}

void CGControlUnit::SetSectionChanged(WORD client, BYTE section, BOOL bSet, BOOL bAllOthers) {
    CUnitLock lock(m_mutex, CUnitLock::Unlimited{});
    m_clientMasks.SetSectionChanged(client, section, bSet, bAllOthers);
}

DWORD CGControlUnit::GetClientMask(WORD client) {
    CUnitLock lock(m_mutex, CUnitLock::Unlimited{});
    return m_clientMasks.Get(client);
}

// ---- Network sections -------------------------------------------------------------

int CGControlUnit::SectionSpans(BYTE section, Span* s) {
    // The order of the spans is the order of the bytes on the wire, shared by WriteSectionData and
    // ReadSectionData, so both ends must agree on it. NETSECT_NAMES holds strings and ends in the
    // default case with -1, hence callers test for it first. Callers provide room for 8 spans; the
    // status section uses the most, 6.
    switch (section) {
    case NETSECT_GROUPS:
        s[0] = {m_awGroupIds, sizeof m_awGroupIds};
        return 1;
    case NETSECT_STATUS:
        s[0] = {m_awActualValues, sizeof m_awActualValues};
        s[1] = {m_awConsumption, sizeof m_awConsumption};
        s[2] = {m_anRegulation, sizeof m_anRegulation};
        s[3] = {m_awRequiredArchived, sizeof m_awRequiredArchived};
        s[4] = {m_awAverageValues, sizeof m_awAverageValues};
        s[5] = {m_awRegulationArchived, sizeof m_awRegulationArchived};
        return 6;
    case NETSECT_PROGRAMS:
        s[0] = {m_aaPrograms, sizeof m_aaPrograms};
        s[1] = {m_awSlotIds, sizeof m_awSlotIds};
        return 2;
    case NETSECT_WEEK:
        s[0] = {m_aaWeek, sizeof m_aaWeek};
        return 1;
    case NETSECT_EXCHANGE:
        s[0] = {m_aExchange, sizeof m_aExchange};
        s[1] = {&m_nExchangeFlags, 1};
        return 2;
    case NETSECT_OVERLAY:
        s[0] = {m_aOverlayStart, sizeof m_aOverlayStart};
        s[1] = {m_aOverlayEnd, sizeof m_aOverlayEnd};
        s[2] = {m_aaOverlaySlots, sizeof m_aaOverlaySlots};
        s[3] = {&m_nOverlayFlags, 1};
        return 4;
    case NETSECT_PHONE:
        s[0] = {m_anPhoneHours, sizeof m_anPhoneHours};
        s[1] = {m_aaPhoneSlots, sizeof m_aaPhoneSlots};
        s[2] = {&m_nPhoneFlags, 1};
        s[3] = {m_aPhoneStart, sizeof m_aPhoneStart};
        return 4;
    case NETSECT_RESET:
        s[0] = {&m_nResetRequest, 1};
        return 1;
    case NETSECT_CAPS:
        s[0] = {&m_nDeviceLimit, 1};
        s[1] = {&m_nFeatureBits, 1};
        return 2;
    case NETSECT_COMMANDS:
        s[0] = {&m_wCommandMask, sizeof m_wCommandMask};
        return 1;
    default:
        return -1;
    }
}

void CGControlUnit::WriteSectionData(BYTE section, CArchive& ar) {
    if (section == NETSECT_NAMES) {
        ar << m_strName << m_wDeviceCount;
        for (WORD i = 0; i < m_wDeviceCount && i < kMaxDevices; ++i) ar << m_astrDeviceNames[i];
        return;
    }
    Span spans[8];
    const int n = SectionSpans(section, spans);
    for (int i = 0; i < n; ++i) ar.Write(spans[i].data, spans[i].size);
}

void CGControlUnit::ReadSectionData(BYTE section, CArchive& ar) {
    if (section == NETSECT_NAMES) {
        std::string name;
        WORD count = 0;
        ar >> name >> count;
        // The count sizes a walk over the fixed name array.
        if (count > kMaxDevices) throw CArchiveException(CArchiveException::badSchema);
        // Names are collected here first, so that an exception halfway leaves the old names and
        // count in place. Entries beyond the new count keep their old text.
        std::string names[kMaxDevices];
        for (WORD i = 0; i < count; ++i) ar >> names[i];
        m_strName = std::move(name);
        m_wDeviceCount = count;
        for (WORD i = 0; i < count; ++i) m_astrDeviceNames[i] = std::move(names[i]);
        return;
    }
    Span spans[8];
    const int n = SectionSpans(section, spans);
    UINT total = 0;
    for (int i = 0; i < n; ++i) total += spans[i].size;
    // Read whole before anything changes, so that a cut section leaves the
    // unit as it was.
    BYTE buffer[1200];
    // The buffer must hold the largest section. That is the programs with 40 * 24 bytes of data
    // and 40 * 2 bytes of slot ids, 1040 of the 1200; check the sum again when a span is added.
    ar.ReadExact(buffer, total);
    const BYTE* p = buffer;
    for (int i = 0; i < n; ++i) {
        std::memcpy(spans[i].data, p, spans[i].size);
        p += spans[i].size;
    }
}

BOOL CGControlUnit::WriteNetSection(WORD client, CArchive& ar) {
    CUnitLock lock(m_mutex, CUnitLock::Unlimited{});
    // Sends at most one section per call and returns TRUE if something was written, so the caller
    // repeats until FALSE. Mask is a reference into the client's entry, so clearing a bit there is
    // what records the section as sent.
    if (m_clientMasks.Has(client)) {
        DWORD& mask = m_clientMasks.Mask(client);
        while (mask) {
            // Takes the lowest set bit first: a mask of binary 10100 gives section 2 and leaves
            // 10000 for the next call. The bit is cleared before the validity test, so a bit
            // without a section is dropped and cannot hold up the loop.
            const BYTE section = static_cast<BYTE>(std::countr_zero(mask));
            mask &= ~(1u << section);
            Span spans[8];
            if (section != NETSECT_NAMES && SectionSpans(section, spans) < 0) continue;  // no such section
            ar << m_wAddress << static_cast<WORD>(section);
            WriteSectionData(section, ar);
            return TRUE;
        }
    }
    // Reached only when the client has no section left to send. The changed data has therefore
    // gone out before the list that asks for it to be written to the unit.
    if (!units::IsNetClientMode()) return FALSE;
    bool any = false;
    for (UINT i = 0; i < m_nBlockCount; ++i) {
        UNITBLOCK& b = m_aBlocks[i];
        if (!(b.wFlags & BLOCK_WRITE)) continue;
        // The header is delayed until the first marked block, so that a call returning FALSE has
        // put nothing into the archive.
        if (!any) ar << m_wAddress << static_cast<WORD>(NETSECT_WRITELIST);
        any = true;
        ar << b.wAddress;
        b.wFlags &= static_cast<WORD>(~BLOCK_WRITE);
    }
    if (!any) return FALSE;
    // Zero ends the list. It cannot be mistaken for a block, as the lowest address in the map is
    // 0x148.
    ar << static_cast<WORD>(0);
    return TRUE;
}

DWORD CGControlUnit::ReadNetSection(WORD client, CArchive& ar) {
    CUnitLock lock(m_mutex, CUnitLock::Unlimited{});
    // The archive must stand behind the unit address that WriteNetSection puts first; the caller
    // has already read it to find this unit. A client without a mask is refused before anything is
    // read.
    if (!m_clientMasks.Has(client)) return kNetSectionRefused;
    WORD section = 0;
    ar >> section;
    if (section == NETSECT_WRITELIST) {
        for (;;) {
            WORD address = 0;
            ar >> address;
            if (address == 0) break;
            // Quiet, because the list carries requests and no data; changed contents arrive as
            // sections and are passed on below. An address that starts no block is ignored.
            MarkBlockByAddress(address, BLOCK_WRITE, TRUE, TRUE);
        }
        return 0;
    }
    Span spans[8];
    // The range test is made on the full word, before the cast to BYTE: section 257 would
    // otherwise pass as section 1.
    if (section > NETSECT_COMMANDS || (section != NETSECT_NAMES && SectionSpans(static_cast<BYTE>(section), spans) < 0))
        return 0;
    ReadSectionData(static_cast<BYTE>(section), ar);
    // Comes after the read, so that a section cut short, which throws, marks nothing for the
    // clients. The switch then turns the section into the hint for the caller; 0 means there is
    // none.
    SetSectionChanged(client, static_cast<BYTE>(section), TRUE, TRUE);
    switch (section) {
    case NETSECT_NAMES:
        return HINT_ROOMS_RENAMED;
    case NETSECT_GROUPS:
        return HINT_GROUPS;
    case NETSECT_PROGRAMS:
        return HINT_PROGRAMDATA;
    case NETSECT_WEEK:
    case NETSECT_EXCHANGE:
    case NETSECT_OVERLAY:
    case NETSECT_PHONE:
    case NETSECT_RESET:
        return HINT_PROGRAMUSAGE;
    default:
        return 0;
    }
}

// ---- File record ------------------------------------------------------------------

void CGControlUnit::SerializeData(CArchive& ar) {
    // This table is the file layout for both directions, so its order and sizes must not change
    // without a new version. With 24-byte programs it comes to 1555 bytes. Measured values are not
    // part of it.
    const Span spans[] = {
        {m_aaPrograms, sizeof m_aaPrograms},       {m_aaWeek, sizeof m_aaWeek},
        {m_aExchange, sizeof m_aExchange},         {&m_nExchangeFlags, 1},
        {m_aOverlayStart, sizeof m_aOverlayStart}, {m_aOverlayEnd, sizeof m_aOverlayEnd},
        {m_aaOverlaySlots, sizeof m_aaOverlaySlots}, {&m_nOverlayFlags, 1},
        {m_aPhoneStart, sizeof m_aPhoneStart},     {m_anPhoneHours, sizeof m_anPhoneHours},
        {m_aaPhoneSlots, sizeof m_aaPhoneSlots},   {&m_nPhoneFlags, 1},
        {m_awSlotIds, sizeof m_awSlotIds},
    };
    if (ar.IsStoring()) {
        for (const Span& s : spans) ar.Write(s.data, s.size);
        return;
    }
    UINT total = 0;
    for (const Span& s : spans) total += s.size;
    // Read as a whole before the first copy, so that a record cut short leaves these members
    // unchanged.
    std::unique_ptr<BYTE[]> buffer(new BYTE[total]);
    ar.ReadExact(buffer.get(), total);
    const BYTE* p = buffer.get();
    for (const Span& s : spans) {
        std::memcpy(s.data, p, s.size);
        p += s.size;
    }
}

void CGControlUnit::Serialize(CArchive& ar, WORD version) {
    CUnitLock lock(m_mutex, CUnitLock::Unlimited{});
    if (ar.IsStoring()) {
        ar << m_wAddress << m_strName << m_wCommandMask;
        ar << static_cast<DWORD>(m_nBlockCount);
        // Only the low four flag bits are stored; those above them are not taken from a file.
        for (UINT i = 0; i < m_nBlockCount; ++i) ar << static_cast<WORD>(m_aBlocks[i].wFlags & 0x000F);
        ar << m_wDeviceCount;
        for (WORD i = 0; i < m_wDeviceCount && i < kMaxDevices; ++i) ar << m_astrDeviceNames[i];
        ar.Write(m_anDeviceTypes, sizeof m_anDeviceTypes);
        ar.Write(m_awGroupIds, sizeof m_awGroupIds);
        // The version tests must match those of the loading branch exactly, or everything behind
        // them is read out of step.
        if (version >= 0x201) ar << m_dwChangeMode;
        if (version >= 0x202) ar << m_nDeviceLimit << m_nFeatureBits;
        SerializeData(ar);
        return;
    }

    ar >> m_wAddress >> m_strName >> m_wCommandMask;
    DWORD blocks = 0;
    ar >> blocks;
    // In net client mode a stored write mark is dropped, because WriteNetSection would send it on
    // as a request to write the block.
    const WORD keep = units::IsNetClientMode() ? static_cast<WORD>(0x000F & ~BLOCK_WRITE) : 0x000F;
    // The record may hold more or fewer flags than the map. With 102 stored, the last two are read
    // and discarded to keep the stream in step; with 90, the last ten blocks keep what they had.
    // Flags are added to those already set.
    for (DWORD i = 0; i < blocks; ++i) {
        WORD flags = 0;
        ar >> flags;
        if (i < m_nBlockCount) m_aBlocks[i].wFlags |= static_cast<WORD>(flags & keep);
    }
    WORD count = 0;
    ar >> count;
    // The count walks the fixed device arrays.
    if (count > kMaxDevices) throw CArchiveException(CArchiveException::badSchema);
    m_wDeviceCount = count;
    for (WORD i = 0; i < count; ++i) ar >> m_astrDeviceNames[i];
    ar.ReadExact(m_anDeviceTypes, sizeof m_anDeviceTypes);
    ar.ReadExact(m_awGroupIds, sizeof m_awGroupIds);
    // A device type picks the device's slot range and value range: an
    // unknown one is refused for a device in use and reset for an absent one.
    for (int i = 0; i < kMaxDevices; ++i) {
        if (m_anDeviceTypes[i] < kDeviceTypeCount) continue;
        if (i < count) throw CArchiveException(CArchiveException::badSchema);
        m_anDeviceTypes[i] = DEVTYPE_ROOM;
    }
    // An older record leaves these members at their present values, which in a new unit are 2 for
    // the change mode and 0xFF for both capability bytes.
    if (version >= 0x201) ar >> m_dwChangeMode;
    if (version >= 0x202) ar >> m_nDeviceLimit >> m_nFeatureBits;
    SerializeData(ar);

    // These steps follow SerializeData because it replaces the programs, the week and the slot
    // ids, and they follow the check of the device types above.
    ValidateAssignments();
    UpdateProgramSlots();
    UpdateUnusedBlocks();
    // The constructor set these values to the minimum for rooms, but the loaded types may differ,
    // so each device, used or not, starts again at the minimum of its own type.
    for (int i = 0; i < kMaxDevices; ++i) {
        const WORD minimum = static_cast<WORD>(DeviceRangeMinimum(m_anDeviceTypes[i]));
        m_awActualValues[i] = minimum;
        m_awRequiredArchived[i] = minimum;
        m_awAverageValues[i] = minimum;
    }
}
