// The G-family link over a modem call. The document dials first (the call
// runs on its own thread and reports its states); once the call is
// connected it opens the link with this connector, which hands the call's
// port to the link. Closing the link releases the port, which hangs up.
#pragma once

#include "links/modem_call.h"
#include "links/mzrl_link.h"

// Serial configurations (modem line negative) open their port as usual; a
// modem configuration gets the port of `call` when the call is connected on
// the configured line, else no port (Open fails). The call must outlive the
// link's Open.
CMzrlLink::PortConnector ModemPortConnector(CModemCall& call);
