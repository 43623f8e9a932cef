/*
 * Reduces both settings records to one LinkLine and sets DTR or RTS around a frame by its mode.
 */
#include "links/link_line.h"

LinkLine LinkLineOf(const MzrlLinkSettings& s) {
    // Values are matched by position, so their order must follow the fields of LinkLine.
    return LinkLine{s.dtrMode,         s.rtsMode,           s.waitDsr != 0, s.waitCts != 0, s.fifo != 0,
                    s.replyTimeout,    s.waitBeforeSending, s.period,       s.unitBusTime};
}

LinkLine LinkLineOf(const AsciiLinkSettings& s) {
    return LinkLine{s.dtrMode,         s.rtsMode,           s.waitDsr != 0, s.waitCts != 0, s.fifo != 0,
                    s.replyTimeout,    s.waitBeforeSending, s.accessPeriod, s.unitBand};
}

bool SwitchesDirection(WORD mode) { return mode == 2 || mode == 3; }

void SetDirectionLine(platform::ISerialPort& port, ControlLine line, WORD mode, bool sending) {
    if (!SwitchesDirection(mode)) return;
    // Mode 2 yields the opposite of sending, mode 3 sending itself.
    const bool on = (mode == 2) != sending;
    if (line == ControlLine::Dtr)
        port.SetDtr(on);
    else
        port.SetRts(on);
}
