// The exception record and processor context that the exception filters
// work on. A fault signal, an escaping C++ exception and a software-raised
// exception are all turned into these before a filter sees them, so that one
// description and one register dump serve every kind of exception.
#pragma once

#include <cstdint>

#include "platform/win_types.h"

using ULONG_PTR = std::uint64_t;
using LPCSTR = const char*;

// Standard exception codes: the two top bits are the severity (11 error,
// 10 warning, 01 information), 0x20000000 marks a code defined by software
// outside the system, bits 16..27 are the facility.
constexpr DWORD EXCEPTION_GUARD_PAGE = 0x80000001;
constexpr DWORD EXCEPTION_DATATYPE_MISALIGNMENT = 0x80000002;
constexpr DWORD EXCEPTION_BREAKPOINT = 0x80000003;
constexpr DWORD EXCEPTION_SINGLE_STEP = 0x80000004;
constexpr DWORD EXCEPTION_ACCESS_VIOLATION = 0xC0000005;
constexpr DWORD EXCEPTION_IN_PAGE_ERROR = 0xC0000006;
constexpr DWORD EXCEPTION_ILLEGAL_INSTRUCTION = 0xC000001D;
constexpr DWORD EXCEPTION_NONCONTINUABLE_EXCEPTION = 0xC0000025;
constexpr DWORD EXCEPTION_INVALID_DISPOSITION = 0xC0000026;
constexpr DWORD EXCEPTION_ARRAY_BOUNDS_EXCEEDED = 0xC000008C;
constexpr DWORD EXCEPTION_FLT_DENORMAL_OPERAND = 0xC000008D;
constexpr DWORD EXCEPTION_FLT_DIVIDE_BY_ZERO = 0xC000008E;
constexpr DWORD EXCEPTION_FLT_INEXACT_RESULT = 0xC000008F;
constexpr DWORD EXCEPTION_FLT_INVALID_OPERATION = 0xC0000090;
constexpr DWORD EXCEPTION_FLT_OVERFLOW = 0xC0000091;
constexpr DWORD EXCEPTION_FLT_STACK_CHECK = 0xC0000092;
constexpr DWORD EXCEPTION_FLT_UNDERFLOW = 0xC0000093;
constexpr DWORD EXCEPTION_INT_DIVIDE_BY_ZERO = 0xC0000094;
constexpr DWORD EXCEPTION_INT_OVERFLOW = 0xC0000095;
constexpr DWORD EXCEPTION_PRIV_INSTRUCTION = 0xC0000096;
constexpr DWORD EXCEPTION_STACK_OVERFLOW = 0xC00000FD;
// The code under which the C++ runtime raises a thrown object ("msc").
constexpr DWORD EXCEPTION_CPP = 0xE06D7363;

constexpr DWORD EXCEPTION_SEVERITY_MASK = 0xC0000000;
constexpr DWORD EXCEPTION_CUSTOMER_BIT = 0x20000000;
constexpr DWORD EXCEPTION_NONCONTINUABLE = 0x1;  // ExceptionFlags bit

// Filter results.
constexpr LONG EXCEPTION_EXECUTE_HANDLER = 1;
constexpr LONG EXCEPTION_CONTINUE_SEARCH = 0;
constexpr LONG EXCEPTION_CONTINUE_EXECUTION = -1;

constexpr bool IsFatalException(DWORD code) {
    return (code & EXCEPTION_SEVERITY_MASK) == EXCEPTION_SEVERITY_MASK;
}

constexpr unsigned EXCEPTION_MAXIMUM_PARAMETERS = 15;

struct EXCEPTION_RECORD {
    DWORD ExceptionCode = 0;
    DWORD ExceptionFlags = 0;
    EXCEPTION_RECORD* ExceptionRecord = nullptr;
    ULONG_PTR ExceptionAddress = 0;
    DWORD NumberParameters = 0;
    ULONG_PTR ExceptionInformation[EXCEPTION_MAXIMUM_PARAMETERS] = {};
};

// Which parts of CONTEXT hold values. Debug registers and the data segment
// selectors never reach user space on x86-64 Linux, so no part exists for
// them.
constexpr DWORD CONTEXT_CONTROL = 0x1;         // RBP RIP CS RFLAGS RSP SS
constexpr DWORD CONTEXT_INTEGER = 0x2;         // RAX..R15 except RBP, RSP
constexpr DWORD CONTEXT_FLOATING_POINT = 0x8;  // x87/SSE state

// The x86-64 processor state at the exception.
struct CONTEXT {
    DWORD ContextFlags = 0;
    std::uint64_t Rax = 0, Rbx = 0, Rcx = 0, Rdx = 0, Rsi = 0, Rdi = 0;
    std::uint64_t R8 = 0, R9 = 0, R10 = 0, R11 = 0, R12 = 0, R13 = 0, R14 = 0, R15 = 0;
    std::uint64_t Rbp = 0, Rip = 0, Rsp = 0, EFlags = 0;
    WORD SegCs = 0, SegSs = 0;
    struct {
        WORD ControlWord = 0;
        WORD StatusWord = 0;
        WORD TagWord = 0;  // the abridged tag byte of the save area
        WORD ErrorOpcode = 0;
        std::uint64_t ErrorOffset = 0;  // instruction pointer of the last x87 instruction
        std::uint64_t DataOffset = 0;   // its operand address
        DWORD MxCsr = 0;
        BYTE St[8][10] = {};  // ST0..ST7, 80-bit extended each
    } FltSave;
};

struct EXCEPTION_POINTERS {
    EXCEPTION_RECORD* ExceptionRecord = nullptr;
    CONTEXT* ContextRecord = nullptr;
};
