// What the archive window's frame hands to each of its three panes: the
// document's view hints, with the scroll position for HINT_SCROLLPOS.
#pragma once

#include "platform/win_types.h"

struct CPosition;

class IArchPane {
public:
    virtual ~IArchPane() = default;
    virtual void OnArchUpdate(DWORD hint, const CPosition* position) = 0;
};
