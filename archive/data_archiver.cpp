#include "archive/data_archiver.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "foundation/parsing.h"
#include "platform/clock.h"
#include "platform/cp1250.h"
#include "platform/event.h"
#include "platform/program_folder.h"
#include "platform/thread.h"

CDataArchiver g_dataArchiver;

namespace {

using Ms = std::chrono::milliseconds;

// One queue of entries with its own lock. Producers append under the lock;
// the writer takes a copy of the queued entries under the lock, writes them
// without holding it, and then puts back in front whatever it could not
// write. The places of the copied entries stay reserved while they are
// written, so the 255-entry limit holds for everything not yet on disk.
template <class Entry>
struct Queue {
    mutable std::timed_mutex mutex;  // guards entries, count and passes
    std::unique_ptr<Entry[]> entries;
    UINT count = 0;
    unsigned passes = 0;                  // finished writing passes
    bool lastPassWrote = false;           // the last pass wrote at least one entry
    std::condition_variable_any written;  // a pass finished
    std::timed_mutex passMutex;           // one writing pass at a time

    Queue() : entries(new (std::nothrow) Entry[CDataArchiver::kQueuePlaces]) {}
};

void CopyStoredName(const std::string& cp1250, char (&out)[12]) {
    const std::size_t n = std::min<std::size_t>(cp1250.size(), sizeof out - 1);
    std::memcpy(out, cp1250.data(), n);
    out[n] = '\0';
}

bool SameFile(WORD y1, BYTE m1, const char* n1, WORD y2, BYTE m2, const char* n2) {
    return y1 == y2 && m1 == m2 && std::strncmp(n1, n2, 12) == 0;
}

std::string MonthlyFilePath(const char* storedName, WORD year, BYTE month, const char* ext) {
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, ".%02d%02d.%s", year % 100, month % 100, ext);
    return platform::ProgramPath("Data/" + platform::Cp1250ToUtf8(storedName) + suffix);
}

// Writes all bytes. On failure the file is cut back to its size before the
// write, so a later record never lands at a shifted offset.
bool AppendAll(int fd, const BYTE* data, std::size_t size, off_t sizeBefore) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = write(fd, data + done, size - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        [[maybe_unused]] int r = ftruncate(fd, sizeBefore);
        return false;
    }
    return true;
}

// State of one writing pass: the DATA folder is created at most once.
struct PassContext {
    bool mayCreateFolder = true;
};

int OpenMonthlyFile(const std::string& path, PassContext& pass) {
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    if (fd < 0 && errno == ENOENT && pass.mayCreateFolder) {
        pass.mayCreateFolder = false;
        mkdir(platform::ProgramPath("Data").c_str(), 0777);
        fd = open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    }
    return fd;
}

// Appends the records of one file; false leaves the file as it was.
bool AppendRecords(const std::string& path, const std::vector<BYTE>& bytes, std::size_t recordSize,
                   PassContext& pass) {
    const int fd = OpenMonthlyFile(path, pass);
    if (fd < 0) return false;
    bool ok = false;
    struct stat st{};
    if (fstat(fd, &st) == 0) {
        off_t size = st.st_size;
        // A torn record at the end (a crash in the middle of a write) would
        // shift every later record: cut it off first.
        if (size % static_cast<off_t>(recordSize) != 0) {
            const off_t whole = size - size % static_cast<off_t>(recordSize);
            if (ftruncate(fd, whole) == 0) size = whole;
        }
        if (size % static_cast<off_t>(recordSize) == 0) ok = AppendAll(fd, bytes.data(), bytes.size(), size);
    }
    close(fd);
    return ok;
}

struct EventTraits {
    using Entry = QUEUEDEVENT;
    static constexpr std::size_t kSize = EVENTREC_SIZE;
    static constexpr const char* kExt = "kef";
    static void Encode(const Entry& e, BYTE* out) { EncodeEventRec(e.rec, out); }
};

struct ArchiveTraits {
    using Entry = QUEUEDARCHIVEREC;
    static constexpr std::size_t kSize = ARCHIVEREC_SIZE;
    static constexpr const char* kExt = "kaf";
    static void Encode(const Entry& e, BYTE* out) { EncodeArchiveRec(e.rec, out); }
};

// Writes a copy of queued entries, one open and one write per monthly file,
// each file's records in queue order. kept[i] is set for the entries whose
// file could not be written.
template <class Traits>
void WriteBatch(const std::vector<typename Traits::Entry>& batch, std::vector<char>& kept) {
    PassContext pass;
    std::vector<char> done(batch.size(), 0);
    std::vector<BYTE> bytes;
    std::vector<std::size_t> members;
    for (std::size_t i = 0; i < batch.size(); ++i) {
        if (done[i]) continue;
        const auto& head = batch[i];
        members.clear();
        bytes.clear();
        for (std::size_t j = i; j < batch.size(); ++j) {
            const auto& e = batch[j];
            if (done[j] || !SameFile(head.year, head.month, head.name, e.year, e.month, e.name)) continue;
            done[j] = 1;
            members.push_back(j);
            const std::size_t at = bytes.size();
            bytes.resize(at + Traits::kSize);
            Traits::Encode(e, bytes.data() + at);
        }
        const std::string path = MonthlyFilePath(head.name, head.year, head.month, Traits::kExt);
        if (!AppendRecords(path, bytes, Traits::kSize, pass))
            for (std::size_t j : members) kept[j] = 1;
    }
}

template <class Traits>
BOOL FlushQueue(Queue<typename Traits::Entry>& q) {
    using Entry = typename Traits::Entry;
    std::unique_lock pass(q.passMutex, std::defer_lock);
    if (!pass.try_lock_for(Ms(CDataArchiver::kWriterWaitMs))) return FALSE;

    std::vector<Entry> batch;
    {
        std::unique_lock lock(q.mutex, std::defer_lock);
        if (!lock.try_lock_for(Ms(CDataArchiver::kWriterWaitMs))) return FALSE;
        if (!q.entries || q.count == 0) return TRUE;
        batch.assign(q.entries.get(), q.entries.get() + q.count);
    }

    std::vector<char> kept(batch.size(), 0);
    WriteBatch<Traits>(batch, kept);

    BOOL empty;
    {
        // Producers hold the lock only for a copy, so this wait is short.
        std::lock_guard lock(q.mutex);
        // Entries that stay go first, in their order, ahead of those queued
        // while the pass was writing.
        UINT k = 0;
        for (std::size_t i = 0; i < batch.size(); ++i)
            if (kept[i]) q.entries[k++] = batch[i];
        const UINT keptCount = k;
        for (UINT i = static_cast<UINT>(batch.size()); i < q.count; ++i) q.entries[k++] = q.entries[i];
        q.count = k;
        ++q.passes;
        // Progress is what left the batch, whatever was queued meanwhile.
        q.lastPassWrote = keptCount < batch.size();
        empty = q.count == 0;
    }
    q.written.notify_all();
    return empty;
}

bool HasControlOrSeparator(const char* s) {
    const auto* p = reinterpret_cast<const unsigned char*>(s);
    for (; *p; ++p) {
        if (*p < 0x20 || *p == 0x7F || *p == '/' || *p == '\\') return true;
        // U+0080..U+009F, the C1 controls, in UTF-8.
        if (*p == 0xC2 && p[1] >= 0x80 && p[1] <= 0x9F) return true;
        if (*p == '.' && p[1] == '.') return true;
    }
    return false;
}

}  // namespace

struct CDataArchiver::State {
    Queue<QUEUEDEVENT> events;
    Queue<QUEUEDARCHIVEREC> records;

    platform::Event stop{platform::Event::ResetMode::Manual};
    platform::Event wake{platform::Event::ResetMode::Auto};
    // An entry went into an empty queue: the writer, asleep while both
    // queues are empty, starts counting towards its next pass.
    platform::Event queued{platform::Event::ResetMode::Auto};
    platform::Event done{platform::Event::ResetMode::Manual};
    std::atomic<bool> running{false};

    std::atomic<bool> clientMode{false};
    std::mutex forwarderMutex;
    EventForwarder forwarder;

    // Queues one entry. An event producer that finds the queue full has the
    // writer make room (or writes the queue itself while no thread runs), so a
    // burst of events is not dropped; archive record producers are refused at
    // once and ask their unit again later.
    template <class Traits>
    BOOL Enqueue(Queue<typename Traits::Entry>& q, const typename Traits::Entry& entry, bool waitForRoom);
};

template <class Traits>
BOOL CDataArchiver::State::Enqueue(Queue<typename Traits::Entry>& q, const typename Traits::Entry& entry,
                                   bool waitForRoom) {
    std::unique_lock lock(q.mutex, std::defer_lock);
    if (!lock.try_lock_for(Ms(kProducerWaitMs))) return FALSE;
    if (!q.entries) return FALSE;
    if (waitForRoom) {
        // Wait, bounded, while the writer makes progress; other producers may
        // take the room a pass made, so try again until the time is up. A pass
        // that wrote nothing (an unwritable file) ends the wait at once.
        const auto deadline = std::chrono::steady_clock::now() + Ms(kFullQueueWaitMs);
        while (q.count >= kQueueLimit) {
            const unsigned seen = q.passes;
            if (running.load()) {
                wake.Set();
                if (!q.written.wait_until(lock, deadline, [&] { return q.passes != seen; })) break;
            } else {
                lock.unlock();
                FlushQueue<Traits>(q);
                if (!lock.try_lock_until(deadline)) return FALSE;
            }
            if (q.passes == seen || !q.lastPassWrote || std::chrono::steady_clock::now() >= deadline) break;
        }
    }
    if (q.count >= kQueueLimit) return FALSE;
    q.entries[q.count++] = entry;
    if (q.count == 1) queued.Set();
    return TRUE;
}

CDataArchiver::CDataArchiver() : m_state(std::make_shared<State>()) {}

CDataArchiver::~CDataArchiver() {
    Stop();
    if (!m_bAbandoned) {
        FlushEvents();
        FlushArchive();
    }
}

bool CDataArchiver::IsValidConfigName(const char* configName) {
    return configName && *configName && !HasControlOrSeparator(configName);
}

std::string CDataArchiver::EventFilePath(const char* storedName, WORD year, BYTE month) {
    return MonthlyFilePath(storedName, year, month, EventTraits::kExt);
}

std::string CDataArchiver::ArchiveFilePath(const char* storedName, WORD year, BYTE month) {
    return MonthlyFilePath(storedName, year, month, ArchiveTraits::kExt);
}

BOOL CDataArchiver::LogEvent(const char* configName, WORD source, WORD code, WORD param) {
    State& s = *m_state;
    if (s.clientMode.load()) {
        if (source == 0) return FALSE;
        EventForwarder forward;
        {
            std::lock_guard lock(s.forwarderMutex);
            forward = s.forwarder;
        }
        return forward ? forward(configName ? configName : "", source, code, param) : FALSE;
    }
    if (!IsValidConfigName(configName)) return FALSE;

    const SYSTEMTIME now = platform::GetLocalTime();
    QUEUEDEVENT e;
    e.year = now.wYear;
    e.month = static_cast<BYTE>(now.wMonth);
    CopyStoredName(platform::Utf8ToCp1250(configName), e.name);
    e.rec.second = static_cast<BYTE>(now.wSecond);
    e.rec.minute = static_cast<BYTE>(now.wMinute);
    e.rec.hour = static_cast<BYTE>(now.wHour);
    e.rec.day = static_cast<BYTE>(now.wDay);
    e.rec.source = source;
    e.rec.code = code;
    e.rec.param = param;
    return s.Enqueue<EventTraits>(s.events, e, true);
}

namespace {

BOOL QueueRecord(CDataArchiver::State& s, const char* configName, WORD unit, WORD year, BYTE month,
                 BYTE day, BYTE hour, BYTE minute, BYTE kind, const WORD* values, UINT count);

}  // namespace

BOOL CDataArchiver::AddArchiveRecord(const char* configName, WORD unit, BYTE kind, const WORD* values,
                                     UINT count) {
    const SYSTEMTIME now = platform::GetLocalTime();
    return QueueRecord(*m_state, configName, unit, now.wYear, static_cast<BYTE>(now.wMonth),
                       static_cast<BYTE>(now.wDay), static_cast<BYTE>(now.wHour),
                       static_cast<BYTE>(now.wMinute), kind, values, count);
}

BOOL CDataArchiver::AddArchiveRecordAt(const char* configName, WORD unit, const BYTE when[4], BYTE kind,
                                       const WORD* values, UINT count) {
    if (!when) return FALSE;
    const SYSTEMTIME now = platform::GetLocalTime();
    WORD year = now.wYear;
    if (when[0] == 12 && now.wMonth == 1) --year;
    // A unit's clock can report any bytes; a time outside the calendar would
    // name a monthly file that no reader looks for.
    if (when[0] < 1 || when[0] > 12 || when[1] < 1 || when[1] > DaysInMonth(when[0], year) || when[2] > 23 ||
        when[3] > 59)
        return FALSE;
    return QueueRecord(*m_state, configName, unit, year, when[0], when[1], when[2], when[3], kind, values,
                       count);
}

namespace {

BOOL QueueRecord(CDataArchiver::State& s, const char* configName, WORD unit, WORD year, BYTE month,
                 BYTE day, BYTE hour, BYTE minute, BYTE kind, const WORD* values, UINT count) {
    if (s.clientMode.load() || !CDataArchiver::IsValidConfigName(configName)) return FALSE;
    QUEUEDARCHIVEREC e;
    e.year = year;
    e.month = month;
    CopyStoredName(platform::Utf8ToCp1250(configName), e.name);
    e.rec.minute = minute;
    e.rec.hour = hour;
    e.rec.day = day;
    e.rec.kind = kind;
    e.rec.unit = unit;
    const UINT n = values ? std::min<UINT>(count, ARCHIVE_VALUE_COUNT) : 0;
    for (UINT i = 0; i < ARCHIVE_VALUE_COUNT; ++i)
        e.rec.values[i] = static_cast<SHORT>(i < n ? values[i] : ARCHIVE_VALUE_END);
    return s.Enqueue<ArchiveTraits>(s.records, e, false);
}

}  // namespace

BOOL CDataArchiver::FlushEvents() { return FlushQueue<EventTraits>(m_state->events); }

BOOL CDataArchiver::FlushArchive() { return FlushQueue<ArchiveTraits>(m_state->records); }

void CDataArchiver::SetClientMode(bool client) { m_state->clientMode.store(client); }

bool CDataArchiver::IsClientMode() const { return m_state->clientMode.load(); }

void CDataArchiver::SetEventForwarder(EventForwarder forwarder) {
    std::lock_guard lock(m_state->forwarderMutex);
    m_state->forwarder = std::move(forwarder);
}

UINT CDataArchiver::QueuedEvents() const {
    std::lock_guard lock(m_state->events.mutex);
    return m_state->events.count;
}

UINT CDataArchiver::QueuedRecords() const {
    std::lock_guard lock(m_state->records.mutex);
    return m_state->records.count;
}

bool CDataArchiver::IsRunning() const { return m_state->running.load(); }

BOOL CDataArchiver::Start() {
    std::lock_guard lock(m_controlMutex);
    if (m_state->clientMode.load() || m_bAbandoned) return FALSE;
    if (m_pThread.joinable()) return TRUE;
    State* state = m_state.get();
    state->stop.Reset();
    state->done.Reset();
    state->running.store(true);
    try {
        m_pThread = platform::StartThread(IDS_THREAD_ARCHIVER, "archiver",
                                          [keep = m_state] { ThreadProc(keep.get()); });
    } catch (const std::system_error&) {
        state->running.store(false);
        return FALSE;
    }
    return TRUE;
}

void CDataArchiver::Stop() {
    std::lock_guard lock(m_controlMutex);
    if (!m_pThread.joinable()) return;
    m_state->stop.Set();
    if (m_state->done.Wait(kStopWaitMs)) {
        m_pThread.join();
    } else {
        // Threads are never killed. One stuck in a write keeps its own
        // reference to the queues and ends when the write returns.
        m_pThread.detach();
        m_bAbandoned = true;
    }
    m_state->running.store(false);
}

void CDataArchiver::ThreadProc(State* state) {
    if (!state) return;
    struct Done {
        State* s;
        ~Done() {
            s->running.store(false);
            s->done.Set();
        }
    } done{state};
    platform::SetCurrentThreadPriority(platform::ThreadPriority::AboveNormal);
    // A pass a second while anything is queued; with both queues empty the
    // thread sleeps until an entry comes, which is then written at the pass
    // a second later.
    constexpr int kUntilQueued = -1;
    int wait = kPassPeriodMs;
    for (;;) {
        const int woken = platform::WaitAny({&state->stop, &state->wake, &state->queued}, wait);
        if (woken == 0) break;
        if (woken == 2) {
            if (wait == kUntilQueued) wait = kPassPeriodMs;
            continue;
        }
        const DWORD start = platform::GetTickCount();
        const bool recordsEmpty = FlushQueue<ArchiveTraits>(state->records);
        const bool eventsEmpty = FlushQueue<EventTraits>(state->events);
        const DWORD took = platform::GetTickCount() - start;
        if (recordsEmpty && eventsEmpty)
            wait = kUntilQueued;
        else
            wait = took >= static_cast<DWORD>(kPassPeriodMs) ? 0 : kPassPeriodMs - static_cast<int>(took);
    }
    // Write out what is still queued before the thread ends.
    FlushQueue<ArchiveTraits>(state->records);
    FlushQueue<EventTraits>(state->events);
}
