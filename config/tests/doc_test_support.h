// Fakes around the unit-set documents: a host that records what the
// document shows and answers its questions, an archive sink that records
// events and records, and a fixture with a temporary program folder, the
// test clock and the fake unit host.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "config/archive_sink.h"
#include "config/doc_host.h"
#include "testsupport/fake_unit_host.h"
#include "testsupport/test_clock.h"

namespace doctest {

class FakeHost : public IDocHost {
public:
    struct Box {
        UINT text, caption, flags, timeout;
        std::string formatted;
    };
    int MessageBox(UINT textId, UINT captionId, UINT flags, UINT timeoutMs, const std::string& text) override;
    void UpdateAllViews(DWORD hint) override;
    void PostDocChanged(WORD unitIndex) override;
    void PostLinkDown(DWORD wParam, DWORD linkHandle) override;
    void PostToUserInterface(std::function<void()> task) override;
    // Runs what was posted, as the user-interface thread would.
    int RunPosted();

    std::vector<Box> Boxes();
    std::vector<UINT> BoxTexts();
    std::vector<DWORD> Hints();
    std::vector<std::pair<DWORD, DWORD>> LinkDowns();
    int DocChangedCount() const { return docChanged_.load(); }
    void QueueAnswer(int answer);
    // The administrator-password question answers in turn (Cancelled when
    // none is queued); the exit codes the document asked for.
    PasswordAnswer AskAdminPassword() override;
    void QueuePassword(PasswordAnswer answer);
    void RequestExit(int exitCode) override;
    std::vector<int> ExitCodes();

private:
    mutable std::mutex mutex_;
    std::vector<Box> boxes_;
    std::deque<int> answers_;
    std::deque<PasswordAnswer> passwords_;
    std::vector<int> exits_;
    std::vector<DWORD> hints_;
    std::vector<std::pair<DWORD, DWORD>> linkDowns_;
    std::deque<std::function<void()>> posted_;
    std::atomic<int> docChanged_{0};
};

class RecordingSink : public IArchiveSink {
public:
    struct Event {
        std::string name;
        WORD source, code, param;
    };
    struct Record {
        std::string name;
        WORD unit;
        BYTE kind;
        BYTE when[4];  // month, day, hour, minute
        std::vector<WORD> values;
    };
    BOOL LogEvent(const char* configName, WORD source, WORD code, WORD param) override;
    BOOL AddArchiveRecord(const char* configName, WORD unit, BYTE kind, const WORD* values, UINT count) override;
    BOOL AddArchiveRecordAt(const char* configName, WORD unit, const BYTE when[4], BYTE kind, const WORD* values,
                            UINT count) override;

    std::vector<Event> Events();
    // The code and parameter of every event, in order.
    std::vector<std::pair<WORD, WORD>> CodesAndParams();
    std::vector<Record> Records();
    std::vector<Record> RecordsOfKind(BYTE kind);
    void Clear();
    std::atomic<bool> refuse{false};

private:
    std::mutex mutex_;
    std::vector<Event> events_;
    std::vector<Record> records_;
};

using platform::MakeSystemTime;

bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(30));

std::vector<BYTE> ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const std::vector<BYTE>& bytes);

// Temporary program folder, test clock at 2026-03-10 10:15:00, recording
// sink and the fake unit host with two client slots installed for the test.
class DocTest : public ::testing::Test {
protected:
    DocTest();
    ~DocTest() override;
    std::string Path(const std::string& name) const { return folder_ + "/" + name; }

    testsupport::TestClock clock{MakeSystemTime(2026, 3, 10, 10, 15)};
    FakeHost host;
    RecordingSink sink;
    testsupport::FakeUnitHost unitHost;

private:
    std::string folder_;
};

}  // namespace doctest
