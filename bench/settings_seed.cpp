// Writes a settings file of default values into the folder of this
// executable, so that a program copied beside it starts without the notice
// of a missing settings file (the start-up and idle measurements in tools/).
#include "foundation/settings/settings.h"

int main() {
    Settings s;
    SetConfigDefaults(s);
    s.bConfigDirty = true;
    return WriteConfig(s) ? 0 : 1;
}
