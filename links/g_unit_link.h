// The link's view of a G-family unit object: CGControlUnit's link interface
// behind IMzrlUnit. A document keeps one adapter per unit beside the unit
// and hands it to the link through its address lookup.
#pragma once

#include "links/mzrl_link.h"
#include "units/g_control_unit.h"

class CGUnitLinkAdapter final : public IMzrlUnit {
public:
    explicit CGUnitLinkAdapter(CGControlUnit& unit) : m_unit(unit) {}
    CGControlUnit& Unit() { return m_unit; }

    BOOL GetNextReadRequest(WORD* pAddr, WORD* pLen) override { return m_unit.GetNextReadRequest(pAddr, pLen); }
    BOOL GetNextWriteBlock(WORD* pAddr, BYTE* pKind, void** ppData, WORD* pLen) override {
        return m_unit.GetNextWriteBlock(pAddr, pKind, ppData, pLen);
    }
    void ClearWriteRequest(WORD address) override { m_unit.ClearWriteRequest(address); }
    BOOL HasPendingWrite() override { return m_unit.HasPendingWrite(); }
    BOOL HasPendingRead() override { return m_unit.HasPendingRead(); }
    void SetReadRequest(WORD address, WORD count) override { m_unit.SetReadRequest(address, count); }
    void GetReadRequest(WORD* pAddr, WORD* pCount) override { m_unit.GetReadRequest(pAddr, pCount); }
    BOOL StoreReceivedData(WORD address, BYTE tag, const BYTE* data, WORD length) override {
        return m_unit.StoreReceivedData(address, tag, data, length);
    }
    BOOL SetNotAnswering(BOOL notAnswering) override;
    BOOL ClassifyLogAddress(WORD address, BYTE* pKind) override { return ::ClassifyLogAddress(address, pKind); }

private:
    CGControlUnit& m_unit;
};
