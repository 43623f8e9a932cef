// The part of a link's owner interface that both unit-set documents answer
// alike: status, views, link down and link messages go to the document and
// its host.
#pragma once

#include <memory>

#include "config/unit_set_doc.h"
#include "links/link_owner.h"

template <typename Interface>
class CDocLinkOwner : public Interface {
public:
    explicit CDocLinkOwner(CUnitSetDocBase& doc) : m_base(doc) {}

    void SetOperationStatus(UINT textId, WORD unitAddress, DWORD number1, DWORD number2) override {
        m_base.SetOperationStatus(textId, unitAddress, number1, number2);
    }
    void NotifyViews(DWORD number, BOOL modified) override {
        m_base.NotifyViews(static_cast<WORD>(number), modified);
    }
    void PostLinkDown(DWORD wParam, DWORD linkHandle) override { m_base.Host().PostLinkDown(wParam, linkHandle); }
    // Reported from Open, on the user-interface thread.
    void ShowLinkMessage(UINT textId, UINT captionId, UINT flags) override {
        m_base.Host().MessageBox(textId, captionId, flags, kNoTimeout);
    }

protected:
    // The link's view of one of the document's units, made for each lookup.
    template <typename Adapter, typename Unit>
    static LinkUnit<Adapter> ViewOf(Unit* unit) {
        return unit ? std::make_shared<Adapter>(*unit) : nullptr;
    }

private:
    CUnitSetDocBase& m_base;
};
