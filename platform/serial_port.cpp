/*
 * Opens a serial device by name and wraps its descriptor in an ISerialPort built on termios, ioctl
 * and poll. OpenSerialPort checks the settings, resolves the name, configures the device and only
 * then creates a TermiosPort, which owns the descriptor from there on. The descriptor is
 * non-blocking, so Read returns at once, while Write and Drain do their own waiting against a
 * deadline on the monotonic clock. Line errors are found by comparing the driver's counters and
 * not by marks in the data.
 */
#include "platform/serial_port.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <linux/serial.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

#include "platform/clock.h"

namespace platform {
namespace {

// termios takes the rate as a B constant, so only rates in the table can be set; 28800, for one,
// is refused. On false *out is left untouched.
bool BaudConstant(DWORD baud, speed_t* out) {
    static const struct {
        DWORD rate;
        speed_t constant;
    } kRates[] = {
        {50, B50},         {75, B75},         {110, B110},       {134, B134},       {150, B150},
        {200, B200},       {300, B300},       {600, B600},       {1200, B1200},     {1800, B1800},
        {2400, B2400},     {4800, B4800},     {9600, B9600},     {19200, B19200},   {38400, B38400},
        {57600, B57600},   {115200, B115200}, {230400, B230400}, {460800, B460800}, {500000, B500000},
        {576000, B576000}, {921600, B921600}, {1000000, B1000000},
    };
    for (const auto& r : kRates)
        if (r.rate == baud) {
            *out = r.constant;
            return true;
        }
    return false;
}

class TermiosPort : public ISerialPort {
public:
    // The counts found here are the baseline, so errors from before the opening are not reported.
    // A driver without these counters leaves haveCounters_ false, and TakeLineError then answers
    // false.
    explicit TermiosPort(int fd) : fd_(fd) {
        serial_icounter_struct counts{};
        if (ioctl(fd_, TIOCGICOUNT, &counts) == 0) {
            haveCounters_ = true;
            errors_ = ErrorSum(counts);
        }
    }
    ~TermiosPort() override {
        // The exclusive flag belongs to the terminal and not to this descriptor, so it is taken
        // back explicitly before the close.
        ioctl(fd_, TIOCNXCL);
        close(fd_);
    }

    int ReadFd() const override { return fd_; }

    int Read(BYTE* buffer, std::size_t size) override {
        for (;;) {
            ssize_t n = read(fd_, buffer, size);
            if (n > 0) return static_cast<int>(n);
            if (n == 0) {
                // With VMIN 0 an empty read is no data, unless the line hung up.
                pollfd p{fd_, POLLIN, 0};
                // poll reports POLLHUP and POLLERR without being asked for them, and the zero
                // timeout makes this a mere query.
                return poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR)) ? -1 : 0;
            }
            if (errno == EINTR) continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) return 0;
            return -1;
        }
    }

    bool Write(const BYTE* data, std::size_t size, int timeoutMs) override {
        // One deadline covers the whole buffer; a partial write does not extend it. It is looked
        // at only when the driver takes nothing, so with a timeout of 0 data still goes out as
        // long as there is room. After a false result, part of the data may already be with the
        // driver.
        const std::int64_t deadline = MonotonicMs() + timeoutMs;
        while (size > 0) {
            ssize_t n = write(fd_, data, size);
            if (n > 0) {
                data += n;
                size -= static_cast<std::size_t>(n);
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return false;
            const std::int64_t left = deadline - MonotonicMs();
            if (left <= 0) return false;
            pollfd p{fd_, POLLOUT, 0};
            // A timeout and an interrupted wait both lead back to write for one more try; if that
            // takes nothing, the deadline test above ends the loop.
            if (poll(&p, 1, static_cast<int>(left)) < 0 && errno != EINTR) return false;
        }
        return true;
    }

    bool Drain(int timeoutMs) override {
        // tcdrain cannot be bounded; wait for the driver queue in small steps
        // first, so that tcdrain is left only the character in the shifter.
        const std::int64_t deadline = MonotonicMs() + timeoutMs;
        for (;;) {
            int queued = 0;
            // A driver that cannot report its queue leaves the whole wait to tcdrain.
            if (ioctl(fd_, TIOCOUTQ, &queued) != 0 || queued <= 0) break;
            if (MonotonicMs() >= deadline) return false;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        // A device that does not support the call counts as drained.
        return tcdrain(fd_) == 0 || errno == ENOTTY || errno == EINVAL;
    }

    int InputQueue() override {
        int waiting = 0;
        if (ioctl(fd_, FIONREAD, &waiting) != 0) return 0;
        return waiting;
    }

    void Purge(bool input, bool output) override {
        if (input && output)
            tcflush(fd_, TCIOFLUSH);
        else if (input)
            tcflush(fd_, TCIFLUSH);
        else if (output)
            tcflush(fd_, TCOFLUSH);
    }

    bool TakeLineError() override {
        if (!haveCounters_) return false;
        serial_icounter_struct counts{};
        if (ioctl(fd_, TIOCGICOUNT, &counts) != 0) return false;
        const long sum = ErrorSum(counts);
        // Only a difference matters, so several errors between two calls give a single true.
        const bool error = sum != errors_;
        errors_ = sum;
        return error;
    }

    void SetDtr(bool on) override { SetLine(TIOCM_DTR, on); }
    void SetRts(bool on) override { SetLine(TIOCM_RTS, on); }
    bool Cts() override { return LineOn(TIOCM_CTS); }
    bool Dsr() override { return LineOn(TIOCM_DSR); }

private:
    // The cast on the first term makes the whole sum run in long and not in int.
    static long ErrorSum(const serial_icounter_struct& c) {
        return static_cast<long>(c.frame) + c.overrun + c.parity + c.brk + c.buf_overrun;
    }
    void SetLine(int bit, bool on) {
        // A pseudo-terminal has no modem lines and refuses the call: ignored.
        ioctl(fd_, on ? TIOCMBIS : TIOCMBIC, &bit);
    }
    bool LineOn(int bit) {
        int status = 0;
        if (ioctl(fd_, TIOCMGET, &status) != 0) return true;
        return (status & bit) != 0;
    }

    int fd_;
    bool haveCounters_ = false;
    // Sum of the error counters at the last look; it means something only while haveCounters_ is
    // true.
    long errors_ = 0;
};

}  // namespace

const char* SerialErrorText(SerialError error) {
    switch (error) {
        case SerialError::None: return "no error";
        case SerialError::BadName: return "not a serial port name";
        case SerialError::OpenFailed: return "the device cannot be opened";
        case SerialError::NotTerminal: return "the device is not a serial port";
        case SerialError::BadBaud: return "baud rate not supported";
        case SerialError::BadDataBits: return "number of data bits not supported";
        case SerialError::BadStopBits: return "number of stop bits not supported";
        case SerialError::BadParity: return "parity not supported";
        case SerialError::SetupFailed: return "the driver refused the settings";
    }
    return "unknown error";
}

std::string SerialDevicePath(const std::string& name) {
    if (name.empty()) return {};
    if (name.size() > 3 && (name.compare(0, 3, "COM") == 0 || name.compare(0, 3, "com") == 0)) {
        const std::string digits = name.substr(3);
        // "COM3" becomes /dev/ttyS2, and "COM0" is refused below. The limit of three digits keeps
        // stoi in range; "COM1234" or "COMx" falls through and is treated as a name under /dev/.
        if (digits.find_first_not_of("0123456789") == std::string::npos && digits.size() <= 3) {
            const int n = std::stoi(digits);
            if (n < 1) return {};
            return "/dev/ttyS" + std::to_string(n - 1);
        }
    }
    if (name[0] == '/') return name;
    // A relative name stays under /dev/: no way out of it.
    if (name.find("..") != std::string::npos) return {};
    return "/dev/" + name;
}

std::unique_ptr<ISerialPort> OpenSerialPort(const std::string& name, const SerialSettings& s,
                                            SerialError* error) {
    // Gives the assignments below a target when the caller passed no error pointer. Each failing
    // return stores its code first, and the comma operator then yields nullptr as the result.
    SerialError dummy;
    SerialError& err = error ? *error : dummy;
    err = SerialError::None;

    // Settings first: what Linux cannot do fails before the device is touched.
    speed_t speed;
    if (!BaudConstant(s.baud, &speed)) return err = SerialError::BadBaud, nullptr;
    tcflag_t size;
    switch (s.dataBits) {
        case 5: size = CS5; break;
        case 6: size = CS6; break;
        case 7: size = CS7; break;
        case 8: size = CS8; break;
        default: return err = SerialError::BadDataBits, nullptr;
    }
    if (s.stopBits != kStopBitsOne && s.stopBits != kStopBitsTwo) return err = SerialError::BadStopBits, nullptr;
    if (s.parity > kParitySpace) return err = SerialError::BadParity, nullptr;

    const std::string path = SerialDevicePath(name);
    if (path.empty()) return err = SerialError::BadName, nullptr;
    // O_NONBLOCK also keeps open from waiting for a carrier signal, and O_NOCTTY keeps the device
    // from becoming the controlling terminal of the process.
    const int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return err = SerialError::OpenFailed, nullptr;
    if (!isatty(fd)) {
        close(fd);
        return err = SerialError::NotTerminal, nullptr;
    }
    // Exclusive use, as the port is opened exclusively elsewhere too.
    if (ioctl(fd, TIOCEXCL) != 0 && errno != ENOTTY && errno != EINVAL) {
        close(fd);
        return err = SerialError::OpenFailed, nullptr;
    }

    termios t{};
    if (tcgetattr(fd, &t) != 0) {
        close(fd);
        return err = SerialError::SetupFailed, nullptr;
    }
    cfmakeraw(&t);
    // cfmakeraw does not touch IXOFF, IXANY, INPCK and IGNPAR, so values left by an earlier user
    // are cleared here. A leftover IXOFF would let the driver put flow-control bytes into binary
    // data.
    t.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY | INPCK | PARMRK | IGNPAR | ISTRIP | IGNBRK);
    // cfmakeraw has just set CS8, whose bits cover those of the smaller sizes. Without clearing
    // CSIZE, the OR with CS7 below would still mean 8 bits.
    t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS);
    // CREAD turns the receiver on; CLOCAL makes the driver ignore the carrier line, so a
    // three-wire cable works.
    t.c_cflag |= size | CREAD | CLOCAL;
    // CMSPAR makes the parity bit constant: 1 with PARODD (mark), 0 without it (space).
    switch (s.parity) {
        case kParityOdd: t.c_cflag |= PARENB | PARODD; break;
        case kParityEven: t.c_cflag |= PARENB; break;
        case kParityMark: t.c_cflag |= PARENB | CMSPAR | PARODD; break;
        case kParitySpace: t.c_cflag |= PARENB | CMSPAR; break;
        default: break;
    }
    // With IGNPAR and PARMRK off, a byte that fails the parity check is read as a zero byte, so
    // the number of bytes stays right and the counters tell of the error.
    if (s.parity != kParityNone) t.c_iflag |= INPCK;
    if (s.stopBits == kStopBitsTwo) t.c_cflag |= CSTOPB;
    // One flag governs both directions, so asking for either kind of handshake turns on both.
    if (s.ctsFlow || s.rtsHandshake) t.c_cflag |= CRTSCTS;
    // With both values 0 an empty queue makes read return 0 at once, the case that Read tells
    // apart from a hang-up.
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    cfsetispeed(&t, speed);
    cfsetospeed(&t, speed);
    if (tcsetattr(fd, TCSANOW, &t) != 0) {
        close(fd);
        return err = SerialError::SetupFailed, nullptr;
    }
    // Discards bytes that came in before the new settings applied and may have been received at
    // another speed.
    tcflush(fd, TCIOFLUSH);
    auto port = std::make_unique<TermiosPort>(fd);
    port->SetDtr(true);
    port->SetRts(true);
    return port;
}

}  // namespace platform
