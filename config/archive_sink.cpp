/*
 * Picks the sink for the documents' events and records: the one held in the atomic pointer or,
 * while that is null, an adapter that passes the calls on to the global data archiver.
 */
#include "config/archive_sink.h"

#include <atomic>

#include "archive/data_archiver.h"

// Stops the build if the two sets of codes drift apart.
static_assert(kDocEventConfigStart == EVENT_CONFIG_START && kDocEventConfigEnd == EVENT_CONFIG_END);

namespace {

class CArchiverSink final : public IArchiveSink {
public:
    BOOL LogEvent(const char* configName, WORD source, WORD code, WORD param) override {
        return g_dataArchiver.LogEvent(configName, source, code, param);
    }
    BOOL AddArchiveRecord(const char* configName, WORD unit, BYTE kind, const WORD* values, UINT count) override {
        return g_dataArchiver.AddArchiveRecord(configName, unit, kind, values, count);
    }
    BOOL AddArchiveRecordAt(const char* configName, WORD unit, const BYTE when[4], BYTE kind, const WORD* values,
                            UINT count) override {
        return g_dataArchiver.AddArchiveRecordAt(configName, unit, when, kind, values, count);
    }
};

CArchiverSink g_archiverSink;
std::atomic<IArchiveSink*> g_pSink{nullptr};

}  // namespace

IArchiveSink& CurrentArchiveSink() {
    IArchiveSink* sink = g_pSink.load();
    return sink ? *sink : g_archiverSink;
}

// Just the pointer is stored, so the caller keeps ownership and must keep the sink alive while it
// is installed.
void SetArchiveSink(IArchiveSink* sink) { g_pSink.store(sink); }
