// The network sections of the unit-set documents: what travels in one
// document-section message and how a received one is applied.
#pragma once

#include <functional>

#include "platform/win_types.h"

class CUnitSetDocBase;

// A unit section that renamed rooms or units also concerns the other open
// documents (archive and event windows). The application installs the
// function that tells them; without one nothing else is told.
using OtherDocumentsUpdater = std::function<void(CUnitSetDocBase* source, DWORD hint)>;
void SetOtherDocumentsUpdater(OtherDocumentsUpdater updater);

// The version word with which records travel in sections.
inline constexpr WORD kNetSectionVersionG = 0x0205;
inline constexpr WORD kNetSectionVersionOlder = 0x0112;
