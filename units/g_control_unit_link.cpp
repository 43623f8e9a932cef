// What the MZRL link asks of a G-family unit: the next range to read, the
// next block to write, the storing of answers and logs, the values handed to
// the archive, and the capability check.
#include <algorithm>
#include <cstring>

#include "foundation/window_messages.h"
#include "platform/clock.h"
#include "units/g_control_unit.h"
#include "units/unit_host.h"

namespace {

// Short answers to the pending log read after which it is given up, so that
// a unit that never delivers the whole record does not hold every other
// read back.
constexpr int kSpecialReadShortAnswerLimit = 3;

constexpr unsigned kIdsTooManyDevices = 58192;
constexpr unsigned kIdsNoPcCommunication = 58193;
constexpr unsigned kIdsNoTelephone = 58194;
constexpr unsigned kIdsNoBoilers = 58195;

// The main frame gets the text id less 1000: 58192 arrives as 57192.
void PostWarning(unsigned textId) {
    units::PostToMainFrame(WM_FRAME_WARNING, 0, static_cast<LPARAM>(textId) - 1000);
}

// A log record's time stamp as the unit wrote it; an impossible one (a
// record the unit has not filled, or a garbled answer) must not become the
// newest.
bool IsPlausibleStamp(BYTE month, BYTE day, BYTE hour, BYTE minute) {
    return month >= 1 && month <= 12 && day >= 1 && day <= 31 && hour < 24 && minute < 60;
}

}  // namespace

BOOL ClassifyLogAddress(WORD address, BYTE* pKind) {
    if (address == kConsumptionAddress) {
        *pKind = ARCHKIND_CONSUMPTION;
        return TRUE;
    }
    if (address >= kFiveMinuteLogFirst && address <= kFiveMinuteLogLast) {
        *pKind = ARCHKIND_ACTUAL;
        return TRUE;
    }
    if (address >= kHourlyLogFirst && address <= kHourlyLogLast) {
        *pKind = ARCHKIND_AVERAGE;
        return TRUE;
    }
    *pKind = 255;
    return FALSE;
}

// The record carries no year, so it is taken from now; a December record read in January belongs
// to the year before. In January 2005, 31 December 23:55 gives 8 * 12 + 12 = 108 in the high word
// and 46075 minutes in the low one. The minutes stay below 65536, so comparing two keys compares
// the times.
DWORD MakeLogKey(const SYSTEMTIME& now, BYTE month, BYTE day, BYTE hour, BYTE minute) {
    int year = now.wYear;
    if (month == 12 && now.wMonth == 1) --year;
    const DWORD high = static_cast<DWORD>((year - 1996) * 12 + month);
    const DWORD low = (static_cast<DWORD>(day) * 24 + hour) * 60 + minute;
    return (high << 16) | low;
}

// *pLen holds the caller's maximum on entry and the chosen length on return. The read marks stay
// set until StoreReceivedData clears them, so a block range whose answer is lost is asked for
// again.
BOOL CGControlUnit::GetNextReadRequest(WORD* pAddr, WORD* pLen) {
    const UINT maximum = *pLen;
    *pLen = 0;
    CUnitLock lock(m_mutex);
    if (!lock) return FALSE;
    // A special read goes before the blocks and is handed out whole, without regard to the
    // maximum.
    if (m_wSpecialReadCount != 0) {
        *pAddr = m_wSpecialReadAddr;
        *pLen = m_wSpecialReadCount;
        return TRUE;
    }
    for (UINT i = 0; i < m_nBlockCount; ++i) {
        if (!(m_aBlocks[i].wFlags & BLOCK_READ)) continue;
        const UINT start = m_aBlocks[i].wAddress;
        UINT total = m_aBlocks[i].ByteSize();
        // Neighbours in the table are joined into one request while they are marked and touch
        // without a gap. The sum must stay below the maximum: with 100, blocks of 60 and 40 stay
        // apart. The first block is taken whatever its size.
        for (UINT j = i + 1; j < m_nBlockCount; ++j) {
            const UNITBLOCK& next = m_aBlocks[j];
            if (!(next.wFlags & BLOCK_READ) || next.wAddress != start + total) break;
            if (total + next.ByteSize() >= maximum) break;
            total += next.ByteSize();
        }
        *pAddr = static_cast<WORD>(start);
        *pLen = static_cast<WORD>(total);
        return TRUE;
    }
    return FALSE;
}

// *ppData points at the unit's own data, not at a copy. The request stays set until
// ClearWriteRequest, so until then the same block can be offered again.
BOOL CGControlUnit::GetNextWriteBlock(WORD* pAddr, BYTE* pKind, void** ppData, WORD* pLen) {
    CUnitLock lock(m_mutex);
    if (!lock) return FALSE;
    // The clock goes before the blocks and is filled in at each call, so that a repeated attempt
    // carries the current time.
    if (m_wCommandMask & UNITCMD_SYNCTIME) {
        const SYSTEMTIME now = platform::GetLocalTime();
        m_abTimeRecord[0] = static_cast<BYTE>(now.wSecond);
        m_abTimeRecord[1] = static_cast<BYTE>(now.wMinute);
        m_abTimeRecord[2] = static_cast<BYTE>(now.wHour);
        m_abTimeRecord[3] = static_cast<BYTE>(now.wDay);
        m_abTimeRecord[4] = static_cast<BYTE>(now.wMonth);
        m_abTimeRecord[5] = static_cast<BYTE>(now.wYear - 1996);
        *pAddr = kClockRecordAddress;
        *pKind = kClockRecordKind;
        *ppData = m_abTimeRecord;
        *pLen = kClockRecordBytes;
        return TRUE;
    }
    for (UINT i = 0; i < m_nBlockCount; ++i) {
        const UNITBLOCK& b = m_aBlocks[i];
        if (!(b.wFlags & BLOCK_WRITE)) continue;
        *pAddr = b.wAddress;
        *pKind = b.nKind;
        *ppData = b.pData;
        *pLen = static_cast<WORD>(b.ByteSize());
        return TRUE;
    }
    return FALSE;
}

void CGControlUnit::ClearWriteRequest(WORD address) {
    CUnitLock lock(m_mutex);
    if (!lock) return;
    // The clock record is requested by a command bit and not by a block mark, so that bit is what
    // has to be cleared.
    if (address == kClockRecordAddress) {
        m_wCommandMask &= static_cast<WORD>(~UNITCMD_SYNCTIME);
        return;
    }
    const int i = FindBlockIndexByAddress(address);
    if (i >= 0) m_aBlocks[i].wFlags &= static_cast<WORD>(~BLOCK_WRITE);
}

BOOL CGControlUnit::HasPendingWrite() {
    CUnitLock lock(m_mutex);
    if (!lock) return FALSE;
    if (m_wCommandMask & UNITCMD_SYNCTIME) return TRUE;
    for (UINT i = 0; i < m_nBlockCount; ++i)
        if (m_aBlocks[i].wFlags & BLOCK_WRITE) return TRUE;
    return FALSE;
}

BOOL CGControlUnit::HasPendingRead() {
    CUnitLock lock(m_mutex);
    if (!lock) return FALSE;
    for (UINT i = 0; i < m_nBlockCount; ++i)
        if (m_aBlocks[i].wFlags & BLOCK_READ) return TRUE;
    return FALSE;
}

// The totals are bytes, not blocks, and include neither the clock record nor a special read.
void CGControlUnit::GetPendingCounts(UINT* pRead, UINT* pWrite) {
    CUnitLock lock(m_mutex);
    if (!lock) return;
    UINT read = 0, write = 0;
    for (UINT i = 0; i < m_nBlockCount; ++i) {
        if (m_aBlocks[i].wFlags & BLOCK_READ) read += m_aBlocks[i].ByteSize();
        if (m_aBlocks[i].wFlags & BLOCK_WRITE) write += m_aBlocks[i].ByteSize();
    }
    *pRead = read;
    *pWrite = write;
}

void CGControlUnit::SetReadRequest(WORD address, WORD count) {
    CUnitLock lock(m_mutex);
    if (!lock) return;
    m_wSpecialReadAddr = address;
    m_wSpecialReadCount = count;
    m_nSpecialReadShortAnswers = 0;
}

void CGControlUnit::AdvanceSpecialRead(WORD length) {
    // A range longer than one answer comes in chunks: what arrived is taken
    // off its front. Answers that bring nothing end it after a few tries, so
    // that a unit cannot hold back its other reads.
    const bool done = length >= m_wSpecialReadCount || DWORD{m_wSpecialReadAddr} + length > 0xFFFF;
    // With 300 bytes wanted at 1000, an answer of 128 leaves 172 at 1128. A range whose next
    // address would pass 0xFFFF counts as done, since the WORD would wrap round.
    if (!done && length != 0) {
        m_wSpecialReadAddr = static_cast<WORD>(m_wSpecialReadAddr + length);
        m_wSpecialReadCount = static_cast<WORD>(m_wSpecialReadCount - length);
        m_nSpecialReadShortAnswers = 0;
        return;
    }
    // Apart from a finished range, only answers of length zero get here; the third in a row gives
    // the read up.
    if (done || ++m_nSpecialReadShortAnswers >= kSpecialReadShortAnswerLimit) {
        m_wSpecialReadAddr = 0;
        m_wSpecialReadCount = 0;
        m_nSpecialReadShortAnswers = 0;
    }
}

void CGControlUnit::GetReadRequest(WORD* pAddr, WORD* pCount) {
    *pAddr = 0;
    *pCount = 0;
    CUnitLock lock(m_mutex);
    if (!lock || m_wSpecialReadCount == 0) return;
    *pAddr = m_wSpecialReadAddr;
    *pCount = m_wSpecialReadCount;
}

// TRUE means that newer log values were taken or a block marked BLOCK_DISPLAY was covered. FALSE
// is not a failure in itself: blocks without that mark are stored and still return it.
BOOL CGControlUnit::StoreReceivedData(WORD address, BYTE /*tag*/, const BYTE* data, WORD length) {
    if (!data && length) return FALSE;
    CUnitLock lock(m_mutex);
    if (!lock) return FALSE;

    // Done before the record is examined, so that an old or garbled one still moves the special
    // read on instead of being asked for again without end.
    if (m_wSpecialReadCount != 0 && address == m_wSpecialReadAddr) AdvanceSpecialRead(length);

    if (address >= kFiveMinuteLogFirst && address <= kFiveMinuteLogLast && length >= 5) {
        // hour, minute, day, month, then the values
        if (!IsPlausibleStamp(data[3], data[2], data[0], data[1])) return FALSE;
        const DWORD key = MakeLogKey(platform::GetLocalTime(), data[3], data[2], data[0], data[1]);
        // Only a record newer than the last one kept may replace the values; a repeat or an older
        // one is dropped.
        if (key <= m_dwNewestFiveMinuteKey) return FALSE;
        std::memcpy(m_awActualValues, data + 4, std::min<UINT>(length - 4u, sizeof m_awActualValues));
        m_dwNewestFiveMinuteKey = key;
        MarkSectionForAll(NETSECT_STATUS);
        return TRUE;
    }
    if (address >= kHourlyLogFirst && address <= kHourlyLogLast && length >= 4) {
        // hour, day, month, then the values
        if (!IsPlausibleStamp(data[2], data[1], data[0], 0)) return FALSE;
        const DWORD key = MakeLogKey(platform::GetLocalTime(), data[2], data[1], data[0], 0);
        if (key <= m_dwNewestHourlyKey) return FALSE;
        std::memcpy(m_awAverageValues, data + 3, std::min<UINT>(length - 3u, sizeof m_awAverageValues));
        m_dwNewestHourlyKey = key;
        MarkSectionForAll(NETSECT_STATUS);
        return TRUE;
    }

    int i = FindBlockIndexByAddress(address);
    if (i < 0) return FALSE;
    // A read request may have covered several adjacent blocks marked for
    // reading (GetNextReadRequest); the answer is laid over them in order.
    BOOL display = FALSE;
    bool reslots = false;
    UINT offset = 0;
    for (;;) {
        UNITBLOCK& b = m_aBlocks[i];
        const UINT bytes = std::min<UINT>(length - offset, b.ByteSize());
        const BYTE* part = data + offset;
        const bool own = (b.wFlags & (BLOCK_NOWRITE | BLOCK_UNITSTATE)) != 0;
        // In a block that counts as own the unit's value wins in modes 0 to 2. For the others,
        // mode 0 takes the unit's value, mode 1 keeps the PC's, and mode 2 keeps it and queues it
        // for writing. In another mode nothing is copied, yet the read mark is still cleared.
        switch (m_dwChangeMode) {
        case 0:
            std::memcpy(b.pData, part, bytes);
            break;
        case 1:
            if (own) std::memcpy(b.pData, part, bytes);
            break;
        case 2:
            if (own)
                std::memcpy(b.pData, part, bytes);
            else
                b.wFlags |= BLOCK_WRITE;  // the PC's value goes back to the unit
            break;
        default:
            break;
        }
        b.wFlags &= static_cast<WORD>(~BLOCK_READ);
        MarkSectionForAll(b.nSection);
        if (b.wFlags & BLOCK_DISPLAY) display = TRUE;
        if (b.wFlags & BLOCK_RESLOTS) reslots = true;
        offset += bytes;
        // Only whole following blocks: a block the answer covers in part is
        // left to be read again.
        const UINT end = b.wAddress + b.ByteSize();
        // With blocks of 7 bytes, an answer of 20 fills two and leaves the third marked. A block
        // not marked for reading also ends the loop, so its data is not overwritten.
        if (static_cast<UINT>(i + 1) >= m_nBlockCount || m_aBlocks[i + 1].wAddress != end ||
            length - offset < m_aBlocks[i + 1].ByteSize() || !(m_aBlocks[i + 1].wFlags & BLOCK_READ))
            break;
        ++i;
    }
    // Runs once, after the whole answer is in place, so that the slots are judged by the new
    // tables. It takes m_mutex again on this thread, so the lock must allow nesting.
    if (reslots) UpdateProgramSlots();
    return display;
}

// *pChanged is not reset on success, so the caller must set it to FALSE beforehand. *pCount
// carries the capacity in and the number of devices out.
BOOL CGControlUnit::GetArchiveValues(BYTE kind, WORD* values, UINT* pCount, DWORD** ppLastTime, BOOL* pChanged,
                                     const SYSTEMTIME* t) {
    const UINT capacity = *pCount;
    auto fail = [&]() {
        *ppLastTime = nullptr;
        *pChanged = FALSE;
        *pCount = 0;
        return FALSE;
    };
    CUnitLock lock(m_mutex);
    if (!lock) return fail();
    const UINT count = std::min<UINT>(m_wDeviceCount, kMaxDevices);
    if (capacity < count) return fail();
    // Never more than the caller said it can hold.
    const UINT room = std::min<UINT>(capacity, kMaxDevices);
    switch (kind) {
    case ARCHKIND_ACTUAL:
        // Entries past the device count are copied as they are, as far as there is room; *pCount
        // still reports the devices alone.
        for (UINT i = 0; i < room; ++i)
            values[i] = (i < count && m_awActualValues[i] == kNoValidValue) ? ARCHIVE_VALUE_INVALID
                                                                            : m_awActualValues[i];
        *pChanged = TRUE;
        break;
    case ARCHKIND_REQUIRED:
        for (UINT i = 0; i < count; ++i) {
            values[i] = GetRequiredValue(static_cast<WORD>(i), t);
            // A change is judged against the values last handed out, which are updated here, so a
            // second call with the same values reports none.
            if (values[i] != m_awRequiredArchived[i]) {
                m_awRequiredArchived[i] = values[i];
                *pChanged = TRUE;
            }
        }
        break;
    case ARCHKIND_CONSUMPTION:
        // Keeps the last four decimal digits: 12345 becomes 2345.
        for (UINT i = 0; i < room; ++i) values[i] = static_cast<WORD>(m_awConsumption[i] % 10000);
        *pChanged = TRUE;
        break;
    case ARCHKIND_REGULATION:
        for (UINT i = 0; i < count; ++i) {
            // Compared as signed numbers: 0xFFF6 is -10, but left unsigned it would be 65526 and
            // exceed every positive value. Equal values give 1.
            const SHORT required = static_cast<SHORT>(GetRequiredValue(static_cast<WORD>(i), t));
            values[i] = required >= static_cast<SHORT>(m_awActualValues[i]) ? 1 : 0;
            if (values[i] != m_awRegulationArchived[i]) {
                m_awRegulationArchived[i] = values[i];
                *pChanged = TRUE;
            }
        }
        break;
    default:
        return fail();
    }
    *pCount = count;
    *ppLastTime = &m_adwLastArchiveTime[kind];
    return TRUE;
}

BOOL CGControlUnit::CheckCapabilities(BYTE need) {
    BYTE limit, features;
    UINT count;
    bool boiler = false;
    {
        // What the checks need is copied under this lock, and the warnings are posted after it is
        // released.
        CUnitLock lock(m_mutex);
        // Without the lock nothing is known about the unit: the check fails
        // quietly rather than warning about capabilities it has not seen.
        if (!lock) return FALSE;
        limit = m_nDeviceLimit;
        features = m_nFeatureBits;
        count = std::min<UINT>(m_wDeviceCount, kMaxDevices);
        for (UINT i = 0; i < count; ++i)
            if (m_anDeviceTypes[i] == DEVTYPE_BOILER) boiler = true;
    }
    BOOL ok = TRUE;
    if (need & CAPS_NEED_COMMUNICATION) {
        // This warning alone does not fail the check: 12 devices with a limit of 10 still return
        // TRUE if nothing else is lacking.
        if (count > limit && limit < 22) PostWarning(kIdsTooManyDevices);
        if (!(features & FEATURE_PC)) {
            PostWarning(kIdsNoPcCommunication);
            ok = FALSE;
        }
    }
    // The missing feature matters only when one of the devices is a boiler.
    if ((need & CAPS_NEED_BOILERS) && !(features & FEATURE_BOILER) && boiler) {
        PostWarning(kIdsNoBoilers);
        ok = FALSE;
    }
    if ((need & CAPS_NEED_TELEPHONE) && !(features & FEATURE_TELEPHONE)) {
        PostWarning(kIdsNoTelephone);
        ok = FALSE;
    }
    return ok;
}
