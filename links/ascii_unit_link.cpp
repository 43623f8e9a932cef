/*
 * Carries out the link's operations that need the unit's mutex, each with a wait bounded by the
 * caller. The lock lasts until the method returns, so the mask and the missed-answer count change
 * together. MarkMissed counts silences up to the not-answering state, and MarkAnswered resets
 * both.
 */
#include "links/ascii_unit_link.h"

#include <cstring>

#include "units/unit_lock.h"

WORD CAsciiUnitLinkAdapter::Address(DWORD lockWaitMs) {
    CUnitLock lock(m_unit.Mutex(), lockWaitMs);
    return m_unit.m_wAddress;  // fixed while the link runs
}

// A timed-out lock gives mask 0 and false; the result tells this from a mask that really is 0.
bool CAsciiUnitLinkAdapter::GetCommandMask(DWORD lockWaitMs, WORD* mask) {
    CUnitLock lock(m_unit.Mutex(), lockWaitMs);
    *mask = lock ? m_unit.m_wCommandMask : 0;
    return static_cast<bool>(lock);
}

// Encodes the block as it is now and compares it with the given text. False means a proven
// difference; a missed lock, an unknown address or a block that cannot be encoded counts as
// unchanged.
bool CAsciiUnitLinkAdapter::BlockTextIs(WORD address, const char* text, std::size_t length, DWORD lockWaitMs) {
    CUnitLock lock(m_unit.Mutex(), lockWaitMs);
    if (!lock) return true;
    const int index = m_unit.FindBlockIndex(address);
    if (index < 0) return true;
    char now[CAsciiLink::kBufferSize];
    UINT nowLength = 0;
    if (!CControlUnit::EncodeBlockText(m_unit.GetBlock(index), now, sizeof now, &nowLength)) return true;
    return nowLength == length && std::memcmp(now, text, nowLength) == 0;
}

// True only when this answer ended a not-answering state; a missed lock changes nothing and gives
// false.
bool CAsciiUnitLinkAdapter::MarkAnswered(WORD commandBits, DWORD lockWaitMs) {
    CUnitLock lock(m_unit.Mutex(), lockWaitMs);
    if (!lock) return false;
    const bool wasNotAnswering = (m_unit.m_wCommandMask & UNITSTATE_NOTANSWERING) != 0;
    m_unit.m_wCommandMask &= static_cast<WORD>(~(commandBits | UNITSTATE_NOTANSWERING | UNITSTATE_LINKBIT1));
    m_unit.m_wMissedAnswers = 0;
    m_unit.NotifyCommandChanged();
    return wasNotAnswering;
}

bool CAsciiUnitLinkAdapter::MarkMissed(DWORD lockWaitMs) {
    CUnitLock lock(m_unit.Mutex(), lockWaitMs);
    if (!lock) return false;
    WORD& mask = m_unit.m_wCommandMask;
    // Stops at 0xFFFF, as wrapping to 0 would start the count afresh.
    if (m_unit.m_wMissedAnswers < 0xFFFF) ++m_unit.m_wMissedAnswers;
    const WORD missed = m_unit.m_wMissedAnswers;
    // With UNITSTATE_LINKBIT1 set the third miss marks the unit, without it the fifth. Marking
    // clears that bit and sets the other, so further misses return false while the mask stays so.
    if ((missed > 2 && (mask & UNITSTATE_LINKBIT1)) || (missed >= 5 && !(mask & UNITSTATE_NOTANSWERING))) {
        mask = static_cast<WORD>((mask | UNITSTATE_NOTANSWERING) & ~UNITSTATE_LINKBIT1);
        m_unit.NotifyCommandChanged();
        return true;
    }
    return false;
}
