/*
 * Turns an exception record and a CPU context into text using only fixed buffers. The work has two
 * phases: PrepareExceptionText enters string-table texts into a fixed table during normal running,
 * and ExceptionText later finds them there without a lock, so an id has to be prepared before a
 * fault needs it. Describe picks the texts for a code and Dump prints the registers. Both write
 * through TextBuffer, with Format filling in the placeholders of the prepared texts.
 * DescribeException and DumpContext wrap the two around buffers of this module.
 */
#include "shell/exception_text.h"

#include <sys/uio.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <mutex>
#include <string>

#include "platform/cp1250.h"
#include "res/string_table.h"
#include "shell/exception_ids.h"

namespace exception_text {
namespace {

constexpr std::size_t kMaxPreparedTexts = 96;
// Includes the terminator, so a Windows-1250 text keeps at most 255 bytes. The UTF-8 form is not
// copied and has no such limit.
constexpr std::size_t kMaxTextBytes = 256;

struct PreparedText {
    unsigned id;
    const char* utf8;  // the string table's own storage
    char cp1250[kMaxTextBytes];
};

PreparedText g_texts[kMaxPreparedTexts];
// Entries below g_count are complete and never change again: readers in a
// signal handler need no lock.
std::atomic<std::size_t> g_count{0};
// Serialises writers only. FindPrepared takes no lock, since a signal handler could interrupt the
// thread that holds it.
std::mutex g_prepareMutex;

// The acquire load pairs with the release store in PrepareExceptionText: whoever sees the new
// count also sees the completed entry below it.
const PreparedText* FindPrepared(unsigned id) {
    const std::size_t n = g_count.load(std::memory_order_acquire);
    for (std::size_t i = 0; i < n; ++i)
        if (g_texts[i].id == id) return &g_texts[i];
    return nullptr;
}

struct CodeText {
    DWORD code;
    unsigned textId;
};

// Codes whose text takes no arguments. Access violations are absent because Describe formats them
// with the access kind and address. Each text id listed here must have gone through
// PrepareExceptionText, otherwise the description of that code is empty.
const CodeText kCodeTexts[] = {
    {EXCEPTION_ARRAY_BOUNDS_EXCEEDED, 12106},
    {EXCEPTION_BREAKPOINT, 12107},
    {EXCEPTION_DATATYPE_MISALIGNMENT, 12108},
    {EXCEPTION_FLT_DENORMAL_OPERAND, 12109},
    {EXCEPTION_FLT_DIVIDE_BY_ZERO, 12110},
    {EXCEPTION_FLT_INEXACT_RESULT, 12111},
    {EXCEPTION_FLT_INVALID_OPERATION, 12112},
    {EXCEPTION_FLT_OVERFLOW, 12113},
    {EXCEPTION_FLT_STACK_CHECK, 12114},
    {EXCEPTION_FLT_UNDERFLOW, 12115},
    {EXCEPTION_ILLEGAL_INSTRUCTION, 12116},
    {EXCEPTION_IN_PAGE_ERROR, 12117},
    {EXCEPTION_GUARD_PAGE, 12118},
    {EXCEPTION_INT_DIVIDE_BY_ZERO, 12119},
    {EXCEPTION_INT_OVERFLOW, 12120},
    {EXCEPTION_INVALID_DISPOSITION, 12121},
    {EXCEPTION_NONCONTINUABLE_EXCEPTION, 12122},
    {EXCEPTION_PRIV_INSTRUCTION, 12123},
    {EXCEPTION_SINGLE_STEP, 12124},
    {EXCEPTION_STACK_OVERFLOW, 12125},
};

}  // namespace

// The whole check and append runs under the mutex, so two threads preparing the same id cannot add
// it twice.
void PrepareExceptionText(unsigned id) {
    std::lock_guard lock(g_prepareMutex);
    if (FindPrepared(id)) return;
    const std::size_t n = g_count.load(std::memory_order_relaxed);
    // A full table drops the id silently, and ExceptionText then returns "" for it. Raise
    // kMaxPreparedTexts when adding many texts.
    if (n == kMaxPreparedTexts) return;
    const std::string_view utf8 = res::LoadString(id);
    PreparedText& t = g_texts[n];
    t.id = id;
    // Views of the string table end in the literal's terminator.
    t.utf8 = utf8.empty() ? "" : utf8.data();
    const std::string cp = platform::Utf8ToCp1250(utf8);
    // Windows-1250 uses one byte per character, so the cut cannot split a character.
    const std::size_t len = cp.size() < kMaxTextBytes - 1 ? cp.size() : kMaxTextBytes - 1;
    std::memcpy(t.cp1250, cp.data(), len);
    t.cp1250[len] = '\0';
    // Publishes the entry and must stay last: a handler interrupting this function earlier still
    // sees the old count and never reads a half-filled slot.
    g_count.store(n + 1, std::memory_order_release);
}

const char* ExceptionText(unsigned id, Encoding encoding) {
    const PreparedText* t = FindPrepared(id);
    if (!t) return "";
    return encoding == Encoding::Utf8 ? t->utf8 : t->cp1250;
}

TextBuffer::TextBuffer(char* buffer, std::size_t capacity) : buf_(buffer), cap_(capacity) {
    if (cap_) buf_[0] = '\0';
}

// Keeps one byte back for the terminator, so a capacity of 8 holds 7 characters. With capacity 0
// nothing is written at all.
void TextBuffer::Char(char c) {
    if (len_ + 1 >= cap_) {
        truncated_ = true;
        return;
    }
    buf_[len_++] = c;
    buf_[len_] = '\0';
}

void TextBuffer::Str(const char* s) {
    if (!s) return;
    while (*s) Char(*s++);
}

// The width counts digits and not the sign, so -5 with width 2 gives "-05".
void TextBuffer::Dec(std::int64_t v, int width) {
    char digits[24];
    int n = 0;
    const bool negative = v < 0;
    // Negating in unsigned arithmetic also works for the smallest 64-bit value, whose magnitude
    // does not fit in int64_t.
    std::uint64_t u = negative ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
    do {
        digits[n++] = static_cast<char>('0' + u % 10);
        u /= 10;
    } while (u);
    if (negative) Char('-');
    for (int i = n; i < width; ++i) Char('0');
    while (n) Char(digits[--n]);
}

void TextBuffer::Hex(std::uint64_t v, int width) {
    char digits[16];
    int n = 0;
    do {
        digits[n++] = "0123456789ABCDEF"[v & 0xF];
        v >>= 4;
    } while (v);
    for (int i = n; i < width; ++i) Char('0');
    while (n) Char(digits[--n]);
}

// Done by hand because printf is not async-signal-safe. Example: 1234.5 is scaled to 123450 with
// exponent -2, which becomes 3 after the shift by 5. Four digits go before the point and the
// remaining 5 after it, giving "1234.5".
void TextBuffer::Float(long double v) {
    if (std::isnan(v)) {
        Str(std::signbit(v) ? "-nan" : "nan");
        return;
    }
    if (std::signbit(v)) {
        Char('-');
        v = -v;
    }
    if (std::isinf(v)) {
        Str("inf");
        return;
    }
    if (v == 0) {
        Char('0');
        return;
    }
    // Six significant digits: bring the value into [1e5, 1e6) and round.
    int exponent = 0;
    long double m = v;
    while (m >= 1e6L) {
        m /= 10;
        ++exponent;
    }
    while (m < 1e5L) {
        m *= 10;
        --exponent;
    }
    std::uint64_t digits = static_cast<std::uint64_t>(m + 0.5L);
    // Rounding can carry into a seventh digit: 999999.5 becomes 1000000, is cut back to 100000
    // with the exponent raised, and prints as "1e+06".
    if (digits >= 1000000) {
        digits /= 10;
        ++exponent;
    }
    exponent += 5;  // decimal exponent of the first digit
    char d[6];
    for (int i = 5; i >= 0; --i) {
        d[i] = static_cast<char>('0' + digits % 10);
        digits /= 10;
    }
    int last = 5;  // trailing zeros are dropped, as %g does
    while (last > 0 && d[last] == '0') --last;
    // The same limits as %g with six digits: 0.00015 has exponent -4 and stays positional, while
    // 0.000015 has -5 and prints as "1.5e-05".
    if (exponent < -4 || exponent >= 6) {
        Char(d[0]);
        if (last > 0) {
            Char('.');
            for (int i = 1; i <= last; ++i) Char(d[i]);
        }
        Char('e');
        Char(exponent < 0 ? '-' : '+');
        Dec(exponent < 0 ? -exponent : exponent, 2);
    } else if (exponent >= 0) {
        for (int i = 0; i <= exponent; ++i) Char(d[i]);
        if (last > exponent) {
            Char('.');
            for (int i = exponent + 1; i <= last; ++i) Char(d[i]);
        }
    } else {
        Str("0.");
        for (int i = exponent + 1; i < 0; ++i) Char('0');
        for (int i = 0; i <= last; ++i) Char(d[i]);
    }
}

// Flags are skipped without effect, because Dec and Hex pad with zeros anyway: "%4X" and "%04X"
// both print 0x2B as "002B".
void Format(TextBuffer& out, const char* format, std::initializer_list<FormatArg> args) {
    const FormatArg* arg = args.begin();
    for (const char* p = format; *p; ++p) {
        if (*p != '%') {
            out.Char(*p);
            continue;
        }
        ++p;
        if (*p == '%') {
            out.Char('%');
            continue;
        }
        while (*p == '0' || *p == '-' || *p == '+' || *p == ' ' || *p == '#') ++p;
        int width = 0;
        while (*p >= '0' && *p <= '9') width = width * 10 + (*p++ - '0');
        while (*p == 'l' || *p == 'h') ++p;
        // The text ended inside a conversion. Without this break the loop's increment would step
        // past the terminator.
        if (!*p) break;
        // With the arguments used up, a conversion prints nothing and the literal text after it
        // still appears.
        if (arg == args.end()) continue;
        switch (*p) {
            case 's': out.Str(arg->str ? arg->str : ""); break;
            case 'd':
            case 'i':
                // Unsigned arguments are cut to 32 bits and stay positive under %d: 0xC0000005
                // prints as 3221225477, whereas an int of -1 prints as "-1".
                out.Dec(arg->isSigned ? static_cast<std::int64_t>(arg->num)
                                      : static_cast<std::int64_t>(arg->num & 0xFFFFFFFFu),
                        width);
                break;
            case 'u': out.Dec(static_cast<std::int64_t>(arg->num), width); break;
            case 'X':
            case 'x': out.Hex(arg->num, width); break;
            default: break;
        }
        // An unknown conversion letter prints nothing but still uses up its argument, which keeps
        // the later ones in step.
        ++arg;
    }
}

// The facility sits in bits 16 to 27 of the code: 0x80070005 gives 7, "Win32", while 0xC0000005
// gives 0 and therefore no name.
const char* FacilityName(DWORD code) {
    switch ((code >> 16) & 0xFFF) {
        case 1: return "RPC";
        case 2: return "Dispetch";
        case 3: return "Storage";
        case 4: return "ITF";
        case 7: return "Win32";
        case 8: return "Windows";
        case 9: return "SSPI";
        case 10: return "Control";
        case 11: return "CERT";
        case 12: return "Internet";
        default: return nullptr;
    }
}

// The detection line comes first for every code. It ends in the facility in brackets when there is
// one and in a plain full stop otherwise, and the text specific to the code follows.
void Describe(TextBuffer& out, const EXCEPTION_RECORD& record, Encoding encoding) {
    const DWORD code = record.ExceptionCode;
    Format(out, ExceptionText(kTextExceptionDetected, encoding),
           {(code & EXCEPTION_CUSTOMER_BIT) ? "'SW'" : "'SYSTEM'", record.ExceptionAddress});
    if (const char* facility = FacilityName(code)) {
        out.Str(" (");
        out.Str(facility);
        out.Str(").\r\n");
    } else {
        out.Str(".\r\n");
    }
    if (code == EXCEPTION_ACCESS_VIOLATION) {
        // Parameter 0 tells the access kind and parameter 1 the address. NumberParameters is
        // checked before each is read, so a record without them reports a read at address 0.
        const bool write = record.NumberParameters > 0 && record.ExceptionInformation[0] != 0;
        const ULONG_PTR address = record.NumberParameters > 1 ? record.ExceptionInformation[1] : 0;
        Format(out, ExceptionText(kTextAccessViolation, encoding), {write ? "'WRITE'" : "'READ'", address});
        return;
    }
    for (const CodeText& c : kCodeTexts) {
        if (c.code == code) {
            out.Str(ExceptionText(c.textId, encoding));
            return;
        }
    }
    // Codes without a row in the table are reported by their number.
    Format(out, ExceptionText(kTextUnknownException, encoding), {code});
}

// The kernel does the copying from this same process, so an unmapped address makes the call fail
// or come up short instead of raising a second fault inside the handler.
bool ReadMemorySafely(std::uint64_t address, void* out, std::size_t size) {
    if (address == 0 || size == 0) return false;
    iovec local{out, size};
    iovec remote{reinterpret_cast<void*>(address), size};
    const ssize_t n = process_vm_readv(getpid(), &local, 1, &remote, 1, 0);
    return n == static_cast<ssize_t>(size);
}

namespace {

void Reg(TextBuffer& out, const char* name, std::uint64_t value, int width, const char* after) {
    out.Str(name);
    out.Str(": ");
    out.Hex(value, width);
    out.Str(after);
}

}  // namespace

// ContextFlags tells which register groups were captured, and the others are left out rather than
// printed with meaningless values.
void Dump(TextBuffer& out, const CONTEXT& c) {
    if (c.ContextFlags & CONTEXT_INTEGER) {
        Reg(out, "RAX", c.Rax, 16, "  ");
        Reg(out, "RBX", c.Rbx, 16, "  ");
        Reg(out, "RCX", c.Rcx, 16, "\r\n");
        Reg(out, "RDX", c.Rdx, 16, "  ");
        Reg(out, "RDI", c.Rdi, 16, "  ");
        Reg(out, "RSI", c.Rsi, 16, "\r\n");
        Reg(out, "R8", c.R8, 16, "  ");
        Reg(out, "R9", c.R9, 16, "  ");
        Reg(out, "R10", c.R10, 16, "\r\n");
        Reg(out, "R11", c.R11, 16, "  ");
        Reg(out, "R12", c.R12, 16, "  ");
        Reg(out, "R13", c.R13, 16, "\r\n");
        Reg(out, "R14", c.R14, 16, "  ");
        Reg(out, "R15", c.R15, 16, "\r\n");
    }
    if (c.ContextFlags & CONTEXT_CONTROL) {
        Reg(out, "RBP", c.Rbp, 16, "  ");
        Reg(out, "RIP", c.Rip, 16, "  ");
        Reg(out, "CS", c.SegCs, 4, "\r\n");
        Reg(out, "RFl", c.EFlags, 16, "  ");
        Reg(out, "RSP", c.Rsp, 16, "  ");
        Reg(out, "SS", c.SegSs, 4, "\r\n");
        unsigned char stack[128];
        // After a stack overflow or a corrupted RSP these bytes may be unreadable. The read is all
        // or nothing, and on failure the whole stack section is omitted, heading included.
        if (ReadMemorySafely(c.Rsp, stack, sizeof stack)) {
            out.Str("\r\nStack:\r\n");
            for (unsigned i = 0; i < sizeof stack; ++i) {
                out.Hex(stack[i], 2);
                out.Char(' ');
                // Sixteen bytes a row, with an extra space after every fourth byte inside the row.
                if (i % 16 == 15)
                    out.Str("\r\n");
                else if (i % 4 == 3)
                    out.Char(' ');
            }
        }
    }
    if (c.ContextFlags & CONTEXT_FLOATING_POINT) {
        const auto& f = c.FltSave;
        out.Str("\r\n");
        Reg(out, "FCW", f.ControlWord, 8, "  ");
        Reg(out, "FSW", f.StatusWord, 8, "  ");
        Reg(out, "FTW", f.TagWord, 8, "\r\n");
        Reg(out, "FOP", f.ErrorOpcode, 8, "  ");
        Reg(out, "FIP", f.ErrorOffset, 16, "  ");
        Reg(out, "FDP", f.DataOffset, 16, "\r\n");
        Reg(out, "MXCSR", f.MxCsr, 8, "\r\n");
        for (int i = 0; i < 8; ++i) {
            long double v = 0;
            std::memcpy(&v, f.St[i], sizeof f.St[i]);  // x86-64 long double is the 80-bit format
            out.Str("ST");
            out.Char(static_cast<char>('0' + i));
            out.Str(": ");
            out.Float(v);
            // Three registers a row. The test for 7 ends the last row, which holds only ST6 and
            // ST7.
            out.Str(i % 3 == 2 || i == 7 ? "\r\n" : "  ");
        }
    }
}

}  // namespace exception_text

namespace {
// Static, so the returned pointers stay valid after the call. Nothing guards the buffers, so
// callers on several threads must not overlap.
char g_describeBuffer[1024];
char g_dumpBuffer[4096];
}  // namespace

// A null record gives "", because the TextBuffer constructor has already cleared the previous
// text. DumpContext treats a null context the same way.
LPCSTR DescribeException(const EXCEPTION_RECORD* record) {
    exception_text::TextBuffer out(g_describeBuffer, sizeof g_describeBuffer);
    if (record) exception_text::Describe(out, *record, exception_text::Encoding::Utf8);
    return g_describeBuffer;
}

LPCSTR DumpContext(const CONTEXT* context) {
    exception_text::TextBuffer out(g_dumpBuffer, sizeof g_dumpBuffer);
    if (context) exception_text::Dump(out, *context);
    return g_dumpBuffer;
}
