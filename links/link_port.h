// How a link gets its port. By default it opens the serial port that its
// settings record names, with the record's line settings; a test hands over
// a port of its own, a modem configuration the port of its connected call.
#pragma once

#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "platform/serial_port.h"

struct LinkPort {
    std::unique_ptr<platform::ISerialPort> port;
    // The port is a modem call's: the link keeps the driver's line settings.
    bool modem = false;
};

template <typename Settings>
using PortConnector = std::function<LinkPort(const Settings& settings)>;

// The record's port name, up to its terminator.
template <typename Settings>
std::string PortNameOf(const Settings& s) {
    return std::string(s.port, strnlen(s.port, sizeof s.port));
}

// The record's line settings as the serial port takes them.
template <typename Settings>
platform::SerialSettings SerialSettingsOf(const Settings& s) {
    platform::SerialSettings serial;
    serial.baud = s.baud;
    serial.dataBits = s.dataBits;
    serial.parity = s.parity;
    serial.stopBits = s.stopBits;
    serial.ctsFlow = s.waitCts != 0;
    serial.rtsHandshake = s.rtsMode == 4;
    return serial;
}

template <typename Settings>
LinkPort OpenNamedPort(const Settings& s) {
    return LinkPort{platform::OpenSerialPort(PortNameOf(s), SerialSettingsOf(s))};
}
