// The data archiver: the one place where the monthly event and archive files
// are written. Producers on any thread hand it events and archive records; it
// stamps and queues them and returns at once. The data archiving thread
// appends the queued entries once a second to
//   <program folder>/Data/<name>.YYMM.kef   (events)
//   <program folder>/Data/<name>.YYMM.kaf   (archive records)
// where <name> is the configuration name cut to 11 characters.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "archive/archive_records.h"
#include "platform/win_types.h"

// A queued event: the year and month choose the monthly file.
struct QUEUEDEVENT {
    WORD year = 0;      // four digits
    BYTE month = 0;     // 1..12
    char name[12] = {};  // configuration name in Windows-1250, at most 11 bytes, NUL-terminated
    EVENTREC rec;
};

struct QUEUEDARCHIVEREC {
    WORD year = 0;
    BYTE month = 0;
    char name[12] = {};
    ARCHIVEREC rec;
};

// Thread name of the data archiving thread (string id).
constexpr unsigned IDS_THREAD_ARCHIVER = 12130;

class CDataArchiver {
public:
    // Each queue has 256 places, of which at most 255 are ever used.
    static constexpr UINT kQueuePlaces = 256;
    static constexpr UINT kQueueLimit = 255;
    static constexpr int kProducerWaitMs = 1000;
    static constexpr int kWriterWaitMs = 100;
    static constexpr int kPassPeriodMs = 1000;
    static constexpr int kStopWaitMs = 5000;
    // How long an event producer that found the queue full waits for the
    // writer to make room.
    static constexpr int kFullQueueWaitMs = 2000;

    // Sends an event of a client to the server (network message 7); TRUE
    // when it was sent.
    using EventForwarder =
        std::function<BOOL(const std::string& configName, WORD source, WORD code, WORD param)>;

    CDataArchiver();
    // Stops the thread and writes out whatever is still queued.
    ~CDataArchiver();
    CDataArchiver(const CDataArchiver&) = delete;
    CDataArchiver& operator=(const CDataArchiver&) = delete;

    // Queues an event stamped with the current local time. In network-client
    // mode an event with a source unit is forwarded instead (TRUE when sent),
    // one without is dropped (FALSE).
    BOOL LogEvent(const char* configName, WORD source, WORD code, WORD param);
    // Queues an archive record stamped with the current local time; the first
    // min(count, 28) values are taken, the rest are ARCHIVE_VALUE_END.
    BOOL AddArchiveRecord(const char* configName, WORD unit, BYTE kind, const WORD* values, UINT count);
    // As AddArchiveRecord with the time a unit reported: month, day, hour,
    // minute. The year is the current one, less one for a December record
    // arriving in January. A time that names no minute of the calendar is
    // refused.
    BOOL AddArchiveRecordAt(const char* configName, WORD unit, const BYTE when[4], BYTE kind,
                            const WORD* values, UINT count);

    // Starts the data archiving thread (not in network-client mode).
    BOOL Start();
    // Ends the thread: it finishes its pass, writes out the queues and is
    // joined (bounded).
    void Stop();
    bool IsRunning() const;

    // One writing pass over a queue; TRUE when the queue is empty afterwards.
    BOOL FlushEvents();
    BOOL FlushArchive();

    // The role of this run; fixed at start-up before anything is queued.
    void SetClientMode(bool client);
    bool IsClientMode() const;
    // Set by the network once it exists; an empty function forwards nothing.
    void SetEventForwarder(EventForwarder forwarder);

    UINT QueuedEvents() const;
    UINT QueuedRecords() const;

    // The monthly file of a stored (already cut, Windows-1250) name.
    static std::string EventFilePath(const char* storedName, WORD year, BYTE month);
    static std::string ArchiveFilePath(const char* storedName, WORD year, BYTE month);
    // A configuration name that may become part of a file name: not empty,
    // no path separator, no "..", no control character.
    static bool IsValidConfigName(const char* configName);

    struct State;

private:
    static void ThreadProc(State* state);

    // Shared with the thread, so that a thread that does not end in time
    // never outlives what it works on.
    std::shared_ptr<State> m_state;
    std::mutex m_controlMutex;  // Start and Stop
    std::thread m_pThread;
    bool m_bAbandoned = false;
};

// The archiver of the program.
extern CDataArchiver g_dataArchiver;
