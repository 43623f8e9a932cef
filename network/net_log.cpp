/*
 * Appends lines to a monthly text file, opening and closing it for each line, so no handle stays
 * open and the change of month needs no special step. The error and plain-text functions only
 * compose a message and pass it to LogWrite, which adds the time, converts the character set and
 * ends the line. Errors arrive as errno values, take their text from the system and are shown
 * under their Winsock numbers.
 */
#include "network/net_log.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <sys/stat.h>

#include "platform/clock.h"
#include "platform/cp1250.h"
#include "platform/program_folder.h"

namespace {

std::mutex g_logLock;

const char kUnknownError[] = "Neznámá chyba.";

std::string LogFolder() { return platform::ProgramPath("LOG"); }

// The first pass only measures, the second writes. Each pass uses up its argument list, hence the
// copy. The length excludes the terminator: "abc" measures 3, needs a buffer of 4 and is cut back
// to 3. A formatting error gives an empty string, just like an empty result.
std::string FormatV(const char* format, va_list args) {
    va_list copy;
    va_copy(copy, args);
    const int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (n <= 0) return std::string();
    std::string out(static_cast<std::size_t>(n) + 1, '\0');
    std::vsnprintf(out.data(), out.size(), format, args);
    out.resize(static_cast<std::size_t>(n));
    return out;
}

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string s = FormatV(format, args);
    va_end(args);
    return s;
}

}  // namespace

// Year 2024 and month 3 give "/LOG 2024 03.TXT" below the log folder; the zero padding makes the
// names sort by date.
std::string NetLogFilePath(int year, int month) {
    char name[32];
    std::snprintf(name, sizeof name, "/LOG %04d %02d.TXT", year, month);
    return LogFolder() + name;
}

int LogWrite(const char* format, ...) {
    va_list args;
    va_start(args, format);
    const std::string message = FormatV(format, args);
    va_end(args);

    // The message is formatted before the lock is taken, but the clock is read under it, so lines
    // of several threads get their times in the order in which they are written.
    std::lock_guard lock(g_logLock);
    const SYSTEMTIME t = platform::GetLocalTime();
    const std::string path = NetLogFilePath(t.wYear, t.wMonth);
    std::FILE* f = std::fopen(path.c_str(), "ab");
    // The folder is created only after an open has failed. The result of mkdir is not needed,
    // since the second open shows whether the file can be used.
    if (!f) {
        ::mkdir(LogFolder().c_str(), 0777);
        f = std::fopen(path.c_str(), "ab");
        if (!f) return 0;
    }
    // Gives for example "05.03.2024", a tab, "07:08:09", a tab and the message. Conversion comes
    // after formatting, so text inserted through arguments is converted too.
    const std::string line = Format("%02d.%02d.%04d\t%02d:%02d:%02d\t", t.wDay, t.wMonth, t.wYear, t.wHour,
                                    t.wMinute, t.wSecond) +
                             platform::Utf8ToCp1250(message) + "\r\n";
    const bool written = std::fwrite(line.data(), 1, line.size(), f) == line.size();
    const bool error = std::ferror(f) != 0;
    // Closing flushes the buffered data, so a full disk may show up only here; this is why the
    // result depends on fclose as well.
    const bool closed = std::fclose(f) == 0;
    return written && !error && closed ? 1 : 0;
}

// ECONNREFUSED becomes 10061, which the log shows as 0000274D. EAGAIN needs no case because on
// Linux it equals EWOULDBLOCK. A code without a case, such as EPIPE, keeps its errno number.
DWORD WinsockErrorCode(int e) {
    switch (e) {
        case EINTR: return 10004;
        case EBADF: return 10009;
        case EACCES: return 10013;
        case EFAULT: return 10014;
        case EINVAL: return 10022;
        case EMFILE: return 10024;
        case EWOULDBLOCK: return 10035;
        case EINPROGRESS: return 10036;
        case EALREADY: return 10037;
        case ENOTSOCK: return 10038;
        case EDESTADDRREQ: return 10039;
        case EMSGSIZE: return 10040;
        case EPROTOTYPE: return 10041;
        case ENOPROTOOPT: return 10042;
        case EPROTONOSUPPORT: return 10043;
        case ESOCKTNOSUPPORT: return 10044;
        case EOPNOTSUPP: return 10045;
        case EPFNOSUPPORT: return 10046;
        case EAFNOSUPPORT: return 10047;
        case EADDRINUSE: return 10048;
        case EADDRNOTAVAIL: return 10049;
        case ENETDOWN: return 10050;
        case ENETUNREACH: return 10051;
        case ENETRESET: return 10052;
        case ECONNABORTED: return 10053;
        case ECONNRESET: return 10054;
        case ENOBUFS: return 10055;
        case EISCONN: return 10056;
        case ENOTCONN: return 10057;
        case ESHUTDOWN: return 10058;
        case ETOOMANYREFS: return 10059;
        case ETIMEDOUT: return 10060;
        case ECONNREFUSED: return 10061;
        case ELOOP: return 10062;
        case ENAMETOOLONG: return 10063;
        case EHOSTDOWN: return 10064;
        case EHOSTUNREACH: return 10065;
        default: return static_cast<DWORD>(e);
    }
}

bool SystemErrorText(int e, std::string* text) {
    text->clear();
    // strerrorname_np knows exactly the codes that the system has a text for;
    // strerror itself answers "Unknown error N" for the others.
    if (e <= 0 || !strerrorname_np(e)) return false;
    char buf[256];
    // The GNU strerror_r may return a constant string and leave buf unused, so only the returned
    // pointer is valid to read.
    const char* s = strerror_r(e, buf, sizeof buf);
    if (!s || !*s) return false;
    // The system text is in the user's language, which need not be UTF-8
    // everywhere; the C library answers in the locale's charset, here UTF-8.
    *text = s;
    // The cast matters where char is signed: bytes of UTF-8 letters would be negative, hence below
    // 32, and would be turned into spaces.
    for (char& c : *text)
        if (static_cast<unsigned char>(c) < 32) c = ' ';
    return true;
}

BOOL NetLogError(int index, DWORD code, const char* text) {
    std::string system;
    // The text is looked up with the errno value, before the conversion to a Winsock number, which
    // the C library does not know. Index 3, text "Connect" and ECONNREFUSED give "03: Connect -
    // 0000274D=Connection refused" in an English locale.
    const bool known = SystemErrorText(static_cast<int>(code), &system);
    if (!known) system = kUnknownError;
    const DWORD shown = WinsockErrorCode(static_cast<int>(code));
    if (index < 0)
        LogWrite("%s - %08X=%s", text, shown, system.c_str());
    else
        LogWrite("%02X: %s - %08X=%s", index, text, shown, system.c_str());
    return known ? TRUE : FALSE;
}

// The text goes in as an argument, never as the format, so percent signs in it are written as they
// are. Index 10 gives the prefix "0A: ".
int NetLogText(int index, const char* text) {
    if (index < 0) return LogWrite("%s", text);
    return LogWrite("%02X: %s", index, text);
}
