/*
 * Provides the helpers around a link's settings: the port name copy, the timing check, the handle
 * counter and the capture file. In CCaptureFile all output runs through Put, and fd_ decides
 * whether anything is written, so writing to a closed capture does nothing.
 */
#include "links/link_settings.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "platform/program_folder.h"

namespace {
std::atomic<DWORD> g_nLinkHandleCounter{0};
}

// At most 63 characters fit, leaving room for the terminator. The field is cleared first, so a
// name that is too long leaves it empty.
bool SetLinkPortName(char (&port)[kLinkPortNameSize], const std::string& name) {
    std::memset(port, 0, sizeof port);
    if (name.size() >= sizeof port) return false;
    std::memcpy(port, name.data(), name.size());
    return true;
}

bool ValidBusTiming(DWORD period, DWORD unitBand) { return period > 0 && period > unitBand; }

// When another thread changed the counter in between, the exchange fails, reloads old and the loop
// tries again, so two callers do not get the same step. After 0xFFFFFFFF comes 1.
DWORD NextLinkHandle() {
    DWORD old = g_nLinkHandleCounter.load();
    DWORD next;
    do {
        next = old + 1;
        if (next == 0) next = 1;
    } while (!g_nLinkHandleCounter.compare_exchange_weak(old, next));
    return next;
}

void SetLinkHandleCounter(DWORD value) { g_nLinkHandleCounter.store(value); }

bool CCaptureFile::Open(const std::string& name) {
    // Closing first means that a failed Open leaves no earlier capture open.
    Close();
    if (name.empty()) return false;
    const std::string path = name[0] == '/' ? name : platform::ProgramPath(name);
    // A new capture replaces the old one whole, so no tail of an older,
    // longer capture is left behind.
    fd_ = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    return fd_ >= 0;
}

void CCaptureFile::Close() {
    if (fd_ >= 0) close(fd_);
    // Lets Close run again, as in the destructor, without closing a descriptor twice.
    fd_ = -1;
}

// Repeats after a partial write or an interrupting signal; on other failures the rest of the data
// is dropped and the file stays open.
void CCaptureFile::Put(const char* data, std::size_t count) {
    while (fd_ >= 0 && count > 0) {
        ssize_t n = write(fd_, data, count);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;  // a full disk loses capture lines, never the link
        data += n;
        count -= static_cast<std::size_t>(n);
    }
}

void CCaptureFile::WriteHex(const BYTE* data, std::size_t count) {
    if (fd_ < 0 || count == 0) return;
    static const char kDigits[] = "0123456789ABCDEF";
    char line[2 * 512];
    while (count > 0) {
        // Each input byte takes two characters, so the line holds 512 bytes: 1300 bytes go out as
        // 512, 512 and 276.
        const std::size_t chunk = std::min<std::size_t>(count, sizeof line / 2);
        for (std::size_t i = 0; i < chunk; ++i) {
            line[2 * i] = kDigits[data[i] >> 4];
            line[2 * i + 1] = kDigits[data[i] & 0x0F];
        }
        Put(line, 2 * chunk);
        data += chunk;
        count -= chunk;
    }
}

void CCaptureFile::WriteText(const char* data, std::size_t count) { Put(data, count); }

void CCaptureFile::WriteLineEnd() { Put("\r\n", 2); }
