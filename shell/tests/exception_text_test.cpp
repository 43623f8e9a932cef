/*
 * Checks the exception reports byte for byte: the sentences that describe an exception code, the
 * small formatter beneath them, and the register and stack dump. The description tests share a
 * fixture that prepares the string resources once, before its first test, and a local helper that
 * turns a code, an address and parameters into finished text. The formatter tests write straight
 * into a caller's buffer, and the dump tests fill a CONTEXT by hand, so neither group needs the
 * fixture.
 */
#include "shell/exception_text.h"

#include <gtest/gtest.h>

#include "res/string_table.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/cp1250.h"
#include "shell/exception_ids.h"

namespace {

using exception_text::Encoding;
using exception_text::TextBuffer;

class ExceptionText : public testing::Test {
protected:
    static void SetUpTestSuite() {
        // The id range may have gaps, so ids without a string are skipped. The upper bound is
        // inclusive: a text with an id above it would not be prepared here.
        for (unsigned id = kTextThreadNotice; id <= kThreadNameDocumentWorker; ++id)
            if (res::HasString(id)) exception_text::PrepareExceptionText(id);
    }
};

// Builds a record and returns the text as a string of its own, since the buffer dies with the
// call. NumberParameters serves as the write index, so it has to start at zero, and the parameters
// must fit ExceptionInformation, as nothing checks their number; the tests pass two at most.
std::string Describe(DWORD code, ULONG_PTR address, std::initializer_list<ULONG_PTR> params = {},
                     Encoding encoding = Encoding::Utf8) {
    EXCEPTION_RECORD rec;
    rec.ExceptionCode = code;
    rec.ExceptionAddress = address;
    for (ULONG_PTR p : params) rec.ExceptionInformation[rec.NumberParameters++] = p;
    char buf[1024];
    TextBuffer out(buf, sizeof buf);
    exception_text::Describe(out, rec, encoding);
    return out.c_str();
}

TEST_F(ExceptionText, DescriptionOfEachKindOfCode) {
    struct Case {
        DWORD code;
        std::initializer_list<ULONG_PTR> params;
        const char* expected;
    };
    const std::string head = "Program detekoval 'SYSTEM' vyjímku při provádění instrukce na adrese: 00401000.\r\n";
    // For an access violation the first parameter selects the word, 0 for READ and 1 for WRITE,
    // and the second is the address touched. Addresses are padded to eight digits but not cut to
    // them, so 0x7FFF12345678 keeps all twelve. The last case has no text of its own and falls
    // back to the sentence that quotes the code.
    const Case cases[] = {
        {EXCEPTION_ACCESS_VIOLATION, {1, 0}, "Pokus o 'WRITE' přístup paměti na adrese: 00000000."},
        {EXCEPTION_ACCESS_VIOLATION, {0, 0x7FFF12345678}, "Pokus o 'READ' přístup paměti na adrese: 7FFF12345678."},
        {EXCEPTION_INT_DIVIDE_BY_ZERO, {}, "Celočíselné dělení nulou."},
        {EXCEPTION_STACK_OVERFLOW, {}, "Přetečení zásobníku."},
        {EXCEPTION_ILLEGAL_INSTRUCTION, {}, "Neplatná instrukce."},
        {EXCEPTION_FLT_DIVIDE_BY_ZERO, {}, "Dělení nulou v plovoucí řádové čárce."},
        {0xC0000001, {}, "Neznámá vyjímka s kódem C0000001."},
    };
    for (const Case& c : cases) EXPECT_EQ(Describe(c.code, 0x401000, c.params), head + c.expected) << c.code;
}

TEST_F(ExceptionText, EveryNamedCodeHasItsOwnText) {
    // The order matters: the loop pairs the first code with kFirstCodeText and each later one with
    // the next id, so a new code belongs at the position of its string.
    const DWORD codes[] = {EXCEPTION_ARRAY_BOUNDS_EXCEEDED, EXCEPTION_BREAKPOINT, EXCEPTION_DATATYPE_MISALIGNMENT,
                           EXCEPTION_FLT_DENORMAL_OPERAND, EXCEPTION_FLT_DIVIDE_BY_ZERO, EXCEPTION_FLT_INEXACT_RESULT,
                           EXCEPTION_FLT_INVALID_OPERATION, EXCEPTION_FLT_OVERFLOW, EXCEPTION_FLT_STACK_CHECK,
                           EXCEPTION_FLT_UNDERFLOW, EXCEPTION_ILLEGAL_INSTRUCTION, EXCEPTION_IN_PAGE_ERROR,
                           EXCEPTION_GUARD_PAGE, EXCEPTION_INT_DIVIDE_BY_ZERO, EXCEPTION_INT_OVERFLOW,
                           EXCEPTION_INVALID_DISPOSITION, EXCEPTION_NONCONTINUABLE_EXCEPTION,
                           EXCEPTION_PRIV_INSTRUCTION, EXCEPTION_SINGLE_STEP, EXCEPTION_STACK_OVERFLOW};
    unsigned id = kFirstCodeText;
    for (DWORD code : codes) {
        const std::string text = Describe(code, 0);
        const std::string expected(exception_text::ExceptionText(id++, Encoding::Utf8));
        // An empty text would match the end of any description, so the comparison below would
        // prove nothing.
        ASSERT_FALSE(expected.empty());
        EXPECT_EQ(text.substr(text.size() - expected.size()), expected) << std::hex << code;
    }
    // Ending one past the last id shows that the list and the id range have the same length.
    EXPECT_EQ(id, kLastCodeText + 1);
}

TEST_F(ExceptionText, SoftwareCodesAndFacilities) {
    EXPECT_EQ(Describe(EXCEPTION_CPP, 0x1234),
              "Program detekoval 'SW' vyjímku při provádění instrukce na adrese: 00001234.\r\n"
              "Neznámá vyjímka s kódem E06D7363.");
    // Bits 16 and up of the code carry the facility: 0xC0070005 holds 7, hence the "(Win32)" after
    // the address. The C++ code above has a facility without a name, so its line ends at the
    // address.
    EXPECT_EQ(Describe(0xC0070005, 0x10),
              "Program detekoval 'SYSTEM' vyjímku při provádění instrukce na adrese: 00000010 (Win32).\r\n"
              "Neznámá vyjímka s kódem C0070005.");
    const struct {
        unsigned facility;
        const char* name;
    } facilities[] = {{1, "RPC"},  {2, "Dispetch"}, {3, "Storage"}, {4, "ITF"},   {7, "Win32"}, {8, "Windows"},
                      {9, "SSPI"}, {10, "Control"}, {11, "CERT"},   {12, "Internet"}, {5, nullptr}, {0, nullptr}};
    for (const auto& f : facilities) {
        const char* name = exception_text::FacilityName(0xC0000000 | (f.facility << 16));
        if (f.name)
            EXPECT_STREQ(name, f.name);
        else
            EXPECT_EQ(name, nullptr);
    }
}

TEST_F(ExceptionText, DumpTextsAreWindows1250) {
    const std::string cp = Describe(EXCEPTION_INT_DIVIDE_BY_ZERO, 0, {}, Encoding::Cp1250);
    EXPECT_EQ(platform::Cp1250ToUtf8(cp), Describe(EXCEPTION_INT_DIVIDE_BY_ZERO, 0));
    // Plain ASCII would be the same in both encodings; the difference shows that accented letters
    // really were converted.
    EXPECT_NE(cp, Describe(EXCEPTION_INT_DIVIDE_BY_ZERO, 0));
    EXPECT_STREQ(exception_text::ExceptionText(kThreadNameGDocumentWorker, Encoding::Cp1250),
                 platform::Utf8ToCp1250("Pracovní tok dokumentu G").c_str());
    // The stored text has a backslash before each quote and keeps its %s unfilled.
    EXPECT_STREQ(exception_text::ExceptionText(kTextThreadNotice, Encoding::Utf8),
                 "Program zapsal ladící informace do souboru.\nPracovní tok \\\"%s\\\" bude ukončen.");
}

TEST(ExceptionFormat, FloatsAsPrintfG) {
    // Picked around the rules of %g with six significant digits: 123456 stays plain, 1234567
    // becomes 1.23457e+06, and 999999.5 rounds up into 1e+06. The values with exponents of 4000
    // exceed the range of double, so a detour through double would show.
    const long double values[] = {0.0L, -0.0L, 1.0L, 21.5L, -3.25L, 123456.0L, 1234567.0L, 0.0001L, 0.00001234L,
                                  1e300L, 1e-300L, 3.14159265L, 999999.5L, 1e4000L, 2.5e-4000L, 100.0L};
    for (long double v : values) {
        char expected[64];
        std::snprintf(expected, sizeof expected, "%Lg", v);
        char buf[64];
        TextBuffer out(buf, sizeof buf);
        out.Float(v);
        EXPECT_STREQ(buf, expected);
    }
    char buf[64];
    TextBuffer out(buf, sizeof buf);
    out.Float(__builtin_nanl(""));
    out.Char(' ');
    out.Float(-__builtin_infl());
    EXPECT_STREQ(buf, "nan -inf");
}

TEST(ExceptionFormat, FormatAndTruncation) {
    char buf[64];
    TextBuffer out(buf, sizeof buf);
    // The last number is wider than 32 bits, so %X must print all ten digits without a length
    // modifier.
    exception_text::Format(out, "%d:%02d:%02d %d.%d.%d: %s %08X %X %%", {7, 5, 9, 18, 12, 2026, "x", 0x1234u,
                                                                         static_cast<std::uint64_t>(0xABCDEF0123ull)});
    EXPECT_STREQ(buf, "7:05:09 18.12.2026: x 00001234 ABCDEF0123 %");
    // Eight bytes hold seven characters and the terminator.
    char small[8];
    TextBuffer cut(small, sizeof small);
    cut.Str("0123456789");
    EXPECT_STREQ(small, "0123456");
    EXPECT_TRUE(cut.truncated());
}

TEST(ExceptionDump, LayoutOfAllParts) {
    alignas(16) unsigned char stack[128];
    // Multiplying by 7 modulo 256 gives 128 different bytes, so a shifted or swapped byte changes
    // the dump.
    for (unsigned i = 0; i < sizeof stack; ++i) stack[i] = static_cast<unsigned char>(i * 7);
    CONTEXT c;
    c.ContextFlags = CONTEXT_CONTROL | CONTEXT_INTEGER | CONTEXT_FLOATING_POINT;
    c.Rax = 0x1122334455667788ull;
    c.Rbx = 1, c.Rcx = 2, c.Rdx = 3, c.Rdi = 4, c.Rsi = 5, c.R8 = 8, c.R9 = 9, c.R10 = 10, c.R11 = 11;
    c.R12 = 12, c.R13 = 13, c.R14 = 14, c.R15 = 15, c.Rbp = 0xB0, c.Rip = 0x401000, c.EFlags = 0x246;
    // RSP points at the real array, because the dump reads the stack bytes from memory at that
    // address.
    c.Rsp = reinterpret_cast<std::uintptr_t>(stack);
    c.SegCs = 0x33, c.SegSs = 0x2B;
    c.FltSave.ControlWord = 0x37F;
    c.FltSave.MxCsr = 0x1F80;
    const long double one = 1.0L, half = -0.5L;
    // An x87 register value takes 10 bytes; the rest of a long double is padding.
    std::memcpy(c.FltSave.St[0], &one, 10);
    std::memcpy(c.FltSave.St[7], &half, 10);
    char rsp[17];
    std::snprintf(rsp, sizeof rsp, "%016llX", static_cast<unsigned long long>(c.Rsp));
    std::string expected =
        "RAX: 1122334455667788  RBX: 0000000000000001  RCX: 0000000000000002\r\n"
        "RDX: 0000000000000003  RDI: 0000000000000004  RSI: 0000000000000005\r\n"
        "R8: 0000000000000008  R9: 0000000000000009  R10: 000000000000000A\r\n"
        "R11: 000000000000000B  R12: 000000000000000C  R13: 000000000000000D\r\n"
        "R14: 000000000000000E  R15: 000000000000000F\r\n"
        "RBP: 00000000000000B0  RIP: 0000000000401000  CS: 0033\r\n"
        "RFl: 0000000000000246  RSP: " + std::string(rsp) + "  SS: 002B\r\n"
        "\r\nStack:\r\n";
    for (unsigned i = 0; i < 128; ++i) {
        char hex[4];
        std::snprintf(hex, sizeof hex, "%02X ", stack[i]);
        expected += hex;
        // The row end is tested first because index 15 also ends a group of four. Each byte
        // already brings one space, so groups are two spaces apart and a row ends with a space
        // before its line break.
        expected += i % 16 == 15 ? "\r\n" : i % 4 == 3 ? " " : "";
    }
    expected +=
        "\r\nFCW: 0000037F  FSW: 00000000  FTW: 00000000\r\n"
        "FOP: 00000000  FIP: 0000000000000000  FDP: 0000000000000000\r\n"
        "MXCSR: 00001F80\r\n"
        "ST0: 1  ST1: 0  ST2: 0\r\n"
        "ST3: 0  ST4: 0  ST5: 0\r\n"
        "ST6: 0  ST7: -0.5\r\n";
    EXPECT_EQ(std::string(DumpContext(&c)), expected);
    EXPECT_NE(std::string(DumpContext(&c)).find("Stack:\r\n00 07 0E 15  1C 23 2A 31  "), std::string::npos);
}

TEST(ExceptionDump, LeavesOutWhatTheContextDoesNotHold) {
    CONTEXT c;
    c.ContextFlags = CONTEXT_CONTROL;
    c.Rsp = 0x10;  // unmapped: no stack bytes, and no fault either
    const std::string dump = DumpContext(&c);
    // Each part is recognised by a label it would print: RAX for the integer registers, FCW for
    // the floating-point state.
    EXPECT_EQ(dump.find("RAX"), std::string::npos);
    EXPECT_EQ(dump.find("Stack"), std::string::npos);
    EXPECT_EQ(dump.find("FCW"), std::string::npos);
    EXPECT_NE(dump.find("RSP: 0000000000000010"), std::string::npos);
    c.ContextFlags = 0;
    EXPECT_STREQ(DumpContext(&c), "");
}

}  // namespace
