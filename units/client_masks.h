// The section masks a unit keeps for the network connections: one 32-bit
// mask a connection, a bit per changed section still to be sent to it. The
// owning unit guards it with its own lock.
#pragma once

#include <memory>

#include "platform/win_types.h"
#include "units/unit_common.h"

class CClientMasks {
public:
    // Resizes to n connections. A server marks the unit status as changed for
    // every connection, so that a new client receives it first.
    void SetCount(WORD n, bool clientMode) {
        if (n > m_wCount) {
            m_pMasks = std::make_unique<DWORD[]>(n);
            for (WORD i = 0; i < n; ++i) m_pMasks[i] = clientMode ? 0 : kClientStatusBit;
        } else if (!clientMode && m_pMasks) {
            for (WORD i = 0; i < n; ++i) m_pMasks[i] |= kClientStatusBit;
        }
        m_wCount = n;
    }
    WORD Count() const { return m_wCount; }
    bool Has(WORD client) const { return m_pMasks && client < m_wCount; }
    DWORD Get(WORD client) const { return Has(client) ? m_pMasks[client] : 0; }
    // Only for a connection that Has().
    DWORD& Mask(WORD client) { return m_pMasks[client]; }

    void MarkStatusChanged(WORD client) {
        if (Has(client)) m_pMasks[client] |= kClientStatusBit;
    }
    // Sets or clears a section's bit for one connection or for all others.
    void SetSectionChanged(WORD client, BYTE section, BOOL bSet, BOOL bAllOthers) {
        if (!m_pMasks || section > 31) return;
        const DWORD bit = 1u << section;
        auto apply = [&](WORD i) {
            if (bSet)
                m_pMasks[i] |= bit;
            else
                m_pMasks[i] &= ~bit;
        };
        if (bAllOthers) {
            for (WORD i = 0; i < m_wCount; ++i)
                if (i != client) apply(i);
        } else if (client < m_wCount) {
            apply(client);
        }
    }

private:
    WORD m_wCount = 0;
    std::unique_ptr<DWORD[]> m_pMasks;
};
