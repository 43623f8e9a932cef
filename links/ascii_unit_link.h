// The link's view of an older-family unit object: CControlUnit behind
// IAsciiUnit. A document makes one whenever its link asks for a unit.
#pragma once

#include "links/ascii_link.h"
#include "units/control_unit.h"

// Passes the link's calls on to one CControlUnit. The calls without a lockWaitMs parameter are
// plain forwards that hand arguments, output pointers and results through unchanged and take no
// lock here. Those with lockWaitMs lock the unit's mutex themselves and work on its fields
// directly. The adapter holds no state of its own besides the reference, so several adapters over
// the same unit see the same state.
class CAsciiUnitLinkAdapter final : public IAsciiUnit {
public:
    explicit CAsciiUnitLinkAdapter(CControlUnit& unit) : m_unit(unit) {}
    CControlUnit& Unit() { return m_unit; }

    WORD Address(DWORD lockWaitMs) override;
    bool GetCommandMask(DWORD lockWaitMs, WORD* mask) override;
    BOOL HasPendingWrite() override { return m_unit.HasPendingWrite(); }
    BOOL HasPendingRead() override { return m_unit.HasPendingRead(); }
    BOOL GetNextWriteBlock(WORD* pAddr, char** ppText, WORD* pLen) override {
        return m_unit.GetNextWriteBlock(pAddr, ppText, pLen);
    }
    void ClearWriteRequest(WORD address) override { m_unit.ClearWriteRequest(address); }
    BOOL GetNextReadRequest(WORD* pAddr, WORD* pCount) override { return m_unit.GetNextReadRequest(pAddr, pCount); }
    BOOL StoreReceivedData(WORD address, const char* text, WORD length, BOOL* pArchive) override {
        return m_unit.StoreReceivedData(address, text, length, pArchive);
    }
    BOOL FindBlockWithin(WORD* pAddr, WORD* pLen) override { return m_unit.FindBlockWithin(pAddr, pLen); }
    bool BlockTextIs(WORD address, const char* text, std::size_t length, DWORD lockWaitMs) override;
    bool MarkAnswered(WORD commandBits, DWORD lockWaitMs) override;
    bool MarkMissed(DWORD lockWaitMs) override;

private:
    // Not owned: the unit must outlive the adapter.
    CControlUnit& m_unit;
};
