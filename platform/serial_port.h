// Serial ports over termios. The links talk to a port through ISerialPort so
// that direction-control timing can be tested against a fake port while byte
// streams are tested against a pseudo-terminal.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "platform/win_types.h"

namespace platform {

// Parity and stop-bit codes as the link settings records store them.
enum : BYTE { kParityNone = 0, kParityOdd = 1, kParityEven = 2, kParityMark = 3, kParitySpace = 4 };
enum : BYTE { kStopBitsOne = 0, kStopBitsOneAndHalf = 1, kStopBitsTwo = 2 };

struct SerialSettings {
    DWORD baud = 9600;
    BYTE dataBits = 8;
    BYTE parity = kParityNone;
    BYTE stopBits = kStopBitsOne;
    // Output held by the driver while CTS is off (RTS/CTS hardware handshake).
    bool ctsFlow = false;
    // Hardware handshake on RTS asked for (the driver's RTS/CTS flow control).
    bool rtsHandshake = false;
};

enum class SerialError {
    None,
    BadName,           // empty name, or a COM number out of range
    OpenFailed,        // no such device, no permission, or in use
    NotTerminal,       // the path is not a tty
    BadBaud,           // a rate the driver does not offer
    BadDataBits,       // only 5 to 8 data bits exist on Linux
    BadStopBits,       // 1.5 stop bits do not exist on Linux
    BadParity,
    SetupFailed,       // the driver refused the settings
};

// A short technical description of the error (for logs and test output).
const char* SerialErrorText(SerialError error);

// The device path of a stored port name: "COMn" is /dev/ttyS(n-1), a name
// starting with '/' is a path, anything else lies under /dev/. Empty when the
// name cannot name a device.
std::string SerialDevicePath(const std::string& name);

class ISerialPort {
public:
    virtual ~ISerialPort() = default;

    // Descriptor that poll() reports readable while received bytes wait.
    virtual int ReadFd() const = 0;
    // Reads what has arrived without waiting; 0 when nothing waits, -1 on an
    // error (the port is gone).
    virtual int Read(BYTE* buffer, std::size_t size) = 0;
    // Hands all bytes to the driver, waiting at most timeoutMs for room.
    virtual bool Write(const BYTE* data, std::size_t size, int timeoutMs) = 0;
    // Waits until the last byte has left the transmitter, at most timeoutMs.
    virtual bool Drain(int timeoutMs) = 0;
    // Bytes waiting in the input queue.
    virtual int InputQueue() = 0;
    // Discards what waits in either direction.
    virtual void Purge(bool input, bool output) = 0;
    // True when a framing, parity, overrun or break error happened since the
    // last call; the call clears it.
    virtual bool TakeLineError() = 0;

    // Modem-control lines. A device that has no such lines (a pseudo-terminal)
    // ignores the settings and reports the inputs as on.
    virtual void SetDtr(bool on) = 0;
    virtual void SetRts(bool on) = 0;
    virtual bool Cts() = 0;
    virtual bool Dsr() = 0;
};

// Opens and sets up a serial device: raw mode, non-blocking, exclusive use,
// DTR and RTS on. nullptr with *error set when the device or the settings
// cannot be had; nothing is silently changed to something else.
std::unique_ptr<ISerialPort> OpenSerialPort(const std::string& name, const SerialSettings& settings,
                                            SerialError* error = nullptr);

}  // namespace platform
