// Where a unit-set document sends its events and archive records. The
// program's sink hands them to the data archiver; tests install a recorder.
#pragma once

#include "platform/win_types.h"

// Event codes that the documents log themselves.
inline constexpr WORD kDocEventConfigStart = 0;
inline constexpr WORD kDocEventConfigEnd = 1;

class IArchiveSink {
public:
    virtual ~IArchiveSink() = default;
    virtual BOOL LogEvent(const char* configName, WORD source, WORD code, WORD param) = 0;
    // Stamped with the current local time.
    virtual BOOL AddArchiveRecord(const char* configName, WORD unit, BYTE kind, const WORD* values,
                                  UINT count) = 0;
    // when: month, day, hour, minute.
    virtual BOOL AddArchiveRecordAt(const char* configName, WORD unit, const BYTE when[4], BYTE kind,
                                    const WORD* values, UINT count) = 0;
};

// The sink in force: g_dataArchiver unless a test installed another.
IArchiveSink& CurrentArchiveSink();
// nullptr restores the archiver. Install before documents exist.
void SetArchiveSink(IArchiveSink* sink);
