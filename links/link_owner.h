// What both unit links need from the document that owns them.
#pragma once

#include <memory>

#include "platform/win_types.h"

// A link reaches each unit object through a view of it: the link's own
// interface over the unit. The owner makes a view when the link asks for the
// unit; the unit behind it lives while the link runs, the view as long as
// the link holds it. The document so keeps no list of views beside its units.
template <typename View>
using LinkUnit = std::shared_ptr<View>;

// A view that its maker keeps alive itself (a test's fake unit), lent to the
// link without ownership.
template <typename View>
LinkUnit<View> LendLinkUnit(View* view) {
    return LinkUnit<View>(LinkUnit<View>(), view);
}

class ILinkOwner {
public:
    virtual ~ILinkOwner() = default;
    virtual void SetOperationStatus(UINT textId, WORD unitAddress, DWORD number1, DWORD number2) = 0;
    // Has the document tell its views that unit data changed.
    virtual void NotifyViews(DWORD number, BOOL modified) = 0;
    // The link thread ended (wParam 0), or failed first (wParam 1). Posted,
    // never handled synchronously: the handler may close the link.
    virtual void PostLinkDown(DWORD wParam, DWORD linkHandle) = 0;
    // A message box without owner window (text id, caption id, MB_ flags).
    virtual void ShowLinkMessage(UINT textId, UINT captionId, UINT flags) = 0;
};
