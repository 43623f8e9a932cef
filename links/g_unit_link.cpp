#include "links/g_unit_link.h"

#include "units/unit_lock.h"

BOOL CGUnitLinkAdapter::SetNotAnswering(BOOL notAnswering) {
    // A bounded wait: the link thread must never hang on a unit that another
    // thread holds; the state is set again at the next answer or silence.
    CUnitLock lock(m_unit.Mutex());
    if (!lock) return FALSE;
    if (notAnswering)
        m_unit.m_wCommandMask = static_cast<WORD>((m_unit.m_wCommandMask | UNITSTATE_NOTANSWERING) & ~UNITSTATE_LINKBIT1);
    else
        m_unit.m_wCommandMask = static_cast<WORD>(m_unit.m_wCommandMask & ~(UNITSTATE_NOTANSWERING | UNITSTATE_LINKBIT1));
    m_unit.NotifyCommandChanged();
    return TRUE;
}
