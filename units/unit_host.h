// What the unit objects need from the application around them: the network
// role of the run, the number of network clients, the settings they read,
// and a way to post a message to the main frame. The shell installs its implementation at
// start-up; without one, units behave as on a stand-alone PC without
// network clients and their posts go nowhere.
#pragma once

#include "foundation/window_messages.h"
#include "platform/win_types.h"

namespace units {

class UnitHost {
public:
    virtual ~UnitHost() = default;
    // The run is a network client of another PC (fixed for the run).
    virtual bool IsNetClientMode() = 0;
    // The number of network client slots, one change mask per slot.
    virtual WORD GetNetClientCount() = 0;
    // Queues a message to the main frame; may be called from any thread.
    virtual void PostToMainFrame(unsigned message, WPARAM wParam, LPARAM lParam) = 0;
    // The hourly value of a new program (the settings' default program
    // temperature, raw).
    virtual WORD GetDefaultProgramTemp() = 0;
};

// The default program temperature of a run without a host.
inline constexpr WORD kDefaultProgramTempWithoutHost = 18;

// Installs the host (nullptr removes it). Install before units exist.
void SetUnitHost(UnitHost* host);
UnitHost* GetUnitHost();

bool IsNetClientMode();
WORD GetNetClientCount();
void PostToMainFrame(unsigned message, WPARAM wParam, LPARAM lParam);
WORD GetDefaultProgramTemp();

}  // namespace units
