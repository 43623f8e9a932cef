/*
 * Acts as a modem on its own thread: Run waits for the port, the far end and posted actions, and
 * moves mode_ between command, dialling, data and online command. Bytes from the computer go
 * through FromComputer, which relays them during a call and otherwise collects them into lines for
 * CommandLine. Test calls either touch the shared state under mutex_ or hand an action to Post,
 * which the thread carries out later with mutex_ held.
 */
#include "testsupport/sim_hayes_modem.h"

#include <cctype>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <termios.h>
#include <unistd.h>

namespace testsupport {

namespace {

std::string Upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// A full buffer is waited out in steps of up to 100 ms and the rest is tried again. Other errors
// drop the rest, and a negative descriptor writes nothing.
void WriteAll(int fd, const char* data, std::size_t n) {
    while (n > 0 && fd >= 0) {
        const ssize_t w = write(fd, data, n);
        if (w > 0) {
            data += w;
            n -= static_cast<std::size_t>(w);
            continue;
        }
        if (w < 0 && errno != EAGAIN && errno != EINTR) return;
        pollfd p{fd, POLLOUT, 0};
        poll(&p, 1, 100);
    }
}

}  // namespace

CSimHayesModem::CSimHayesModem(const std::string& farEndPath)
    : pty_(std::make_unique<CPtyPeer>()), portPath_(pty_->SlavePath()) {
    if (!farEndPath.empty()) {
        far_ = open(farEndPath.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (far_ < 0) throw std::runtime_error("far end cannot be opened");
        termios t{};
        if (tcgetattr(far_, &t) == 0) {
            // Raw mode, because terminal echo or CR translation would change the relayed bytes.
            cfmakeraw(&t);
            tcsetattr(far_, TCSANOW, &t);
        }
    }
    thread_ = std::thread([this] { Run(); });
}

CSimHayesModem::~CSimHayesModem() {
    // The thread uses pty_ and far_, so both are released only after the join. Run notices stop_
    // when its short poll returns.
    stop_.Set();
    thread_.join();
    pty_.reset();
    if (far_ >= 0) close(far_);
}

// The delay is read when the dial command arrives, the outcome when the delay is over. A change of
// outcome therefore still affects a dial in progress.
void CSimHayesModem::SetDialOutcome(DialOutcome outcome, int delayMs) {
    std::lock_guard<std::mutex> lock(mutex_);
    outcome_ = outcome;
    dialDelayMs_ = delayMs;
}
void CSimHayesModem::SetConnectText(const std::string& text) {
    std::lock_guard<std::mutex> lock(mutex_);
    connectText_ = text;
}
void CSimHayesModem::SetGuardMs(int ms) {
    std::lock_guard<std::mutex> lock(mutex_);
    guardMs_ = ms;
}
// While silent, Run still reads what the computer sends and throws it away, so nothing is waiting
// when the modem is switched on again.
void CSimHayesModem::SetSilent(bool silent) {
    std::lock_guard<std::mutex> lock(mutex_);
    silent_ = silent;
}
void CSimHayesModem::SetProgressLines(const std::vector<std::string>& lines) {
    std::lock_guard<std::mutex> lock(mutex_);
    progress_ = lines;
}

// Returns before the action is done; a test that needs the effect waits for it with WaitFor. The
// action runs with mutex_ held, so it must not call a method that locks.
void CSimHayesModem::Post(std::function<void()> action) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        actions_.push_back(std::move(action));
    }
    wake_.Set();
}

void CSimHayesModem::Ring() {
    Post([this] {
        // A ring is ignored while dialling or during a call.
        if (mode_ != Mode::Command) return;
        ringing_ = true;
        Result("RING");
    });
}

void CSimHayesModem::DropCarrier() {
    Post([this] {
        if (mode_ != Mode::Data && mode_ != Mode::OnlineCommand) return;
        mode_ = Mode::Command;
        Result("NO CARRIER");
    });
}

void CSimHayesModem::RemoveDevice() {
    Post([this] {
        removed_ = true;
        mode_ = Mode::Command;
        // MasterFd gives -1 from here on. PortPath keeps working because the path was copied in
        // the constructor.
        pty_.reset();
    });
}

std::vector<std::string> CSimHayesModem::Commands() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return commands_;
}
std::vector<std::string> CSimHayesModem::DialledNumbers() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return dialled_;
}
int CSimHayesModem::HangUps() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return hangUps_;
}
int CSimHayesModem::Answers() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return answers_;
}
int CSimHayesModem::Escapes() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return escapes_;
}
bool CSimHayesModem::Online() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return mode_ == Mode::Data || mode_ == Mode::OnlineCommand;
}

// mutex_ is not held here, so pred can call the getters without a deadlock. pred is tried before
// the time is checked and so runs at least once, even with a timeout of 0.
bool CSimHayesModem::WaitFor(const std::function<bool()>& pred, int timeoutMs) const {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        if (pred()) return true;
        if (Clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

int CSimHayesModem::MasterFd() const { return pty_ ? pty_->MasterFd() : -1; }

void CSimHayesModem::Send(const std::string& text) { WriteAll(MasterFd(), text.data(), text.size()); }

void CSimHayesModem::Result(const std::string& text) { Send("\r\n" + text + "\r\n"); }

// The caller holds mutex_. ATH without a call is still answered OK but not counted.
void CSimHayesModem::HangUpLocked() {
    if (mode_ == Mode::Data || mode_ == Mode::OnlineCommand) ++hangUps_;
    mode_ = Mode::Command;
}

void CSimHayesModem::CommandLine(const std::string& typed) {
    std::size_t start = typed.find_first_not_of(" \n");
    if (start == std::string::npos) return;
    const std::string line = typed.substr(start);
    const std::string up = Upper(line);
    // A modem looks for the AT prefix and ignores what stands before it.
    const std::size_t at = up.find("AT");
    if (at == std::string::npos) return;
    // Kept in the typed case and without what stood before AT: +++ATH is stored as ATH.
    commands_.push_back(line.substr(at));
    const std::string rest = line.substr(at + 2);
    const std::string restUp = up.substr(at + 2);
    if (!restUp.empty() && restUp[0] == 'D') {
        if (mode_ != Mode::Command) return Result("ERROR");
        // Only the D is removed, so ATDT123 is stored as T123.
        dialled_.push_back(rest.substr(1));
        mode_ = Mode::Dialling;
        // The final result comes from Run once dialDone_ has passed. The progress lines go out at
        // once and are not spread over the delay.
        dialDone_ = Clock::now() + std::chrono::milliseconds(dialDelayMs_);
        for (const std::string& p : progress_) Result(p);
        return;
    }
    if (restUp == "A") {
        if (mode_ == Mode::Command && ringing_) {
            ringing_ = false;
            ++answers_;
            mode_ = Mode::Data;
            lastFromComputer_ = Clock::now();
            return Result(connectText_);
        }
        return Result("NO CARRIER");
    }
    if (restUp == "H" || restUp == "H0") {
        HangUpLocked();
        return Result("OK");
    }
    if (restUp == "O" || restUp == "O0") {
        if (mode_ != Mode::OnlineCommand) return Result("NO CARRIER");
        mode_ = Mode::Data;
        return Result(connectText_);
    }
    if (restUp == "Z") {
        echo_ = true;
        return Result("OK");
    }
    // Looked for anywhere in the line, so E0 also works inside a longer init string; if both are
    // there, E1 wins.
    if (restUp.find("E0") != std::string::npos) echo_ = false;
    if (restUp.find("E1") != std::string::npos) echo_ = true;
    Result("OK");
}

void CSimHayesModem::FromComputer(const char* data, std::size_t n) {
    const auto now = Clock::now();
    if (mode_ == Mode::Data) {
        for (std::size_t i = 0; i < n; ++i) {
            // Silence is measured from the previous read, so just the first character of a read
            // can begin an escape, though more plus signs may follow in later reads. With a guard
            // of 100 ms, +++ arriving 150 ms after the last data counts to 3, while A+++ in one
            // read stays at 0.
            const bool quietBefore = now - lastFromComputer_ >= std::chrono::milliseconds(guardMs_);
            if (data[i] == '+' && (plusCount_ > 0 || (i == 0 && quietBefore)))
                ++plusCount_;
            else
                plusCount_ = 0;
        }
        // Three plus signs are only a candidate, which Run completes after the second silence. A
        // fourth makes them plain data.
        if (plusCount_ == 3)
            escapeAt_ = now;
        else if (plusCount_ > 3)
            plusCount_ = 0;
        lastFromComputer_ = now;
        // The plus signs are relayed too, since it is not yet known whether they are an escape.
        WriteAll(far_, data, n);
        return;
    }
    lastFromComputer_ = now;
    if (mode_ == Mode::Dialling) {
        // Any character stops the dialling.
        mode_ = Mode::Command;
        Result("NO CARRIER");
        return;
    }
    for (std::size_t i = 0; i < n; ++i) {
        const char c = data[i];
        if (echo_) Send(std::string(1, c));
        if (c == '\r') {
            const std::string line = line_;
            line_.clear();
            CommandLine(line);
            // With ATD123, CR and LF in one read, the CR starts the dialling and the LF ends it
            // with NO CARRIER.
            if (mode_ == Mode::Dialling && i + 1 < n) {
                // What follows the dial command stops the dialling at once.
                mode_ = Mode::Command;
                Result("NO CARRIER");
                return;
            }
            // The command has left command mode, and the rest of this read is dropped.
            if (mode_ != Mode::Command && mode_ != Mode::OnlineCommand) return;
        } else if (c != '\n' && line_.size() < 256) {
            line_ += c;
        }
    }
}

void CSimHayesModem::Run() {
    char buffer[512];
    while (!stop_.IsSet()) {
        pollfd fds[3] = {{wake_.fd(), POLLIN, 0}, {MasterFd(), POLLIN, 0}, {far_, POLLIN, 0}};
        int count = 3;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (MasterFd() < 0) count = 1;
        }
        // The short timeout lets the dial delay and the guard time run out on a quiet line too.
        poll(fds, static_cast<nfds_t>(count), 10);
        std::lock_guard<std::mutex> lock(mutex_);
        if (fds[0].revents & POLLIN) {
            wake_.Consume();
            while (!actions_.empty()) {
                auto action = std::move(actions_.front());
                actions_.pop_front();
                action();
            }
        }
        if (MasterFd() < 0) continue;
        const auto now = Clock::now();
        if (count > 1 && (fds[1].revents & POLLIN)) {
            const ssize_t n = read(MasterFd(), buffer, sizeof buffer);
            if (n > 0 && !silent_) FromComputer(buffer, static_cast<std::size_t>(n));
        }
        if (count > 2 && far_ >= 0 && (fds[2].revents & POLLIN)) {
            const ssize_t n = read(far_, buffer, sizeof buffer);
            // Outside data mode the far end's bytes are read and dropped, so they do not turn up
            // later in a call.
            if (n > 0 && mode_ == Mode::Data) WriteAll(MasterFd(), buffer, static_cast<std::size_t>(n));
        }
        // Comes after the computer's input, so a character that arrives in the same pass stops the
        // dial before it can connect.
        if (mode_ == Mode::Dialling && now >= dialDone_ && outcome_ != DialOutcome::Never) {
            switch (outcome_) {
                case DialOutcome::Connect:
                    mode_ = Mode::Data;
                    // With the count cleared and the silence restarted, an escape needs a full
                    // guard time after the connection.
                    plusCount_ = 0;
                    lastFromComputer_ = now;
                    Result(connectText_);
                    break;
                case DialOutcome::Busy: mode_ = Mode::Command; Result("BUSY"); break;
                case DialOutcome::NoCarrier: mode_ = Mode::Command; Result("NO CARRIER"); break;
                case DialOutcome::NoAnswer: mode_ = Mode::Command; Result("NO ANSWER"); break;
                case DialOutcome::NoDialTone: mode_ = Mode::Command; Result("NO DIALTONE"); break;
                case DialOutcome::Never: break;
            }
        }
        // With a guard of 100 ms and the third plus sign at 500 ms, OK comes from 600 ms on. The
        // call stays up, so ATO can resume it and ATH ends it.
        if (mode_ == Mode::Data && plusCount_ == 3 && now - escapeAt_ >= std::chrono::milliseconds(guardMs_) &&
            now - lastFromComputer_ >= std::chrono::milliseconds(guardMs_)) {
            plusCount_ = 0;
            ++escapes_;
            mode_ = Mode::OnlineCommand;
            Result("OK");
        }
    }
}

}  // namespace testsupport
