#include "links/modem_link.h"

CMzrlLink::PortConnector ModemPortConnector(CModemCall& call) {
    return [&call](const MzrlLinkSettings& s, bool* modemPort) -> std::unique_ptr<platform::ISerialPort> {
        if (s.tapiLine < 0) return CMzrlLink::OpenSerial(s, modemPort);
        *modemPort = true;
        if (call.Line() != s.tapiLine || !call.IsConnected()) return nullptr;
        return call.TakePort();
    };
}
