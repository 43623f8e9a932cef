// A data call through a Hayes-compatible (AT command) modem on one of the
// modem lines: the modem is initialised, dials the dial string or answers a
// ring, and once connected its serial port is handed to the link, which
// then talks to the units through it as through a local port. The set-up
// runs on a thread of its own and reports its states as operation status
// texts; it can be cancelled at any time. A call that ends (the far end
// hangs up, the carrier is lost, the device goes away) is noticed on the
// handed-over port and through the call's ended event.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "links/modem_lines.h"
#include "platform/event.h"
#include "platform/serial_port.h"
#include "platform/win_types.h"

// Operation status texts of the call.
enum : UINT {
    IDS_MODEM_LINE_CLOSED = 12000,
    IDS_MODEM_IDLE = 12001,
    IDS_MODEM_OFFERING = 12002,
    IDS_MODEM_UNKNOWN = 12003,
    IDS_MODEM_DIALLING = 12006,
    IDS_MODEM_RINGBACK = 12007,
    IDS_MODEM_BUSY = 12008,
    IDS_MODEM_CONNECTED = 12009,
    IDS_MODEM_PROCEEDING = 12010,
    IDS_MODEM_DISCONNECTED = 12015,
    IDS_MODEM_INITIALISING = 12016,
    IDS_MODEM_OPENING = 12017,
    IDS_MODEM_BAD_DIAL_CHAR = 12018,
    IDS_MODEM_BAD_DIAL_LENGTH = 12019,
    IDS_MODEM_SILENT = 12020,
};

// The dial alphabet: digits, * # , W w P p T t ! @ + and space. Anything
// else (a CR, LF or ';' above all, which would end the dial command and
// start another) never reaches the modem.
enum class DialStringError { None, Empty, TooLong, BadCharacter };
constexpr std::size_t kMaxDialString = 199;
DialStringError CheckDialString(std::string_view dial);

// A result line of the modem.
enum class ModemReply {
    Ok,
    Error,
    Connect,     // CONNECT, CONNECT 9600, ...
    Busy,
    NoCarrier,
    NoAnswer,
    NoDialTone,
    Ring,
    Ringing,     // the far end rings (modems that report it)
    Progress,    // CARRIER, PROTOCOL, COMPRESSION: the modems negotiate
    Echo,        // a command line the modem echoed
    Other,
};
ModemReply ClassifyModemReply(std::string_view line);

enum class ModemCallResult {
    Pending,        // the set-up was started and has not ended yet
    Connected,
    Busy,
    NoCarrier,
    NoAnswer,
    NoDialTone,
    ModemError,     // the modem refused a command
    ModemSilent,    // no answer to AT
    Cancelled,
    TimedOut,
    BadLine,        // no such line, or its device cannot be opened
    LineClosed,     // the device went away
    BadDialString,
    Refused,        // a call is being set up or is up already
};

struct ModemCallOptions {
    // Sent after ATZ: no echo, verbose results, busy and dial-tone
    // detection, DCD follows the carrier, a DTR drop hangs up, no
    // automatic answer (an incoming call is answered by the program).
    std::string initString = "ATE0V1Q0X4&C1&D2S0=0";
    DWORD dteRate = MODEM_DTE_RATE;
    bool hardwareFlow = true;   // RTS/CTS between computer and modem
    int commandTimeoutMs = 3000;
    int dialTimeoutMs = 90000;  // ATD until CONNECT or a failure
    int guardMs = 1100;         // silence around the +++ escape
    int dtrDropMs = 600;
    int carrierCheckMs = 250;   // DCD polling while connected
};

class CModemCall {
public:
    using StatusFn = std::function<void(UINT textId)>;
    using DoneFn = std::function<void(ModemCallResult)>;

    explicit CModemCall(ModemCallOptions options = {});
    // Hangs up and releases the line.
    ~CModemCall();
    CModemCall(const CModemCall&) = delete;
    CModemCall& operator=(const CModemCall&) = delete;

    // Status texts are reported on the call's thread (and for a refused
    // dial string on the caller's). Set before Dial or Listen.
    void SetStatusCallback(StatusFn status);

    // Starts the call on line `line` and returns at once: Pending when the
    // set-up runs (done is called on the call's thread with the outcome),
    // Refused while another call is set up or up, BadDialString (with its
    // status text) for a dial string outside the dial alphabet. The dial
    // string is never logged and is wiped once it has been sent.
    ModemCallResult Dial(int line, const std::string& dialString, DoneFn done = {});
    // Waits on line `line` for an incoming call and answers it; a failed
    // answer goes back to waiting. Same return values as Dial.
    ModemCallResult Listen(int line, DoneFn done = {});

    // Ends the set-up or the call without waiting.
    void Cancel();
    // Ends the set-up or the call and waits until the line is released.
    void HangUp();
    // Waits until the set-up has ended; true when it ended in time.
    bool WaitSetUp(int timeoutMs);

    ModemCallResult Result() const;
    // The line of the current or last call; -1 before the first.
    int Line() const;
    bool IsConnected() const;
    // A set-up runs or a call is up.
    bool IsActive() const;

    // The serial port of the connected call, for the link; once only, and
    // nullptr unless connected. Reads report the port as gone (-1) once the
    // call has ended; its descriptor turns readable then too. Destroying it
    // hangs the call up and releases the line.
    std::unique_ptr<platform::ISerialPort> TakePort();
    // Set when the call has ended or its set-up failed (manual reset). The
    // event of the current call: valid until the next Dial or Listen.
    platform::Event& EndedEvent();

    struct Shared;

private:
    ModemCallResult Start(int line, const std::string* dialString, DoneFn done);

    const ModemCallOptions options_;
    std::shared_ptr<Shared> shared_;
    mutable std::mutex mutex_;
    std::thread thread_;
    StatusFn status_;
    int line_ = -1;
};
