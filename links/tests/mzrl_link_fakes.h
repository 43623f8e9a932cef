// Fake document and unit objects for the link tests.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <initializer_list>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "link_owner_recorder.h"
#include "links/mzrl_link.h"
#include "platform/event.h"

// Gives the link a unit table of these bus addresses.
BOOL GiveUnitList(CMzrlLink& link, std::initializer_list<WORD> addresses);

// A unit object with a few blocks to write and to read.
class FakeUnit : public IMzrlUnit {
public:
    struct WriteBlock {
        WORD address;
        BYTE kind;
        std::vector<BYTE> data;
        bool pending = true;
    };
    struct ReadBlock {
        WORD address;
        WORD count;
        bool pending = true;
    };
    struct Stored {
        WORD address;
        std::vector<BYTE> data;
    };

    void AddWrite(WORD address, BYTE kind, std::vector<BYTE> data);
    void AddRead(WORD address, WORD count);
    // Every read request is answered again and again.
    void SetEndlessReads(bool on) { endlessReads_ = on; }
    void SetLockFails(bool fails) { lockFails_ = fails; }

    BOOL GetNextReadRequest(WORD* pAddr, WORD* pLen) override;
    BOOL GetNextWriteBlock(WORD* pAddr, BYTE* pKind, void** ppData, WORD* pLen) override;
    void ClearWriteRequest(WORD address) override;
    BOOL HasPendingWrite() override;
    BOOL HasPendingRead() override;
    void SetReadRequest(WORD address, WORD count) override;
    void GetReadRequest(WORD* pAddr, WORD* pCount) override;
    BOOL StoreReceivedData(WORD address, BYTE tag, const BYTE* data, WORD length) override;
    BOOL SetNotAnswering(BOOL notAnswering) override;
    BOOL ClassifyLogAddress(WORD address, BYTE* pKind) override;

    std::vector<WriteBlock> Writes();
    std::vector<Stored> StoredData();
    bool NotAnswering();
    int NotAnsweringCalls();
    std::vector<std::pair<WORD, WORD>> SpecialReadsSet();

private:
    std::recursive_mutex mutex_;
    std::vector<WriteBlock> writes_;
    std::vector<ReadBlock> reads_;
    std::vector<Stored> stored_;
    std::vector<std::pair<WORD, WORD>> specialSet_;
    WORD specialAddr_ = 0, specialCount_ = 0;
    bool endlessReads_ = false;
    bool lockFails_ = false;
    bool notAnswering_ = false;
    int notAnsweringCalls_ = 0;
};

class FakeOwner : public RecordingLinkOwner<IMzrlLinkOwner> {
public:
    struct Archived {
        WORD address;
        BYTE kind;
        WORD count;
    };

    void AddUnit(WORD address, FakeUnit* unit) { units_[address] = unit; }

    LinkUnit<IMzrlUnit> GetUnitByAddress(WORD address) override;
    void ArchiveReceivedRecord(IMzrlUnit* unit, WORD address, BYTE kind, const BYTE* data, WORD count) override;

    std::vector<Archived> ArchivedRecords() { return Copy(archived_); }

private:
    std::map<WORD, FakeUnit*> units_;
    std::vector<Archived> archived_;
};

// A port without a line behind it: records what the link does with the
// modem lines and the writes, with the time of each call.
class FakePort : public platform::ISerialPort {
public:
    struct Call {
        enum Kind { Dtr, Rts, Write } kind;
        bool on;
        std::chrono::steady_clock::time_point at;
    };

    int ReadFd() const override { return never_.fd(); }
    int Read(BYTE*, std::size_t) override { return 0; }
    bool Write(const BYTE*, std::size_t, int) override;
    bool Drain(int) override { return true; }
    int InputQueue() override { return 0; }
    void Purge(bool, bool) override {}
    bool TakeLineError() override { return false; }
    void SetDtr(bool on) override;
    void SetRts(bool on) override;
    bool Cts() override;
    bool Dsr() override;

    // The record outlives the port, which the link destroys on Close.
    struct Log {
        std::mutex mutex;
        std::vector<Call> calls;
        std::atomic<bool> cts{true};
        std::atomic<bool> dsr{true};
        // How often the link looked at CTS or DSR.
        std::atomic<int> lineQueries{0};
    };
    explicit FakePort(std::shared_ptr<Log> log) : log_(std::move(log)) {}

private:
    void Add(Call::Kind kind, bool on);
    platform::Event never_;
    std::shared_ptr<Log> log_;
};
