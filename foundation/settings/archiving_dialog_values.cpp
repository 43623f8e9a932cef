/*
 * Converts archiving periods to list positions and back, and derives from the switches which
 * controls are usable.
 */
#include "foundation/settings/archiving_dialog_values.h"

namespace {
constexpr DWORD kPeriods[kArchivingPeriodCount] = {5, 10, 15, 20, 30, 60};
}

ArchivingEnables ArchivingControlStates(const ArchivingDialogValues& v) {
    // In the field order of ArchivingEnables; the last, back-fill, needs the desired values
    // archived as well.
    return {v.actual != FALSE, v.desired != FALSE, v.consumption != FALSE, v.extended != FALSE,
            v.extended != FALSE && v.desired != FALSE};
}

int ArchivingPeriodIndex(DWORD minutes) {
    for (int i = 0; i < kArchivingPeriodCount; ++i)
        if (kPeriods[i] == minutes) return i;
    return 0;
}

DWORD ArchivingPeriodOfIndex(int index) {
    // An index outside 0 to 5, such as -1, gives 5 minutes.
    return index >= 0 && index < kArchivingPeriodCount ? kPeriods[index] : kPeriods[0];
}
