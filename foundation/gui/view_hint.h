// The view update hint that travels with wxDocument::UpdateAllViews: one of
// the HINT_* numbers of the documents.
#pragma once

#include <wx/object.h>

class CViewHint : public wxObject {
public:
    explicit CViewHint(unsigned hint = 0) : m_nHint(hint) {}
    unsigned GetHint() const { return m_nHint; }
    // The hint of an update: 0 (everything) when none was given.
    static unsigned Of(const wxObject* hint) {
        const auto* h = dynamic_cast<const CViewHint*>(hint);
        return h ? h->m_nHint : 0;
    }

private:
    unsigned m_nHint;
};
