/*
 * Picks a link's port: opened as serial, or taken from the call once connected on the configured
 * line.
 */
#include "links/modem_link.h"

CMzrlLink::PortConnector ModemPortConnector(CModemCall& call) {
    return [&call](const MzrlLinkSettings& s) -> LinkPort {
        if (s.tapiLine < 0) return CMzrlLink::OpenSerial(s);
        if (call.Line() != s.tapiLine || !call.IsConnected()) return LinkPort{nullptr, true};
        return LinkPort{call.TakePort(), true};
    };
}
