/*
 * Packs records into bytes and back, field by field, so that struct padding and host byte order
 * never reach the stored form. Each encoder and its decoder must agree on every offset, as the
 * bytes carry no layout mark.
 */
#include "archive/archive_records.h"

namespace {

// Low byte first: 0x1234 is stored as 34 12.
void PutWord(BYTE* p, WORD v) {
    p[0] = static_cast<BYTE>(v);
    p[1] = static_cast<BYTE>(v >> 8);
}

WORD GetWord(const BYTE* p) { return static_cast<WORD>(p[0] | (p[1] << 8)); }

}  // namespace

void EncodeEventRec(const EVENTREC& r, BYTE out[EVENTREC_SIZE]) {
    out[0] = r.second;
    out[1] = r.minute;
    out[2] = r.hour;
    out[3] = r.day;
    PutWord(out + 4, r.source);
    PutWord(out + 6, r.code);
    PutWord(out + 8, r.param);
}

void EncodeArchiveRec(const ARCHIVEREC& r, BYTE out[ARCHIVEREC_SIZE]) {
    out[0] = r.minute;
    out[1] = r.hour;
    out[2] = r.day;
    out[3] = r.kind;
    PutWord(out + 4, r.unit);
    // The 28 values fill bytes 6 to 61, the last one starting at 6 + 2 * 27 = 60.
    for (int i = 0; i < ARCHIVE_VALUE_COUNT; ++i) PutWord(out + 6 + 2 * i, static_cast<WORD>(r.values[i]));
}

EVENTREC DecodeEventRec(const BYTE in[EVENTREC_SIZE]) {
    EVENTREC r;
    r.second = in[0];
    r.minute = in[1];
    r.hour = in[2];
    r.day = in[3];
    r.source = GetWord(in + 4);
    r.code = GetWord(in + 6);
    r.param = GetWord(in + 8);
    return r;
}

ARCHIVEREC DecodeArchiveRec(const BYTE in[ARCHIVEREC_SIZE]) {
    ARCHIVEREC r;
    r.minute = in[0];
    r.hour = in[1];
    r.day = in[2];
    r.kind = in[3];
    r.unit = GetWord(in + 4);
    // The cast restores the sign: FF FF reads as -1.
    for (int i = 0; i < ARCHIVE_VALUE_COUNT; ++i) r.values[i] = static_cast<SHORT>(GetWord(in + 6 + 2 * i));
    return r;
}
