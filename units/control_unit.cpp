/*
 * Holds one control unit's programs, week plan, overlays and room values, and maps them to device
 * addresses as a list of blocks. Flags on the blocks carry the work: marking methods raise read
 * and write requests, the link side fetches them as address and text, and received text is decoded
 * back into the same arrays. Changes also raise bits in one mask per network connection, from
 * which whole sections are sent one at a time. One lock covers blocks, data and masks; locked
 * methods call each other, so a thread must be able to take it again while holding it.
 */
#include "units/control_unit.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "foundation/exceptions.h"
#include "foundation/parsing.h"
#include "platform/clock.h"
#include "res/string_table.h"
#include "units/unit_lock.h"
#include "units/unit_host.h"

namespace {

constexpr unsigned kStringUnitName = 58038;
constexpr unsigned kStringRoomName = 58034;

// Blocks point into different member arrays. Comparing the pointers as integers gives a usable
// order where a direct < between unrelated objects would not.
std::uintptr_t Address(const void* p) { return reinterpret_cast<std::uintptr_t>(p); }

// The copy through memcpy works for any alignment and takes the bytes in the machine's own order.
// A size other than 1, 2 or 4 reads as 0.
DWORD ReadElement(const BYTE* p, WORD size) {
    switch (size) {
        case 1: return p[0];
        case 2: {
            WORD w;
            std::memcpy(&w, p, 2);
            return w;
        }
        case 4: {
            DWORD d;
            std::memcpy(&d, p, 4);
            return d;
        }
        default: return 0;
    }
}

// Counterpart of ReadElement: the value is cut to the element's size, and an unknown size leaves
// the memory as it is.
void WriteElement(BYTE* p, WORD size, DWORD value) {
    switch (size) {
        case 1: p[0] = static_cast<BYTE>(value); break;
        case 2: {
            const WORD w = static_cast<WORD>(value);
            std::memcpy(p, &w, 2);
            break;
        }
        case 4: std::memcpy(p, &value, 4); break;
        default: break;
    }
}

// Plain range tests keep the result independent of the locale and accept a negative char, which
// isdigit does not.
bool IsDecimalDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHexDigit(char c) { return IsDecimalDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }

}  // namespace

std::atomic<int> CControlUnit::s_nLiving{0};

int CControlUnit::GetLivingCount() { return s_nLiving.load(); }

CControlUnit::CControlUnit() {
    // The state pictures of the unit drawing are loaded by the drawing code
    // itself on first use; the model has no display resources.
    const int number = ++s_nLiving;
    // A default only: the number is the count of living units including this one, so the first
    // gets 1. Loading a record replaces it.
    m_wAddress = static_cast<WORD>(number);

    m_strName = std::string(res::LoadString(kStringUnitName)) + " " + std::to_string(number);
    m_wRoomCount = kMaxRooms;
    for (BYTE& c : m_abCircuitRooms) c = kMaxCircuitRooms;
    const std::string roomWord(res::LoadString(kStringRoomName));
    for (int i = 0; i < kMaxRooms; ++i) {
        char suffix[32];
        // Unit 3 with i = 4 gives the suffix " 3/05".
        std::snprintf(suffix, sizeof suffix, " %d/%02d", number, i + 1);
        m_astrRoomNames[i] = roomWord + suffix;
        m_awActual[i] = 50;
        m_adwConsumption[i] = 0;
        m_awRequired[i] = 0;
        m_awGroupIds[i] = 0;
    }

    // memset fills bytes, which is right here only because the program and week elements are
    // single bytes.
    std::memset(m_abPrograms, 20, sizeof m_abPrograms);
    for (WORD& id : m_awSlotIds) id = kFreeSlot;
    // The last slot gets id 0 instead of the free mark that all the others start with.
    m_awSlotIds[kSlots - 1] = 0;
    std::memset(m_abWeek, kSlots, sizeof m_abWeek);

    // The time is taken once, so start and end of every level begin as the same full hour.
    const SYSTEMTIME now = platform::GetLocalTime();
    const OVERLAYTIME hour{static_cast<BYTE>(now.wHour), 0, static_cast<BYTE>(now.wDay),
                           static_cast<BYTE>(now.wMonth), now.wYear};
    for (int l = 0; l < kLevels; ++l) {
        m_abOverlayActive[l] = 0;
        m_aOverlayStart[l] = hour;
        m_aOverlayEnd[l] = hour;
        for (int k = 0; k < kLevelEntries; ++k) {
            m_abOverlayRooms[l][k] = 0;
            m_abOverlaySlots[l][k] = kSlots;
        }
    }

    m_wCommandMask = 0;
    m_wMissedAnswers = 0;
    m_wSelection = 0;
    for (DWORD& t : m_adwLastArchiveTime) t = 0xFFFFFFFF;
    // The order counts from here: UpdateUnusedBlocks sets flags in blocks that BuildBlockMap must
    // have created.
    SetClientCount(units::GetNetClientCount());
    BuildBlockMap();
    UpdateUnusedBlocks();
}

CControlUnit::~CControlUnit() { --s_nLiving; }

// Appends without checking the array's size, so whoever adds blocks to the map must make sure that
// m_aBlocks has room for them. The data pointer is kept, not the data.
void CControlUnit::AddBlock(WORD address, WORD flags, WORD count, WORD size, void* data, DWORD encoding,
                            signed char section) {
    m_aBlocks[m_nBlockCount++] = UNITBLOCK{address, flags, count, size, data, encoding, section};
}

// The order of the blocks is part of the contract. UpdateUnusedBlocks finds programs and week rows
// by index, GetNextReadRequest joins only neighbours in the list, and file records store the flags
// by position.
void CControlUnit::BuildBlockMap() {
    // Program 13, for example, is the fourth of the second page: 0x300 + 0x100 + 24 * 3 = 0x448.
    m_nBlockCount = 0;
    // Ten programs fill one 256-byte page, so that no program crosses a page.
    for (int i = 0; i < kSlots; ++i)
        AddBlock(static_cast<WORD>(0x300 + 0x100 * (i / 10) + 24 * (i % 10)), BLOCK_DISPLAY, kHours, 1,
                 m_abPrograms[i], ENCODING_DECIMAL, NETSECT_PROGRAMS);
    for (int i = 0; i < kMaxRooms; ++i)
        AddBlock(static_cast<WORD>(0x600 + 7 * i), BLOCK_DISPLAY, kDays, 1, m_abWeek[i], ENCODING_DECIMAL,
                 NETSECT_WEEK);
    // A level takes 13 bytes: 4 + 2 for the start, 4 + 2 for the end and 1 for the active byte.
    // Level 1 therefore starts at 0x6D1, right behind level 0's active byte at 0x6D0.
    for (int l = 0; l < kLevels; ++l) {
        const WORD base = static_cast<WORD>(13 * l);
        // One block of four bytes starts at bHour and covers the byte fields behind it, so
        // OVERLAYTIME must keep its four byte fields together in front of wYear.
        AddBlock(0x6C4 + base, BLOCK_DISPLAY, 4, 1, &m_aOverlayStart[l].bHour, ENCODING_DECIMAL, NETSECT_OVERLAY);
        AddBlock(0x6C8 + base, BLOCK_DISPLAY, 1, 2, &m_aOverlayStart[l].wYear, ENCODING_DECIMAL, NETSECT_OVERLAY);
        AddBlock(0x6CA + base, BLOCK_DISPLAY, 4, 1, &m_aOverlayEnd[l].bHour, ENCODING_DECIMAL, NETSECT_OVERLAY);
        AddBlock(0x6CE + base, BLOCK_DISPLAY, 1, 2, &m_aOverlayEnd[l].wYear, ENCODING_DECIMAL, NETSECT_OVERLAY);
        // Hex carries every value of the byte, while a decimal byte would only keep 0 to 99.
        AddBlock(0x6D0 + base, BLOCK_DISPLAY, 1, 1, &m_abOverlayActive[l], ENCODING_HEX, NETSECT_OVERLAY);
    }
    for (int l = 0; l < kLevels; ++l)
        AddBlock(static_cast<WORD>(0x700 + 5 * l), BLOCK_DISPLAY, kLevelEntries, 1, m_abOverlayRooms[l],
                 ENCODING_DECIMAL, NETSECT_OVERLAY);
    // The slot lists begin 0x14 = 20 bytes after the room lists, which is four levels of five
    // entries.
    for (int l = 0; l < kLevels; ++l)
        AddBlock(static_cast<WORD>(0x714 + 5 * l), BLOCK_DISPLAY, kLevelEntries, 1, m_abOverlaySlots[l],
                 ENCODING_DECIMAL, NETSECT_OVERLAY);
    // The two measured blocks start with a read pending. They lack BLOCK_DISPLAY, so an answer
    // holding only them makes StoreReceivedData return FALSE.
    AddBlock(kActualAddress, BLOCK_READ | BLOCK_NOWRITE, kMaxRooms, 2, m_awActual, ENCODING_DECIMAL,
             NETSECT_STATUS);
    AddBlock(kConsumptionAddress, BLOCK_READ | BLOCK_NOWRITE, kMaxRooms, 4, m_adwConsumption, ENCODING_DECIMAL,
             NETSECT_STATUS);
}

int CControlUnit::FindBlockIndex(WORD address) const {
    for (int i = 0; i < m_nBlockCount; ++i)
        if (m_aBlocks[i].wAddress == address) return i;
    return -1;
}

// ---------------------------------------------------------------------------
// Block texts

BOOL CControlUnit::EncodeBlockText(const UNITBLOCK& block, char* text, UINT capacity, UINT* pLength) {
    // The terminator is written only when there is room for it. A text that fills the buffer
    // exactly has none, so callers have to go by *pLength.
    if (!text || !block.pData) return FALSE;
    const BYTE* data = static_cast<const BYTE*>(block.pData);
    const UINT bytes = block.Bytes();
    if (block.dwEncoding == ENCODING_RAW) {
        if (bytes > capacity) return FALSE;
        std::memcpy(text, data, bytes);
        if (bytes < capacity) text[bytes] = '\0';
        if (pLength) *pLength = bytes;
        return TRUE;
    }
    // The size picks the format and modulus below, so other sizes are turned away before they
    // could get a wrong width.
    if (block.wSize != 1 && block.wSize != 2 && block.wSize != 4) return FALSE;
    const UINT length = 2 * bytes;
    if (length > capacity) return FALSE;
    static const char* const kHexFormats[] = {"%02X", "%04X", "%08X"};
    static const char* const kDecimalFormats[] = {"%02u", "%04u", "%08u"};
    const int form = block.wSize == 1 ? 0 : block.wSize == 2 ? 1 : 2;
    // The width in a format is only a minimum. The modulus keeps a value from growing past its
    // field and shifting the rest: the word 12345 is written as 2345.
    const DWORD modulus = form == 0 ? 100u : form == 1 ? 10000u : 100000000u;
    const std::size_t digits = 2u * block.wSize;
    char element[16];
    UINT at = 0;
    for (UINT k = 0; k < block.wCount; ++k) {
        const DWORD value = ReadElement(data + k * block.wSize, block.wSize);
        if (block.dwEncoding == ENCODING_HEX)
            std::snprintf(element, sizeof element, kHexFormats[form], static_cast<unsigned>(value));
        else
            std::snprintf(element, sizeof element, kDecimalFormats[form], static_cast<unsigned>(value % modulus));
        // Copies the digits without the terminator that snprintf put behind them.
        std::memcpy(text + at, element, digits);
        at += static_cast<UINT>(digits);
    }
    if (length < capacity) text[length] = '\0';
    if (pLength) *pLength = length;
    return TRUE;
}

BOOL CControlUnit::DecodeBlockText(const UNITBLOCK& block, const char* text) {
    // The text must hold two characters for each byte of the block. No length is passed, so the
    // caller checks that first, as StoreReceivedData does. Raw blocks are refused.
    if (!text || !block.pData) return FALSE;
    if (block.dwEncoding != ENCODING_HEX && block.dwEncoding != ENCODING_DECIMAL) return FALSE;
    if (block.wSize != 1 && block.wSize != 2 && block.wSize != 4) return FALSE;
    const bool decimal = block.dwEncoding == ENCODING_DECIMAL;
    const UINT length = 2 * block.Bytes();
    // The whole block is checked first: a block with a damaged digit keeps
    // its old contents rather than taking a half-parsed value.
    for (UINT i = 0; i < length; ++i)
        if (decimal ? !IsDecimalDigit(text[i]) : !IsHexDigit(text[i])) return FALSE;
    BYTE* data = static_cast<BYTE*>(block.pData);
    const UINT digits = 2u * block.wSize;
    for (UINT k = 0; k < block.wCount; ++k) {
        const char* p = text + k * digits;
        // For two-byte elements each group has four digits: "0215" in a decimal block becomes 215.
        const DWORD value = decimal ? static_cast<DWORD>(ParseDecimal(p, digits)) : ParseHex(p, digits);
        WriteElement(data + k * block.wSize, block.wSize, value);
    }
    return TRUE;
}

// ---------------------------------------------------------------------------
// Block marking

BOOL CControlUnit::MarkBlocks(const void* data, WORD flags, UINT size, BOOL bQuiet) {
    CUnitLock lock(m_lock);
    if (!lock) return FALSE;
    // The range is half open and is compared with the start of each block. A block that begins
    // before the range but reaches into it does not match, and a size of 0 matches nothing.
    const std::uintptr_t lo = Address(data);
    const std::uintptr_t hi = lo + size;
    BOOL matched = FALSE;
    for (int i = 0; i < m_nBlockCount; ++i) {
        UNITBLOCK& b = m_aBlocks[i];
        const std::uintptr_t p = Address(b.pData);
        if (p < lo || p >= hi) continue;
        b.wFlags |= flags;
        matched = TRUE;
        // Only a write request means that the data changed here, so a read request raises no
        // section bit. A quiet call leaves the connections uninformed as well.
        if ((flags & BLOCK_WRITE) && b.nSection >= 0 && !bQuiet)
            SetSectionChanged(kAllClients, static_cast<BYTE>(b.nSection), TRUE, TRUE);
    }
    return matched;
}

BOOL CControlUnit::MarkBlockByAddress(WORD address, WORD flags, BOOL bQuiet) {
    CUnitLock lock(m_lock);
    if (!lock) return FALSE;
    // The address must be the start of a block; one inside a block is not found.
    const int i = FindBlockIndex(address);
    if (i < 0) return FALSE;
    UNITBLOCK& b = m_aBlocks[i];
    b.wFlags |= flags;
    if ((flags & BLOCK_WRITE) && b.nSection >= 0 && !bQuiet)
        SetSectionChanged(kAllClients, static_cast<BYTE>(b.nSection), TRUE, TRUE);
    return TRUE;
}

void CControlUnit::MarkAllBlocks(WORD flags) {
    CUnitLock lock(m_lock);
    if (!lock) return;
    // The filter below relies on BLOCK_UNUSED, so that flag is brought up to date first.
    UpdateUnusedBlocks();
    for (int i = 0; i < m_nBlockCount; ++i) {
        UNITBLOCK& b = m_aBlocks[i];
        WORD f = flags;
        // Only the write request is dropped for such blocks. Asked for read and write, an unused
        // program still gets its read flag.
        if (b.wFlags & (BLOCK_UNUSED | BLOCK_NOWRITE)) f &= static_cast<WORD>(~BLOCK_WRITE);
        b.wFlags |= f;
    }
}

void CControlUnit::UpdateUnusedBlocks() {
    CUnitLock lock(m_lock);
    if (!lock) return;
    // The flag is worked out afresh each time, so a slot or room that has come into use loses it
    // again.
    for (int i = 0; i < m_nBlockCount; ++i) m_aBlocks[i].wFlags &= static_cast<WORD>(~BLOCK_UNUSED);
    // Has to run before the ids are tested, so that the loop sees the slots as this call leaves
    // them.
    ReleaseUnusedPrograms();
    // Program blocks come first in the map, then the week rows.
    for (int s = 0; s < kSlots; ++s)
        if (m_awSlotIds[s] == kFreeSlot) m_aBlocks[s].wFlags |= BLOCK_UNUSED;
    // The row of room r has index kSlots + r; rows from m_wRoomCount on belong to no room.
    for (int r = m_wRoomCount; r < kMaxRooms; ++r) m_aBlocks[kSlots + r].wFlags |= BLOCK_UNUSED;
}

void CControlUnit::RequestStatusRead() {
    CUnitLock lock(m_lock);
    if (!lock) return;
    // Both flags are set under one lock, so the link cannot fetch a request between them.
    MarkBlockByAddress(kActualAddress, BLOCK_READ, TRUE);
    MarkBlockByAddress(kConsumptionAddress, BLOCK_READ, TRUE);
}

BOOL CControlUnit::RequestCommand(WORD bits) {
    CUnitLock lock(m_lock);
    if (!lock) return FALSE;
    // Bits are added to those already waiting, so an earlier command is not lost.
    m_wCommandMask |= bits;
    NotifyCommandChanged();
    return TRUE;
}

void CControlUnit::NotifyCommandChanged() { SetSectionChanged(kAllClients, NETSECT_COMMANDS, TRUE, TRUE); }

// ---------------------------------------------------------------------------
// Link interface

BOOL CControlUnit::GetNextReadRequest(WORD* pAddr, WORD* pLen) {
    if (!pAddr || !pLen) return FALSE;
    // On entry *pLen is the limit in bytes, on return the length of the request. It is zeroed
    // before the first failure that follows, so a caller never takes the limit for a length.
    const UINT maximum = *pLen;
    *pLen = 0;
    CUnitLock lock(m_lock);
    if (!lock) return FALSE;
    // The search begins at the front each time. The read flags stay set until StoreReceivedData
    // has decoded an answer, so a request that got none is issued again.
    int i = 0;
    while (i < m_nBlockCount && !(m_aBlocks[i].wFlags & BLOCK_READ)) ++i;
    if (i == m_nBlockCount) return FALSE;
    const WORD start = m_aBlocks[i].wAddress;
    UINT total = m_aBlocks[i].Bytes();
    // Joins the following blocks while they are pending too and their addresses continue without a
    // gap. The total has to stay below the limit: with a limit of 32, four week rows of 7 bytes
    // make 28, and a fifth would make 35. The limit is not applied to the first block.
    for (++i; i < m_nBlockCount; ++i) {
        const UNITBLOCK& b = m_aBlocks[i];
        if (!(b.wFlags & BLOCK_READ) || b.wAddress != start + total || total + b.Bytes() >= maximum) break;
        total += b.Bytes();
    }
    *pAddr = start;
    *pLen = static_cast<WORD>(total);
    return TRUE;
}

BOOL CControlUnit::GetNextWriteBlock(WORD* pAddr, char** ppText, WORD* pLen) {
    if (!pAddr || !ppText || !*ppText || !pLen) return FALSE;
    CUnitLock lock(m_lock);
    if (!lock) return FALSE;
    for (int i = 0; i < m_nBlockCount; ++i) {
        UNITBLOCK& b = m_aBlocks[i];
        if (!(b.wFlags & BLOCK_WRITE)) continue;
        UINT length = 0;
        // On entry *pLen is the capacity of the buffer. If the text does not fit, the block keeps
        // its flags and nothing is reported.
        if (!EncodeBlockText(b, *ppText, *pLen, &length)) return FALSE;
        *pAddr = b.wAddress;
        *pLen = static_cast<WORD>(length);
        // The value being sent replaces the unit's, so a pending read is dropped. The write flag
        // stays until ClearWriteRequest, so a transfer that fails can be repeated.
        b.wFlags &= static_cast<WORD>(~BLOCK_READ);
        return TRUE;
    }
    return FALSE;
}

void CControlUnit::ClearWriteRequest(WORD address) {
    CUnitLock lock(m_lock);
    if (!lock) return;
    const int i = FindBlockIndex(address);
    if (i >= 0) m_aBlocks[i].wFlags &= static_cast<WORD>(~BLOCK_WRITE);
}

BOOL CControlUnit::HasPendingWrite() {
    CUnitLock lock(m_lock);
    // FALSE can also mean that the lock was not obtained, so it does not prove that nothing is
    // pending. The same holds for HasPendingRead.
    if (!lock) return FALSE;
    for (int i = 0; i < m_nBlockCount; ++i)
        if (m_aBlocks[i].wFlags & BLOCK_WRITE) return TRUE;
    return FALSE;
}

BOOL CControlUnit::HasPendingRead() {
    CUnitLock lock(m_lock);
    if (!lock) return FALSE;
    for (int i = 0; i < m_nBlockCount; ++i)
        if (m_aBlocks[i].wFlags & BLOCK_READ) return TRUE;
    return FALSE;
}

void CControlUnit::GetPendingCounts(UINT* pRead, UINT* pWrite) {
    // The counts are data bytes, not blocks or characters, and a block with both flags counts in
    // both. Without the lock both results are 0.
    UINT read = 0, write = 0;
    CUnitLock lock(m_lock);
    if (lock) {
        for (int i = 0; i < m_nBlockCount; ++i) {
            if (m_aBlocks[i].wFlags & BLOCK_READ) read += m_aBlocks[i].Bytes();
            if (m_aBlocks[i].wFlags & BLOCK_WRITE) write += m_aBlocks[i].Bytes();
        }
    }
    if (pRead) *pRead = read;
    if (pWrite) *pWrite = write;
}

BOOL CControlUnit::FindBlockWithin(WORD* pAddr, WORD* pLen) {
    if (!pAddr || !pLen) return FALSE;
    CUnitLock lock(m_lock);
    if (!lock) return FALSE;
    // Computed in UINT, because a range near 0xFFFF would wrap round in a WORD.
    const UINT from = *pAddr;
    const UINT to = from + *pLen;
    for (int i = 0; i < m_nBlockCount; ++i) {
        const UNITBLOCK& b = m_aBlocks[i];
        // Only a block lying wholly inside the range counts, and the first in map order wins. The
        // range 0x600 with 16 bytes yields the first week row, 0x600 with 7 bytes. On failure the
        // arguments keep their values.
        if (b.wAddress >= from && b.wAddress + b.Bytes() <= to) {
            *pAddr = b.wAddress;
            *pLen = static_cast<WORD>(b.Bytes());
            return TRUE;
        }
    }
    return FALSE;
}

BOOL CControlUnit::StoreReceivedData(WORD address, const char* text, WORD length, BOOL* pArchive) {
    CUnitLock lock(m_lock);
    // Reports just whether the lock was obtained, so it is TRUE even if no block could be stored.
    if (pArchive) *pArchive = lock ? TRUE : FALSE;
    if (!lock || !text) return FALSE;
    BOOL display = FALSE;
    for (int i = 0; i < m_nBlockCount; ++i) {
        UNITBLOCK& b = m_aBlocks[i];
        // Keeps the subtraction below from going negative.
        if (b.wAddress < address) continue;
        // Two characters stand for one byte. In an answer from 0x600 the row at 0x60E starts at
        // character 28 and needs 14 more, so a length below 42 leaves it out.
        const UINT start = 2u * (b.wAddress - address);
        if (start + 2u * b.Bytes() > length) continue;
        // A change of the PC's that waits to be written is newer than what
        // the unit still holds: the answer must not undo it.
        if (b.wFlags & BLOCK_WRITE) continue;
        // A block with a damaged digit keeps its read flag and is asked for again, while the
        // others of the same answer are still taken.
        if (!DecodeBlockText(b, text + start)) continue;
        b.wFlags &= static_cast<WORD>(~BLOCK_READ);
        if (b.nSection >= 0) SetSectionChanged(kAllClients, static_cast<BYTE>(b.nSection), TRUE, TRUE);
        if (b.wFlags & BLOCK_DISPLAY) display = TRUE;
    }
    return display;
}

BOOL CControlUnit::GetArchiveValues(WORD address, BYTE* pKind, WORD* values, UINT* pCount, DWORD** ppLastTime,
                                    BOOL* pChanged) {
    if (pChanged) *pChanged = FALSE;
    // Gives every output a defined value on failure. It checks each pointer because it also serves
    // the test for missing arguments.
    auto fail = [&]() {
        if (pKind) *pKind = 255;
        if (ppLastTime) *ppLastTime = nullptr;
        if (pCount) *pCount = 0;
        return FALSE;
    };
    if (!values || !pCount || !pKind) return fail();
    const UINT capacity = *pCount;
    CUnitLock lock(m_lock);
    if (!lock || capacity < m_wRoomCount) return fail();
    BOOL changed = FALSE;
    BYTE kind;
    if (address == kActualAddress) {
        // This branch fills all kMaxRooms values although *pCount reports only m_wRoomCount, so it
        // needs the larger buffer.
        if (capacity < kMaxRooms) return fail();
        kind = ARCHKIND_ACTUAL;
        for (int i = 0; i < kMaxRooms; ++i) values[i] = m_awActual[i];
        changed = TRUE;
    } else if (address == kConsumptionAddress) {
        kind = ARCHKIND_CONSUMPTION;
        // Keeps the lowest four decimal digits, which fit into a WORD: 123456 becomes 3456.
        for (int i = 0; i < m_wRoomCount; ++i) values[i] = static_cast<WORD>(m_adwConsumption[i] % 10000);
        changed = TRUE;
    } else if (address == 0 || address == 0xFFFF) {
        // These two addresses select values that are computed rather than read from the unit. They
        // are stored times ten, so 21 gives 210, and compared with the last call's values;
        // *pChanged is TRUE only if a room differs.
        kind = ARCHKIND_REQUIRED;
        for (WORD i = 0; i < m_wRoomCount; ++i) {
            const WORD v = static_cast<WORD>(GetRequiredTemperature(i) * 10);
            values[i] = v;
            if (v != m_awRequired[i]) {
                m_awRequired[i] = v;
                changed = TRUE;
            }
        }
    } else {
        return fail();
    }
    *pKind = kind;
    *pCount = m_wRoomCount;
    // The pointer leads into the unit's own array, so the caller can update the time there, but
    // only while the unit exists.
    if (ppLastTime) *ppLastTime = &m_adwLastArchiveTime[kind];
    if (pChanged) *pChanged = changed;
    return TRUE;
}

// ---------------------------------------------------------------------------
// Client masks and network sections

void CControlUnit::SetClientCount(WORD n) {
    // The mask methods wait without limit, as they have no way to report that the lock was not
    // obtained.
    CUnitLock lock(m_lock, CUnitLock::Unlimited{});
    m_clientMasks.SetCount(n, units::IsNetClientMode());
}

WORD CControlUnit::GetClientCount() {
    CUnitLock lock(m_lock, CUnitLock::Unlimited{});
    return m_clientMasks.Count();
}

DWORD CControlUnit::GetClientMask(WORD client) {
    CUnitLock lock(m_lock, CUnitLock::Unlimited{});
    return m_clientMasks.Get(client);
}

void CControlUnit::MarkClientStatusChanged(WORD client) {
    CUnitLock lock(m_lock, CUnitLock::Unlimited{});
    m_clientMasks.MarkStatusChanged(client);
}

void CControlUnit::SetSectionChanged(WORD client, BYTE section, BOOL bSet, BOOL bAllOthers) {
    CUnitLock lock(m_lock, CUnitLock::Unlimited{});
    // With bAllOthers set, client names the one connection to leave out, not the one to change.
    m_clientMasks.SetSectionChanged(client, section, bSet, bAllOthers);
}

// The caller holds the lock. A zero ends the list, so no block may ever be mapped at address 0.
void CControlUnit::WriteWriteList(CArchive& ar) {
    for (int i = 0; i < m_nBlockCount; ++i)
        if (m_aBlocks[i].wFlags & BLOCK_WRITE) ar << m_aBlocks[i].wAddress;
    ar << static_cast<WORD>(0);
}

// Order and sizes must match ReadNetSection field by field. The arrays travel whole, without a
// length, so both ends need the same array dimensions.
void CControlUnit::WriteSectionData(int section, CArchive& ar) {
    switch (section) {
        case NETSECT_NAMES:
            ar << m_strName << m_wRoomCount;
            for (int i = 0; i < m_wRoomCount && i < kMaxRooms; ++i) ar << m_astrRoomNames[i];
            break;
        case NETSECT_GROUPS: ar.Write(m_awGroupIds, sizeof m_awGroupIds); break;
        case NETSECT_STATUS:
            ar.Write(m_awActual, sizeof m_awActual);
            ar.Write(m_adwConsumption, sizeof m_adwConsumption);
            ar.Write(m_awRequired, sizeof m_awRequired);
            break;
        case NETSECT_PROGRAMS:
            ar.Write(m_abPrograms, sizeof m_abPrograms);
            ar.Write(m_awSlotIds, sizeof m_awSlotIds);
            break;
        case NETSECT_WEEK: ar.Write(m_abWeek, sizeof m_abWeek); break;
        case NETSECT_OVERLAY:
            ar.Write(m_aOverlayStart, sizeof m_aOverlayStart);
            ar.Write(m_aOverlayEnd, sizeof m_aOverlayEnd);
            ar.Write(m_abOverlayActive, sizeof m_abOverlayActive);
            ar.Write(m_abOverlayRooms, sizeof m_abOverlayRooms);
            ar.Write(m_abOverlaySlots, sizeof m_abOverlaySlots);
            break;
        case NETSECT_COMMANDS: ar << m_wCommandMask; break;
        case NETSECT_WRITELIST: WriteWriteList(ar); break;
        default: break;  // no data of this family
    }
}

BOOL CControlUnit::WriteNetSection(WORD client, CArchive& ar) {
    CUnitLock lock(m_lock, CUnitLock::Unlimited{});
    if (!m_clientMasks.Has(client)) return FALSE;
    // Sends at most one section per call, so the caller repeats until FALSE.
    DWORD& mask = m_clientMasks.Mask(client);
    if (mask) {
        // The lowest bit goes first, and the loop ends because the mask is not 0. A mask of 0x14
        // sends section 2 and leaves 0x10, so the next call sends section 4.
        int section = 0;
        while (!(mask & (1u << section))) ++section;
        ar << m_wAddress << static_cast<WORD>(section);
        WriteSectionData(section, ar);
        // Cleared only after the data is written; an exception from the archive leaves the section
        // due.
        mask &= ~(1u << section);
        return TRUE;
    }
    // Reached only when the mask is empty. A client's changed sections thus go out ahead of the
    // write list, and the server holds the new values before it is asked to write them.
    if (!units::IsNetClientMode()) return FALSE;
    // A client hands its write requests to the server, whose link writes.
    bool any = false;
    for (int i = 0; i < m_nBlockCount; ++i)
        if (m_aBlocks[i].wFlags & BLOCK_WRITE) any = true;
    if (!any) return FALSE;
    ar << m_wAddress << static_cast<WORD>(NETSECT_WRITELIST);
    WriteWriteList(ar);
    // The requests now belong to the server. This must follow WriteWriteList, which picks the
    // blocks by this very flag.
    for (int i = 0; i < m_nBlockCount; ++i) m_aBlocks[i].wFlags &= static_cast<WORD>(~BLOCK_WRITE);
    return TRUE;
}

DWORD CControlUnit::ReadNetSection(WORD client, CArchive& ar) {
    CUnitLock lock(m_lock, CUnitLock::Unlimited{});
    if (!m_clientMasks.Has(client)) return kNetSectionRefused;
    WORD section = 0;
    // WriteNetSection puts the unit address in front of the section number; reading starts behind
    // it here, so the caller must already have consumed it.
    ar >> section;
    DWORD hint = 0;
    // Each section is read whole before anything is taken over, so that a
    // message cut short leaves the unit as it was.
    switch (section) {
        case NETSECT_NAMES: {
            std::string name;
            WORD count = 0;
            ar >> name >> count;
            // The count comes from the message and sets how many entries of names are filled, so
            // it is checked before the loop.
            if (count > kMaxRooms) throw CArchiveException(CArchiveException::badSchema);
            std::string names[kMaxRooms];
            for (WORD i = 0; i < count; ++i) ar >> names[i];
            m_strName = name;
            m_wRoomCount = count;
            for (WORD i = 0; i < count; ++i) m_astrRoomNames[i] = names[i];
            hint = HINT_ROOMS_RENAMED;
            break;
        }
        case NETSECT_GROUPS: {
            WORD ids[kMaxRooms];
            ar.ReadExact(ids, sizeof ids);
            std::memcpy(m_awGroupIds, ids, sizeof ids);
            hint = HINT_GROUPS;
            break;
        }
        case NETSECT_STATUS: {
            WORD actual[kMaxRooms];
            DWORD consumption[kMaxRooms];
            WORD required[kMaxRooms];
            ar.ReadExact(actual, sizeof actual);
            ar.ReadExact(consumption, sizeof consumption);
            ar.ReadExact(required, sizeof required);
            std::memcpy(m_awActual, actual, sizeof actual);
            std::memcpy(m_adwConsumption, consumption, sizeof consumption);
            std::memcpy(m_awRequired, required, sizeof required);
            break;
        }
        case NETSECT_PROGRAMS: {
            BYTE programs[kSlots][kHours];
            WORD ids[kSlots];
            ar.ReadExact(programs, sizeof programs);
            ar.ReadExact(ids, sizeof ids);
            std::memcpy(m_abPrograms, programs, sizeof programs);
            std::memcpy(m_awSlotIds, ids, sizeof ids);
            hint = HINT_PROGRAMDATA;
            break;
        }
        case NETSECT_WEEK: {
            BYTE week[kMaxRooms][kDays];
            ar.ReadExact(week, sizeof week);
            std::memcpy(m_abWeek, week, sizeof week);
            hint = HINT_PROGRAMUSAGE;
            break;
        }
        case NETSECT_OVERLAY: {
            OVERLAYTIME starts[kLevels], ends[kLevels];
            BYTE active[kLevels], rooms[kLevels][kLevelEntries], slots[kLevels][kLevelEntries];
            ar.ReadExact(starts, sizeof starts);
            ar.ReadExact(ends, sizeof ends);
            ar.ReadExact(active, sizeof active);
            ar.ReadExact(rooms, sizeof rooms);
            ar.ReadExact(slots, sizeof slots);
            std::memcpy(m_aOverlayStart, starts, sizeof starts);
            std::memcpy(m_aOverlayEnd, ends, sizeof ends);
            std::memcpy(m_abOverlayActive, active, sizeof active);
            std::memcpy(m_abOverlayRooms, rooms, sizeof rooms);
            std::memcpy(m_abOverlaySlots, slots, sizeof slots);
            hint = HINT_PROGRAMUSAGE;
            break;
        }
        // The received mask replaces the old one, unlike RequestCommand, which adds bits.
        case NETSECT_COMMANDS: ar >> m_wCommandMask; break;
        case NETSECT_WRITELIST: {
            for (;;) {
                WORD address = 0;
                ar >> address;
                if (address == 0) break;
                // Measured values are the unit's own: a list from a peer never
                // makes the link write them.
                const int i = FindBlockIndex(address);
                if (i >= 0 && !(m_aBlocks[i].wFlags & BLOCK_NOWRITE)) MarkBlockByAddress(address, BLOCK_WRITE, TRUE);
            }
            // Returns without raising a section bit, so a write list is not passed on to the other
            // connections.
            return 0;
        }
        default: return 0;  // not a section of this family: no data follows
    }
    // Passes the news on to every connection but the sender, which would otherwise get its own
    // data back. With three connections and data from 1, the bits of 0 and 2 are set.
    SetSectionChanged(client, static_cast<BYTE>(section), TRUE, TRUE);
    return hint;
}

// ---------------------------------------------------------------------------
// File record

void CControlUnit::SerializeData(CArchive& ar, WORD version) {
    CUnitLock lock(m_lock, CUnitLock::Unlimited{});
    if (ar.IsStoring()) {
        // The order of the fields is the file format, so both branches must change together and a
        // new field needs a version test.
        ar.Write(m_abPrograms, sizeof m_abPrograms);
        ar.Write(m_abWeek, sizeof m_abWeek);
        ar.Write(m_aOverlayStart, sizeof m_aOverlayStart);
        ar.Write(m_aOverlayEnd, sizeof m_aOverlayEnd);
        ar.Write(m_abOverlayRooms, sizeof m_abOverlayRooms);
        ar.Write(m_abOverlaySlots, sizeof m_abOverlaySlots);
        if (version >= 0x102) ar.Write(m_abOverlayActive, sizeof m_abOverlayActive);
        ar.Write(m_awSlotIds, sizeof m_awSlotIds);
    } else {
        ar.ReadExact(m_abPrograms, sizeof m_abPrograms);
        ar.ReadExact(m_abWeek, sizeof m_abWeek);
        ar.ReadExact(m_aOverlayStart, sizeof m_aOverlayStart);
        ar.ReadExact(m_aOverlayEnd, sizeof m_aOverlayEnd);
        ar.ReadExact(m_abOverlayRooms, sizeof m_abOverlayRooms);
        ar.ReadExact(m_abOverlaySlots, sizeof m_abOverlaySlots);
        // Older records lack the active bytes; loading one leaves the current values in place.
        if (version >= 0x102) ar.ReadExact(m_abOverlayActive, sizeof m_abOverlayActive);
        ar.ReadExact(m_awSlotIds, sizeof m_awSlotIds);
    }
}

void CControlUnit::Serialize(CArchive& ar, WORD version) {
    CUnitLock lock(m_lock, CUnitLock::Unlimited{});
    if (ar.IsStoring()) {
        ar << m_wAddress << m_strName;
        if (version >= 0x106) {
            ar << m_wCommandMask << static_cast<DWORD>(m_nBlockCount);
            // The flags are stored by position without addresses, which ties the record to the
            // order of the block map.
            for (int i = 0; i < m_nBlockCount; ++i) ar << m_aBlocks[i].wFlags;
        }
        // The record's room names are counted by its circuit sizes, so these
        // are written as the loader will accept them.
        BYTE circuits[kCircuits];
        int rooms = 0;
        for (int c = 0; c < kCircuits; ++c) {
            // The sum can reach kCircuits * kMaxCircuitRooms, and the array of room names must be
            // able to hold that many.
            circuits[c] = m_abCircuitRooms[c] > kMaxCircuitRooms ? kMaxCircuitRooms : m_abCircuitRooms[c];
            rooms += circuits[c];
        }
        ar.Write(circuits, sizeof circuits);
        for (int i = 0; i < rooms; ++i) ar << m_astrRoomNames[i];
        ar.Write(m_awGroupIds, sizeof m_awGroupIds);
        SerializeData(ar, version);
        return;
    }

    ar >> m_wAddress >> m_strName;
    if (version >= 0x106) {
        DWORD count = 0;
        ar >> m_wCommandMask >> count;
        // Each entry takes two bytes, so an impossible count fails before the loop. The product
        // needs 64 bits: 0x80000001 * 2 would shrink to 2 in 32 bits and pass.
        if (static_cast<std::uint64_t>(count) * 2 > ar.Remaining())
            throw CArchiveException(CArchiveException::endOfFile, ar.GetFile() ? ar.GetFile()->GetFileName() : "");
        const bool client = units::IsNetClientMode();
        for (DWORD i = 0; i < count; ++i) {
            WORD flags = 0;
            ar >> flags;
            // Surplus entries are still read, so that the archive stands at the right place for
            // the next field.
            if (i >= static_cast<DWORD>(m_nBlockCount)) continue;
            flags &= 0x000F;
            if (client) flags &= static_cast<WORD>(~BLOCK_WRITE);
            // Flags are added, so those the map set at construction survive. Only the low four
            // bits are taken from the file, and a network client takes no write requests.
            m_aBlocks[i].wFlags |= flags;
        }
    }
    BYTE circuits[kCircuits];
    ar.ReadExact(circuits, sizeof circuits);
    int rooms = 0;
    for (BYTE c : circuits) {
        // The sizes add up to the number of names read below, so each is checked before any is
        // taken over.
        if (c > kMaxCircuitRooms)
            throw CArchiveException(CArchiveException::badSchema, ar.GetFile() ? ar.GetFile()->GetFileName() : "");
        rooms += c;
    }
    std::memcpy(m_abCircuitRooms, circuits, sizeof circuits);
    m_wRoomCount = static_cast<WORD>(rooms);
    for (int i = 0; i < rooms; ++i) ar >> m_astrRoomNames[i];
    ar.ReadExact(m_awGroupIds, sizeof m_awGroupIds);
    SerializeData(ar, version);
    NormalizeAssignments();
    ReleaseUnusedPrograms();
    // Comes last because it needs the loaded room count and slot ids.
    UpdateUnusedBlocks();
}
