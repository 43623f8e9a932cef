// The line settings both links take from their settings record, and the
// switching of the direction lines around each frame that they make of them.
#pragma once

#include "links/link_settings.h"
#include "platform/serial_port.h"
#include "platform/win_types.h"

struct LinkLine {
    WORD dtrMode = 0;  // 0/1 no switching, 2 and 3 switched (below), 4 handshake
    WORD rtsMode = 0;
    bool waitDsr = false;  // hold a frame while DSR is off
    bool waitCts = false;  // hold a frame while CTS is off
    bool fifo = false;     // wait until the transmitter is empty after writing
    DWORD replyTimeout = 0;
    DWORD waitBeforeSending = 0;
    DWORD period = 0;    // the bus period
    DWORD unitBand = 0;  // the units' share at the start of each period
};

LinkLine LinkLineOf(const MzrlLinkSettings& settings);
LinkLine LinkLineOf(const AsciiLinkSettings& settings);

// Direction control of a half-duplex bus (RS-485 converters): a line in
// mode 2 is on at rest and off while a frame goes out, in mode 3 off at rest
// and on while sending; the other modes leave it alone. Each change is one
// call on the port.
enum class ControlLine { Dtr, Rts };
bool SwitchesDirection(WORD mode);
void SetDirectionLine(platform::ISerialPort& port, ControlLine line, WORD mode, bool sending);
