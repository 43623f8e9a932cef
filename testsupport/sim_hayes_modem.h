// A simulated Hayes-compatible modem on a pseudo-terminal. The program under
// test opens PortPath() as the modem's serial port. In command mode the
// modem answers AT command lines (AT, ATZ, init strings: OK; ATD: the dial
// outcome the test chose; ATA: CONNECT while it rings; ATH: hangs up); in
// data mode it relays the bytes to and from a far-end device (for example
// the port of a simulated MZRL bus) until the carrier is dropped, the
// computer escapes with +++ and hangs up, or the test drops the call.
#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/event.h"
#include "platform/win_types.h"
#include "testsupport/pty_peer.h"

namespace testsupport {

class CSimHayesModem {
public:
    enum class DialOutcome { Connect, Busy, NoCarrier, NoAnswer, NoDialTone, Never };

    // farEndPath: the device a connected call is relayed to; empty for none.
    explicit CSimHayesModem(const std::string& farEndPath = {});
    ~CSimHayesModem();
    CSimHayesModem(const CSimHayesModem&) = delete;
    CSimHayesModem& operator=(const CSimHayesModem&) = delete;

    const std::string& PortPath() const { return portPath_; }

    // What the next dials give, after delayMs.
    void SetDialOutcome(DialOutcome outcome, int delayMs = 50);
    // The result line of a connection ("CONNECT 9600").
    void SetConnectText(const std::string& text);
    // Silence the +++ escape needs before and after it.
    void SetGuardMs(int ms);
    // A modem that is switched off answers nothing.
    void SetSilent(bool silent);
    // Extra lines sent before the dial outcome (RINGING, CARRIER 28800, ...).
    void SetProgressLines(const std::vector<std::string>& lines);

    // An incoming call rings once.
    void Ring();
    // The far end hangs up: NO CARRIER, back to command mode.
    void DropCarrier();
    // The device goes away: the computer's side sees a hang-up.
    void RemoveDevice();

    // Every command line received, as typed (tests only: it holds the dial
    // strings).
    std::vector<std::string> Commands() const;
    std::vector<std::string> DialledNumbers() const;
    // Calls ended by the computer (ATH while a call was up).
    int HangUps() const;
    // Incoming calls answered.
    int Answers() const;
    // Escapes from data mode accepted.
    int Escapes() const;
    bool Online() const;
    // Waits until pred holds (it may call the getters above).
    bool WaitFor(const std::function<bool()>& pred, int timeoutMs) const;

private:
    enum class Mode { Command, Dialling, Data, OnlineCommand };
    using Clock = std::chrono::steady_clock;

    void Run();
    void FromComputer(const char* data, std::size_t n);
    void CommandLine(const std::string& line);
    void Result(const std::string& text);
    void Send(const std::string& text);
    void Post(std::function<void()> action);
    void HangUpLocked();

    // The computer's side of the modem; gone once the device is removed.
    int MasterFd() const;

    std::unique_ptr<CPtyPeer> pty_;
    std::string portPath_;
    int far_ = -1;
    platform::Event wake_{platform::Event::ResetMode::Auto};
    platform::Event stop_{platform::Event::ResetMode::Manual};
    std::thread thread_;

    mutable std::mutex mutex_;
    std::deque<std::function<void()>> actions_;
    Mode mode_ = Mode::Command;
    bool echo_ = true;
    bool silent_ = false;
    bool ringing_ = false;
    bool removed_ = false;
    DialOutcome outcome_ = DialOutcome::Connect;
    int dialDelayMs_ = 50;
    std::string connectText_ = "CONNECT 9600";
    std::vector<std::string> progress_;
    int guardMs_ = 100;
    Clock::time_point dialDone_{};
    Clock::time_point lastFromComputer_{};
    int plusCount_ = 0;
    Clock::time_point escapeAt_{};
    std::string line_;
    std::vector<std::string> commands_;
    std::vector<std::string> dialled_;
    int hangUps_ = 0;
    int answers_ = 0;
    int escapes_ = 0;
};

}  // namespace testsupport
