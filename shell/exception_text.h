// The texts of an exception report: the description of the exception, the
// register dump and the whole record of the dump file. Everything here runs
// inside fault-signal handlers and therefore never allocates, never locks
// and calls nothing that is not async-signal-safe; the string-table texts it
// needs are prepared beforehand (PrepareExceptionText).
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "shell/exception_types.h"

namespace exception_text {

enum class Encoding { Utf8, Cp1250 };

// Makes the text of a string id available to ExceptionText in both
// encodings. Call outside signal handlers (it allocates); idempotent.
void PrepareExceptionText(unsigned id);
// The prepared text of id; "" when it was never prepared.
const char* ExceptionText(unsigned id, Encoding encoding);

// A text in a caller's fixed buffer; what does not fit is cut off, and the
// buffer always stays terminated.
class TextBuffer {
public:
    TextBuffer(char* buffer, std::size_t capacity);
    void Char(char c);
    void Str(const char* s);
    void Dec(std::int64_t v, int width = 0);
    void Hex(std::uint64_t v, int width);  // upper case, zero padded to width
    void Float(long double v);             // as printf's %g
    const char* c_str() const { return buf_; }
    std::size_t size() const { return len_; }
    bool truncated() const { return truncated_; }

private:
    char* buf_;
    std::size_t cap_;
    std::size_t len_ = 0;
    bool truncated_ = false;
};

struct FormatArg {
    FormatArg(const char* s) : str(s) {}
    FormatArg(int v) : num(static_cast<std::uint64_t>(static_cast<std::int64_t>(v))), isSigned(true) {}
    FormatArg(unsigned v) : num(v) {}
    FormatArg(std::uint64_t v) : num(v) {}
    const char* str = nullptr;
    std::uint64_t num = 0;
    bool isSigned = false;
};

// printf-style formatting of a string-table text: %s, %d and %X with an
// optional zero flag and width, and %%; arguments are taken in order. A
// hexadecimal argument wider than the width is shown whole.
void Format(TextBuffer& out, const char* format, std::initializer_list<FormatArg> args);

// The exception description: the detection line with 'SW' or 'SYSTEM', the
// address and the facility, then the text of the code.
void Describe(TextBuffer& out, const EXCEPTION_RECORD& record, Encoding encoding);
// The register dump of the parts the context holds; the 128 bytes at the
// stack pointer only when they can be read without a fault.
void Dump(TextBuffer& out, const CONTEXT& context);
// The facility name of a code, nullptr when it has none.
const char* FacilityName(DWORD code);

// Copies up to size bytes at address into out without faulting on unmapped
// memory; false unless every byte was read.
bool ReadMemorySafely(std::uint64_t address, void* out, std::size_t size);

}  // namespace exception_text

// The two texts in buffers of the module (UTF-8), for callers outside the
// filters; each call overwrites the previous text.
LPCSTR DescribeException(const EXCEPTION_RECORD* record);
LPCSTR DumpContext(const CONTEXT* context);
