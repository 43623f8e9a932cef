// The records of the monthly event (.kef) and archive (.kaf) files. Both
// files are flat arrays of these records without a header, little-endian.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/win_types.h"
#include "units/unit_common.h"

// One entry of a monthly event file (10 bytes).
struct EVENTREC {
    BYTE second = 0;  // 0..59
    BYTE minute = 0;  // 0..59
    BYTE hour = 0;    // 0..23
    BYTE day = 0;     // 1..31
    WORD source = 0;  // bus address of the unit concerned; 0 = the program itself
    WORD code = 0;    // EVENT_*
    WORD param = 0;
};

constexpr int ARCHIVE_VALUE_COUNT = 28;
// ARCHIVE_VALUE_END (0x8000) marks the end of the used values of a record,
// ARCHIVE_VALUE_INVALID (0x7FFF) a point without a valid value; both and the
// ARCHKIND_* kinds are shared with the unit models (units/unit_common.h).

// One entry of a monthly archive file (62 bytes).
struct ARCHIVEREC {
    BYTE minute = 0;  // 0..59
    BYTE hour = 0;    // 0..23
    BYTE day = 0;     // 1..31
    BYTE kind = 0;    // ARCHKIND_*
    WORD unit = 0;    // bus address of the unit
    SHORT values[ARCHIVE_VALUE_COUNT] = {};
};

constexpr std::size_t EVENTREC_SIZE = 10;
constexpr std::size_t ARCHIVEREC_SIZE = 62;

enum : WORD {
    EVENT_CONFIG_START = 0,
    EVENT_CONFIG_END = 1,
    EVENT_CONFIG_CHANGE = 2,
    EVENT_PROGRAM_CHANGE = 3,
    EVENT_ASSIGNMENT_CHANGE = 4,
    EVENT_OVERLAY_CHANGE = 5,
    EVENT_OVERLAY_ON = 6,
    EVENT_OVERLAY_OFF = 7,
    EVENT_EXCHANGE_ON = 8,
    EVENT_EXCHANGE_OFF = 9,
    EVENT_PHONE_ON = 10,
    EVENT_PHONE_OFF = 11,
    EVENT_EXCHANGE_CHANGE = 12,
    EVENT_PHONE_CHANGE = 13,
    EVENT_CONSUMPTION_RESET = 14,
    EVENT_CODE_COUNT = 15,
};

// String id of the text shown for an event code (formatted with the
// parameter); 0 for a code without a text of its own.
constexpr unsigned EventTextId(WORD code) {
    // Codes 4 and 5 are not in id order.
    constexpr unsigned kIds[EVENT_CODE_COUNT] = {58083, 58084, 58085, 58086, 58088, 58087, 58089, 58090,
                                                 58091, 58092, 58093, 58094, 58095, 58096, 58097};
    return code < EVENT_CODE_COUNT ? kIds[code] : 0;
}

// The sort key readers order a month's records by: the first four bytes read
// as a little-endian 32-bit number.
inline DWORD EventSortKey(const EVENTREC& r) {
    return (DWORD(r.day) << 24) | (DWORD(r.hour) << 16) | (DWORD(r.minute) << 8) | r.second;
}
inline DWORD ArchiveSortKey(const ARCHIVEREC& r) {
    return (DWORD(r.kind) << 24) | (DWORD(r.day) << 16) | (DWORD(r.hour) << 8) | r.minute;
}

// The stored bytes of a record, independent of the host's byte order.
void EncodeEventRec(const EVENTREC& r, BYTE out[EVENTREC_SIZE]);
void EncodeArchiveRec(const ARCHIVEREC& r, BYTE out[ARCHIVEREC_SIZE]);
EVENTREC DecodeEventRec(const BYTE in[EVENTREC_SIZE]);
ARCHIVEREC DecodeArchiveRec(const BYTE in[ARCHIVEREC_SIZE]);
