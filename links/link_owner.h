// What both unit links need from the document that owns them.
#pragma once

#include "platform/win_types.h"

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
