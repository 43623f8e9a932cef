#include "links/modem_call.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstring>
#include <string.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "platform/clock.h"
#include "platform/thread.h"

namespace {

constexpr UINT IDS_THREAD_MODEM_CALL = 12021;

void Wipe(std::string& secret) {
    if (!secret.empty()) explicit_bzero(secret.data(), secret.size());
    secret.clear();
}

// DCD of the device: 1 on, 0 off, -1 when the device has no modem lines (a
// pseudo-terminal) or cannot tell.
int CarrierState(int fd) {
    int status = 0;
    if (ioctl(fd, TIOCMGET, &status) != 0) return -1;
    return (status & TIOCM_CAR) ? 1 : 0;
}

bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

DialStringError CheckDialString(std::string_view dial) {
    if (dial.empty()) return DialStringError::Empty;
    if (dial.size() > kMaxDialString) return DialStringError::TooLong;
    static constexpr std::string_view kAlphabet = "0123456789*#,WwPpTt!@+ ";
    for (char c : dial)
        if (kAlphabet.find(c) == std::string_view::npos) return DialStringError::BadCharacter;
    return DialStringError::None;
}

ModemReply ClassifyModemReply(std::string_view line) {
    while (!line.empty() && std::isspace(static_cast<unsigned char>(line.front()))) line.remove_prefix(1);
    while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back()))) line.remove_suffix(1);
    std::string up(line);
    for (char& c : up) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (up == "OK" || up == "0") return ModemReply::Ok;
    if (up == "ERROR" || up == "4") return ModemReply::Error;
    if (StartsWith(up, "CONNECT") || up == "1") return ModemReply::Connect;
    if (up == "BUSY" || up == "7") return ModemReply::Busy;
    if (up == "NO CARRIER" || up == "3") return ModemReply::NoCarrier;
    if (up == "NO ANSWER" || up == "8") return ModemReply::NoAnswer;
    if (up == "NO DIALTONE" || up == "NO DIAL TONE" || up == "6") return ModemReply::NoDialTone;
    if (up == "RING" || up == "2") return ModemReply::Ring;
    if (up == "RINGING") return ModemReply::Ringing;
    if (StartsWith(up, "CARRIER") || StartsWith(up, "PROTOCOL") || StartsWith(up, "COMPRESSION"))
        return ModemReply::Progress;
    if (StartsWith(up, "AT")) return ModemReply::Echo;
    return ModemReply::Other;
}

// What the call's thread and the handed-over port share; it outlives both.
struct CModemCall::Shared {
    enum : int { kReasonNone = 0, kReasonFarEnd = 1, kReasonGone = 2 };

    std::mutex io;  // the device, once the port has been handed over
    std::unique_ptr<platform::ISerialPort> port;
    platform::Event stop{platform::Event::ResetMode::Manual};   // cancel or hang up
    platform::Event ended{platform::Event::ResetMode::Manual};  // the call is over
    platform::Event setUp{platform::Event::ResetMode::Manual};  // the set-up has ended
    platform::Event released{platform::Event::ResetMode::Manual, true};
    std::atomic<bool> active{false};     // the thread runs
    std::atomic<bool> connected{false};
    std::atomic<bool> lineDead{false};   // the port must not be used any more
    std::atomic<bool> portTaken{false};
    std::atomic<int> endReason{kReasonNone};
    std::atomic<ModemCallResult> result{ModemCallResult::Pending};

    // The call ended by itself (seen on the port or on DCD).
    void Signal(int reason) {
        int none = kReasonNone;
        endReason.compare_exchange_strong(none, reason);
        lineDead = true;
        ended.Set();
        stop.Set();
    }
};

namespace {

using Shared = CModemCall::Shared;

// A modem that loses the carrier leaves data mode with a result line; tail
// keeps the last bytes seen so that a line split over reads is found too.
bool SeesNoCarrier(std::string& tail, const BYTE* data, int n) {
    static constexpr std::string_view kLine = "NO CARRIER\r";
    for (int i = 0; i < n; ++i) {
        tail.push_back(static_cast<char>(data[i]));
        if (tail.size() > 16) tail.erase(0, tail.size() - 16);
        if (tail.size() >= kLine.size() && std::string_view(tail).substr(tail.size() - kLine.size()) == kLine)
            return true;
    }
    return false;
}

// The port of a connected call as the link sees it.
class CModemDataPort : public platform::ISerialPort {
public:
    explicit CModemDataPort(std::shared_ptr<Shared> shared) : s_(std::move(shared)) {
        epoll_ = epoll_create1(EPOLL_CLOEXEC);
        std::lock_guard<std::mutex> lock(s_->io);
        if (epoll_ >= 0) {
            // One descriptor that turns readable for data and for the end of
            // the call, so that a link waiting for an answer notices both.
            epoll_event ev{};
            ev.events = EPOLLIN;
            if (s_->port) epoll_ctl(epoll_, EPOLL_CTL_ADD, s_->port->ReadFd(), &ev);
            epoll_ctl(epoll_, EPOLL_CTL_ADD, s_->ended.fd(), &ev);
        }
    }
    ~CModemDataPort() override {
        s_->stop.Set();
        // Bounded: every step of the hang-up is.
        s_->released.Wait(30000);
        if (epoll_ >= 0) close(epoll_);
    }

    int ReadFd() const override { return epoll_ >= 0 ? epoll_ : s_->ended.fd(); }

    int Read(BYTE* buffer, std::size_t size) override {
        if (s_->lineDead) return -1;
        std::lock_guard<std::mutex> lock(s_->io);
        if (!s_->port) return -1;
        const int n = s_->port->Read(buffer, size);
        if (n < 0) {
            s_->Signal(Shared::kReasonGone);
            return -1;
        }
        if (SeesNoCarrier(tail_, buffer, n)) {
            s_->Signal(Shared::kReasonFarEnd);
            return -1;
        }
        return n;
    }
    bool Write(const BYTE* data, std::size_t size, int timeoutMs) override {
        if (s_->lineDead) return false;
        std::lock_guard<std::mutex> lock(s_->io);
        return s_->port && s_->port->Write(data, size, timeoutMs);
    }
    bool Drain(int timeoutMs) override {
        std::lock_guard<std::mutex> lock(s_->io);
        return !s_->lineDead && s_->port && s_->port->Drain(timeoutMs);
    }
    int InputQueue() override {
        std::lock_guard<std::mutex> lock(s_->io);
        return !s_->lineDead && s_->port ? s_->port->InputQueue() : 0;
    }
    void Purge(bool input, bool output) override {
        std::lock_guard<std::mutex> lock(s_->io);
        if (!s_->lineDead && s_->port) s_->port->Purge(input, output);
    }
    bool TakeLineError() override {
        std::lock_guard<std::mutex> lock(s_->io);
        return !s_->lineDead && s_->port && s_->port->TakeLineError();
    }
    void SetDtr(bool on) override {
        std::lock_guard<std::mutex> lock(s_->io);
        if (!s_->lineDead && s_->port) s_->port->SetDtr(on);
    }
    void SetRts(bool on) override {
        std::lock_guard<std::mutex> lock(s_->io);
        if (!s_->lineDead && s_->port) s_->port->SetRts(on);
    }
    bool Cts() override {
        std::lock_guard<std::mutex> lock(s_->io);
        return !s_->lineDead && s_->port && s_->port->Cts();
    }
    bool Dsr() override {
        std::lock_guard<std::mutex> lock(s_->io);
        return !s_->lineDead && s_->port && s_->port->Dsr();
    }

private:
    std::shared_ptr<Shared> s_;
    int epoll_ = -1;
    std::string tail_;
};

// The call's thread: set-up, watch over the connected call, release.
class CallRunner {
public:
    CallRunner(std::shared_ptr<Shared> s, const ModemCallOptions& o, CModemCall::StatusFn status,
               CModemCall::DoneFn done)
        : s_(std::move(s)), o_(o), status_(std::move(status)), done_(std::move(done)) {}

    void Run(int line, std::string dial, bool listen) {
        Report(IDS_MODEM_INITIALISING);
        const std::vector<ModemLineDevice> lines = ModemLineDevices();
        if (line < 0 || static_cast<std::size_t>(line) >= lines.size()) {
            Wipe(dial);
            return Finish(ModemCallResult::BadLine, false);
        }
        Report(IDS_MODEM_OPENING);
        platform::SerialSettings serial;
        serial.baud = o_.dteRate;
        serial.ctsFlow = o_.hardwareFlow;
        serial.rtsHandshake = o_.hardwareFlow;
        auto port = platform::OpenSerialPort(lines[static_cast<std::size_t>(line)].path, serial);
        if (!port) {
            Wipe(dial);
            return Finish(ModemCallResult::BadLine, false);
        }
        {
            std::lock_guard<std::mutex> lock(s_->io);
            s_->port = std::move(port);
        }
        port_ = s_->port.get();

        const ModemCallResult init = Initialise();
        if (init != ModemCallResult::Connected) {
            Wipe(dial);
            if (init == ModemCallResult::ModemSilent) Report(IDS_MODEM_SILENT);
            if (init == ModemCallResult::LineClosed) Report(IDS_MODEM_LINE_CLOSED);
            ReleaseLine(false);
            return Finish(init, false);
        }

        ModemCallResult outcome;
        if (!listen) {
            Report(IDS_MODEM_DIALLING);
            std::string command = "ATD" + dial + "\r";
            Wipe(dial);
            const bool sent = Send(command);
            Wipe(command);
            outcome = sent ? AwaitConnect() : ModemCallResult::LineClosed;
        } else {
            outcome = AnswerLoop();
        }
        if (outcome != ModemCallResult::Connected) {
            if (outcome == ModemCallResult::LineClosed) {
                Report(IDS_MODEM_LINE_CLOSED);
                ReleaseLine(false);
                return Finish(outcome, false);
            }
            ReleaseLine(false);
            return Finish(outcome, true);
        }

        Report(IDS_MODEM_CONNECTED);
        s_->connected = true;
        s_->result = ModemCallResult::Connected;
        s_->setUp.Set();
        if (done_) done_(ModemCallResult::Connected);
        Watch();
        s_->connected = false;
        const int reason = s_->endReason.load();
        if (reason == Shared::kReasonGone) {
            Report(IDS_MODEM_LINE_CLOSED);
            ReleaseLine(false);
            End(false);
            return;
        }
        if (reason == Shared::kReasonFarEnd) Report(IDS_MODEM_DISCONNECTED);
        // Still online unless the far end has gone: leave data mode first.
        ReleaseLine(reason == Shared::kReasonNone);
        End(true);
    }

private:
    enum class Got { Line, Timeout, Stopped, Gone };

    void Report(UINT id) {
        if (status_) status_(id);
    }

    // Ends a set-up that did not connect.
    void Finish(ModemCallResult result, bool callExisted) {
        End(callExisted);
        s_->result = result;
        s_->setUp.Set();
        if (done_) done_(result);
    }
    void End(bool callExisted) {
        if (callExisted) Report(IDS_MODEM_IDLE);
        s_->lineDead = true;
        s_->ended.Set();
    }

    bool Send(const std::string& text) {
        return port_->Write(reinterpret_cast<const BYTE*>(text.data()), text.size(), o_.commandTimeoutMs);
    }

    // The next non-empty line from the modem.
    Got ReadLine(std::string* line, int timeoutMs, bool stoppable) {
        const std::int64_t deadline = platform::MonotonicMs() + timeoutMs;
        for (;;) {
            const std::size_t end = rx_.find_first_of("\r\n");
            if (end != std::string::npos) {
                *line = rx_.substr(0, end);
                rx_.erase(0, end + 1);
                if (!line->empty()) return Got::Line;
                continue;
            }
            if (rx_.size() > 512) rx_.clear();  // noise, not a modem
            platform::WaitFd fd{port_->ReadFd(), POLLIN};
            const int left = timeoutMs < 0 ? -1 : platform::MsUntil(deadline);
            const int r = stoppable ? platform::WaitAnyFd({&s_->stop}, &fd, 1, left)
                                    : platform::WaitAnyFd({}, &fd, 1, left);
            if (stoppable && r == 0) return Got::Stopped;
            if (r == platform::kWaitTimeout) return Got::Timeout;
            if (r == platform::kWaitFailed) return Got::Gone;
            BYTE buffer[256];
            const int n = port_->Read(buffer, sizeof buffer);
            if (n < 0) return Got::Gone;
            rx_.append(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(n));
        }
    }

    // Sends a command and waits for OK. Connected stands for OK here.
    ModemCallResult Command(const std::string& text) {
        // A modem that holds CTS off takes no command: it is as good as silent.
        if (!Send(text + "\r")) return ModemCallResult::ModemSilent;
        const std::int64_t deadline = platform::MonotonicMs() + o_.commandTimeoutMs;
        std::string line;
        for (;;) {
            switch (ReadLine(&line, platform::MsUntil(deadline), true)) {
                case Got::Stopped: return ModemCallResult::Cancelled;
                case Got::Timeout: return ModemCallResult::ModemSilent;
                case Got::Gone: return ModemCallResult::LineClosed;
                case Got::Line: break;
            }
            const ModemReply reply = ClassifyModemReply(line);
            if (reply == ModemReply::Ok) return ModemCallResult::Connected;
            if (reply == ModemReply::Error) return ModemCallResult::ModemError;
        }
    }

    ModemCallResult Initialise() {
        port_->Purge(true, true);
        // A modem still busy with an earlier command line may miss the first AT.
        ModemCallResult r = Command("AT");
        if (r == ModemCallResult::ModemSilent) r = Command("AT");
        if (r != ModemCallResult::Connected) return r;
        r = Command("ATZ");
        if (r != ModemCallResult::Connected) return r;
        rx_.clear();
        return o_.initString.empty() ? r : Command(o_.initString);
    }

    // Result lines after ATD or ATA until the call connects or fails.
    ModemCallResult AwaitConnect() {
        const std::int64_t deadline = platform::MonotonicMs() + o_.dialTimeoutMs;
        std::string line;
        for (;;) {
            switch (ReadLine(&line, platform::MsUntil(deadline), true)) {
                case Got::Stopped: Abort(); return ModemCallResult::Cancelled;
                case Got::Timeout:
                    Abort();
                    Report(IDS_MODEM_DISCONNECTED);
                    return ModemCallResult::TimedOut;
                case Got::Gone: return ModemCallResult::LineClosed;
                case Got::Line: break;
            }
            const ModemCallResult r = OnCallState(ClassifyModemReply(line));
            if (r != ModemCallResult::Pending) return r;
        }
    }

    // One result line during the set-up: its state text, and the outcome
    // when the set-up ends with it (Pending while it goes on).
    ModemCallResult OnCallState(ModemReply reply) {
        switch (reply) {
            case ModemReply::Connect: rx_.clear(); return ModemCallResult::Connected;
            case ModemReply::Busy: Report(IDS_MODEM_BUSY); return ModemCallResult::Busy;
            case ModemReply::NoCarrier: Report(IDS_MODEM_DISCONNECTED); return ModemCallResult::NoCarrier;
            case ModemReply::NoAnswer: Report(IDS_MODEM_DISCONNECTED); return ModemCallResult::NoAnswer;
            case ModemReply::NoDialTone: Report(IDS_MODEM_DISCONNECTED); return ModemCallResult::NoDialTone;
            case ModemReply::Error:
            case ModemReply::Ok:  // back in command mode without a call
                Report(IDS_MODEM_DISCONNECTED);
                return ModemCallResult::ModemError;
            case ModemReply::Ringing: Report(IDS_MODEM_RINGBACK); break;
            case ModemReply::Progress: Report(IDS_MODEM_PROCEEDING); break;
            case ModemReply::Ring:
            case ModemReply::Echo: break;
            case ModemReply::Other: Report(IDS_MODEM_UNKNOWN); break;
        }
        return ModemCallResult::Pending;
    }

    // Any character stops a modem that is dialling or answering.
    void Abort() {
        if (Send("\r")) AwaitFinalReply();
    }

    ModemCallResult AnswerLoop() {
        std::string line;
        for (;;) {
            switch (ReadLine(&line, -1, true)) {
                case Got::Stopped: return ModemCallResult::Cancelled;
                case Got::Timeout: continue;
                case Got::Gone: return ModemCallResult::LineClosed;
                case Got::Line: break;
            }
            if (ClassifyModemReply(line) != ModemReply::Ring) continue;
            Report(IDS_MODEM_OFFERING);
            if (!Send("ATA\r")) return ModemCallResult::LineClosed;
            const ModemCallResult r = AwaitConnect();
            if (r == ModemCallResult::Connected || r == ModemCallResult::Cancelled ||
                r == ModemCallResult::LineClosed)
                return r;
            // A failed answer only forgets that call; the line keeps waiting.
            Report(IDS_MODEM_IDLE);
        }
    }

    // While connected: the carrier (where the device shows it) and requests
    // to hang up. The data itself belongs to the link once it has the port.
    void Watch() {
        bool carrierSeen = false;
        std::string tail;
        for (;;) {
            if (platform::WaitAny({&s_->stop}, o_.carrierCheckMs) == 0) return;
            if (!s_->portTaken) {
                // Until the link takes the port, a hang-up shows only here;
                // what else arrives would be purged by the link anyway.
                std::lock_guard<std::mutex> lock(s_->io);
                if (!s_->portTaken) {
                    BYTE buffer[256];
                    const int n = port_->Read(buffer, sizeof buffer);
                    if (n < 0 || SeesNoCarrier(tail, buffer, n)) {
                        s_->Signal(n < 0 ? Shared::kReasonGone : Shared::kReasonFarEnd);
                        return;
                    }
                }
            }
            const int carrier = CarrierState(port_->ReadFd());
            if (carrier == 1) carrierSeen = true;
            // A cable without DCD reads off for ever: only a drop counts.
            if (carrier == 0 && carrierSeen) {
                s_->Signal(Shared::kReasonFarEnd);
                return;
            }
        }
    }

    void Pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

    // Hangs up (leaving data mode first when online) and closes the device.
    void ReleaseLine(bool online) {
        s_->lineDead = true;
        s_->ended.Set();
        std::lock_guard<std::mutex> lock(s_->io);
        if (!s_->port) return;
        if (s_->endReason != Shared::kReasonGone) DropCall(online);
        port_ = nullptr;
        s_->port.reset();
    }

    void DropCall(bool online) {
        if (online) {
            // A dropped DTR hangs up a modem set to &D2; a device without
            // modem lines ignores it, so leave data mode by the escape too
            // unless the carrier is seen to be gone.
            port_->SetDtr(false);
            Pause(o_.dtrDropMs);
            port_->SetDtr(true);
            if (CarrierState(port_->ReadFd()) != 0) {
                Pause(o_.guardMs);
                port_->Purge(true, false);
                rx_.clear();
                if (Send("+++")) {
                    Pause(o_.guardMs);
                    AwaitFinalReply();
                }
            }
        }
        if (Send("ATH\r")) AwaitFinalReply();
    }

    // Reads up to the modem's answer to the last command, at most the command time-out.
    void AwaitFinalReply() {
        std::string line;
        const std::int64_t deadline = platform::MonotonicMs() + o_.commandTimeoutMs;
        while (ReadLine(&line, platform::MsUntil(deadline), false) == Got::Line) {
            const ModemReply reply = ClassifyModemReply(line);
            if (reply == ModemReply::Ok || reply == ModemReply::Error || reply == ModemReply::NoCarrier) break;
        }
    }

    std::shared_ptr<Shared> s_;
    const ModemCallOptions& o_;
    CModemCall::StatusFn status_;
    CModemCall::DoneFn done_;
    platform::ISerialPort* port_ = nullptr;
    std::string rx_;
};

}  // namespace

CModemCall::CModemCall(ModemCallOptions options) : options_(std::move(options)), shared_(std::make_shared<Shared>()) {}

CModemCall::~CModemCall() { HangUp(); }

void CModemCall::SetStatusCallback(StatusFn status) {
    std::lock_guard<std::mutex> lock(mutex_);
    status_ = std::move(status);
}

ModemCallResult CModemCall::Dial(int line, const std::string& dialString, DoneFn done) {
    return Start(line, &dialString, std::move(done));
}

ModemCallResult CModemCall::Listen(int line, DoneFn done) { return Start(line, nullptr, std::move(done)); }

ModemCallResult CModemCall::Start(int line, const std::string* dialString, DoneFn done) {
    std::lock_guard<std::mutex> lock(mutex_);
    // A call that is over only finishes its thread (its completion callback
    // may still be running): wait for that, but refuse while one is set up
    // or up.
    if (shared_->active && !shared_->ended.IsSet()) return ModemCallResult::Refused;
    if (thread_.joinable()) {
        if (thread_.get_id() == std::this_thread::get_id()) return ModemCallResult::Refused;
        thread_.join();
    }
    if (dialString) {
        const DialStringError error = CheckDialString(*dialString);
        if (error != DialStringError::None) {
            if (status_)
                status_(error == DialStringError::BadCharacter ? IDS_MODEM_BAD_DIAL_CHAR : IDS_MODEM_BAD_DIAL_LENGTH);
            return ModemCallResult::BadDialString;
        }
    }
    auto shared = std::make_shared<Shared>();
    line_ = line;
    shared->active = true;
    shared->released.Reset();
    shared_ = shared;
    std::string dial = dialString ? *dialString : std::string();
    const bool listen = dialString == nullptr;
    thread_ = platform::StartThread(
        IDS_THREAD_MODEM_CALL, "modem-call",
        [shared, this, line, listen, dial = std::move(dial), status = status_, done = std::move(done)]() mutable {
            struct Released {
                Shared& s;
                ~Released() {
                    s.released.Set();
                    s.active = false;
                }
            } released{*shared};
            CallRunner(shared, options_, status, done).Run(line, std::move(dial), listen);
        });
    return ModemCallResult::Pending;
}

void CModemCall::Cancel() {
    std::lock_guard<std::mutex> lock(mutex_);
    shared_->stop.Set();
}

void CModemCall::HangUp() {
    std::thread thread;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        shared_->stop.Set();
        if (!thread_.joinable() || thread_.get_id() == std::this_thread::get_id()) return;
        thread = std::move(thread_);
    }
    thread.join();
}

bool CModemCall::WaitSetUp(int timeoutMs) {
    std::shared_ptr<Shared> shared;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        shared = shared_;
    }
    return !shared->active || shared->setUp.Wait(timeoutMs);
}

ModemCallResult CModemCall::Result() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return shared_->result;
}

int CModemCall::Line() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return line_;
}

bool CModemCall::IsConnected() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return shared_->connected && !shared_->lineDead;
}

bool CModemCall::IsActive() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return shared_->active;
}

std::unique_ptr<platform::ISerialPort> CModemCall::TakePort() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!shared_->connected || shared_->lineDead || shared_->portTaken.exchange(true)) return nullptr;
    return std::make_unique<CModemDataPort>(shared_);
}

platform::Event& CModemCall::EndedEvent() {
    std::lock_guard<std::mutex> lock(mutex_);
    return shared_->ended;
}
