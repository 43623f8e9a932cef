// The archiving dialog's values, which a set document fills and reads, and
// the rules that enable its controls.
#pragma once

#include "platform/win_types.h"

struct ArchivingDialogValues {
    BOOL events = FALSE;
    BOOL actual = FALSE;
    BOOL desired = FALSE;
    BOOL consumption = FALSE;
    BOOL average = FALSE;
    BOOL backfill = FALSE;
    BOOL controlState = FALSE;
    DWORD periodActual = 5;  // minutes
    DWORD periodDesired = 30;
    DWORD periodConsumption = 5;
    // The G family's switches (average, back-fill) are offered.
    BOOL extended = FALSE;
};

// Which controls the switches leave enabled.
struct ArchivingEnables {
    bool periodActual, periodDesired, periodConsumption, average, backfill;
};
ArchivingEnables ArchivingControlStates(const ArchivingDialogValues& values);

// The period lists: 5, 10, 15, 20, 30 and 60 minutes. A period that is not
// one of them shows as the first entry.
inline constexpr int kArchivingPeriodCount = 6;
int ArchivingPeriodIndex(DWORD minutes);
DWORD ArchivingPeriodOfIndex(int index);
