/*
 * Stands in for what surrounds a document under test: the user interface, the archive and the
 * program folder. The host and the sink note each report under a mutex, so the document may call
 * them from several threads, and tests get copies rather than references. Answers are queued
 * before the call that needs them and used up in order. The fixture creates the folder and
 * installs the sink before the test body runs, and undoes both afterwards.
 */
#include "doc_test_support.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "platform/program_folder.h"

namespace doctest {

int FakeHost::MessageBox(UINT textId, UINT captionId, UINT flags, UINT timeoutMs, const std::string& text) {
    std::lock_guard lock(mutex_);
    boxes_.push_back({textId, captionId, flags, timeoutMs, text});
    // The box is recorded even without a queued answer; it then looks as if it had timed out, so a
    // forgotten answer does not block the test.
    if (answers_.empty()) return IDTIMEOUT;
    const int answer = answers_.front();
    answers_.pop_front();
    return answer;
}
IDocHost::PasswordAnswer FakeHost::AskAdminPassword() {
    std::lock_guard lock(mutex_);
    if (passwords_.empty()) return PasswordAnswer::Cancelled;
    const PasswordAnswer answer = passwords_.front();
    passwords_.pop_front();
    return answer;
}
void FakeHost::QueuePassword(PasswordAnswer answer) {
    std::lock_guard lock(mutex_);
    passwords_.push_back(answer);
}
void FakeHost::RequestExit(int exitCode) {
    std::lock_guard lock(mutex_);
    exits_.push_back(exitCode);
}
std::vector<int> FakeHost::ExitCodes() {
    std::lock_guard lock(mutex_);
    return exits_;
}
void FakeHost::UpdateAllViews(DWORD hint) {
    std::lock_guard lock(mutex_);
    hints_.push_back(hint);
}
// A plain count in an atomic, so no lock is needed; the unit index is not kept.
void FakeHost::PostDocChanged(WORD) { ++docChanged_; }
void FakeHost::PostLinkDown(DWORD wParam, DWORD linkHandle) {
    std::lock_guard lock(mutex_);
    linkDowns_.emplace_back(wParam, linkHandle);
}
void FakeHost::PostToUserInterface(std::function<void()> task) {
    std::lock_guard lock(mutex_);
    posted_.push_back(std::move(task));
}
int FakeHost::RunPosted() {
    int n = 0;
    for (;;) {
        // The task is moved out under the lock but run after its release. A task may call the host
        // again, and std::mutex must not be locked twice by one thread. Tasks posted meanwhile run
        // in the same call and are counted too.
        std::function<void()> task;
        {
            std::lock_guard lock(mutex_);
            if (posted_.empty()) return n;
            task = std::move(posted_.front());
            posted_.pop_front();
        }
        task();
        ++n;
    }
}
std::vector<FakeHost::Box> FakeHost::Boxes() {
    std::lock_guard lock(mutex_);
    return boxes_;
}
std::vector<UINT> FakeHost::BoxTexts() {
    std::vector<UINT> ids;
    // Boxes() does the locking, so this method must not hold the mutex itself.
    for (const Box& b : Boxes()) ids.push_back(b.text);
    return ids;
}
std::vector<DWORD> FakeHost::Hints() {
    std::lock_guard lock(mutex_);
    return hints_;
}
std::vector<std::pair<DWORD, DWORD>> FakeHost::LinkDowns() {
    std::lock_guard lock(mutex_);
    return linkDowns_;
}
void FakeHost::QueueAnswer(int answer) {
    std::lock_guard lock(mutex_);
    answers_.push_back(answer);
}

BOOL RecordingSink::LogEvent(const char* configName, WORD source, WORD code, WORD param) {
    // Refusing returns FALSE and records nothing, which lets a test play an archive that fails.
    if (refuse) return FALSE;
    std::lock_guard lock(mutex_);
    events_.push_back({configName, source, code, param});
    return TRUE;
}
BOOL RecordingSink::AddArchiveRecord(const char* configName, WORD unit, BYTE kind, const WORD* values, UINT count) {
    // The year and the seconds are dropped: 10 March, 10:15 becomes 3, 10, 10, 15.
    const SYSTEMTIME now = platform::GetLocalTime();
    const BYTE when[4] = {static_cast<BYTE>(now.wMonth), static_cast<BYTE>(now.wDay), static_cast<BYTE>(now.wHour),
                          static_cast<BYTE>(now.wMinute)};
    return AddArchiveRecordAt(configName, unit, when, kind, values, count);
}
BOOL RecordingSink::AddArchiveRecordAt(const char* configName, WORD unit, const BYTE when[4], BYTE kind,
                                       const WORD* values, UINT count) {
    if (refuse) return FALSE;
    std::lock_guard lock(mutex_);
    // The values are copied, since the caller's array may be gone by the time a test looks.
    Record r{configName, unit, kind, {when[0], when[1], when[2], when[3]}, std::vector<WORD>(values, values + count)};
    records_.push_back(std::move(r));
    return TRUE;
}
std::vector<RecordingSink::Event> RecordingSink::Events() {
    std::lock_guard lock(mutex_);
    return events_;
}
std::vector<std::pair<WORD, WORD>> RecordingSink::CodesAndParams() {
    std::lock_guard lock(mutex_);
    std::vector<std::pair<WORD, WORD>> out;
    for (const Event& e : events_) out.emplace_back(e.code, e.param);
    return out;
}
std::vector<RecordingSink::Record> RecordingSink::Records() {
    std::lock_guard lock(mutex_);
    return records_;
}
std::vector<RecordingSink::Record> RecordingSink::RecordsOfKind(BYTE kind) {
    std::vector<Record> out;
    for (const Record& r : Records())
        if (r.kind == kind) out.push_back(r);
    return out;
}
void RecordingSink::Clear() {
    std::lock_guard lock(mutex_);
    events_.clear();
    records_.clear();
}

bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    // The steady clock measures real time, whatever the test clock shows.
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // One last check lets a condition met during the final sleep count, and makes a limit of zero
    // test once.
    return done();
}

std::vector<BYTE> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened gives an empty vector, just like an empty file.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
void WriteBytes(const std::string& path, const std::vector<BYTE>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

DocTest::DocTest() {
    // mkdtemp writes the final name over the X characters, so this has to be a writable array and
    // not a pointer to a literal.
    char pattern[] = "/tmp/zolvanta-config-XXXXXX";
    folder_ = mkdtemp(pattern);
    platform::SetProgramFolder(folder_);
    unitHost.clients = 2;
    SetArchiveSink(&sink);
}

DocTest::~DocTest() {
    // The sink is a member of the fixture and dies with it, so it is uninstalled first.
    SetArchiveSink(nullptr);
    // With an error code, a failed removal does not throw out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
}

}  // namespace doctest
