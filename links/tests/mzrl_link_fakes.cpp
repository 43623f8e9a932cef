/*
 * In-memory fakes of the unit, the owner and the port, with which tests drive a link and then look
 * at what it did. A test queues read and write blocks in FakeUnit; the link asks for the next one,
 * and a block remains on offer until its data is stored or its write request is cleared. One
 * recursive mutex guards the unit's queues and records, so a test can inspect them while a link is
 * running. FakePort keeps no data, only a timed log of the calls made on it.
 */
#include "mzrl_link_fakes.h"

#include <thread>

BOOL GiveUnitList(CMzrlLink& link, std::initializer_list<WORD> addresses) {
    const std::vector<WORD> table(addresses);
    // The list points into the local table, so its pointer is good only until this function
    // returns.
    const MZRLUNITLIST list{static_cast<WORD>(table.size()), table.data()};
    return link.SetUnitList(&list);
}

void FakeUnit::AddWrite(WORD address, BYTE kind, std::vector<BYTE> data) {
    std::lock_guard<std::recursive_mutex> l(mutex_);
    writes_.push_back({address, kind, std::move(data)});
}

void FakeUnit::AddRead(WORD address, WORD count) {
    std::lock_guard<std::recursive_mutex> l(mutex_);
    reads_.push_back({address, count});
}

BOOL FakeUnit::GetNextReadRequest(WORD* pAddr, WORD* pLen) {
    std::lock_guard<std::recursive_mutex> l(mutex_);
    // The length is used both ways: the caller passes the most it accepts, and gets 0 back when
    // there is nothing to read.
    const WORD max = *pLen;
    *pLen = 0;
    // The special read goes ahead of the queued blocks and is not cut to the caller's maximum. A
    // zero address or count means none is set.
    if (specialAddr_ && specialCount_) {
        *pAddr = specialAddr_;
        *pLen = specialCount_;
        return TRUE;
    }
    // Queue order decides, and asking does not mark a block as done. In endless mode the first
    // block is therefore returned on every call, even after its data was stored.
    for (const ReadBlock& r : reads_)
        if (r.pending || endlessReads_) {
            *pAddr = r.address;
            *pLen = std::min(r.count, max);
            return TRUE;
        }
    return FALSE;
}

BOOL FakeUnit::GetNextWriteBlock(WORD* pAddr, BYTE* pKind, void** ppData, WORD* pLen) {
    std::lock_guard<std::recursive_mutex> l(mutex_);
    // The block stays pending after it is handed out, so a repeated call offers the same one until
    // ClearWriteRequest names its address.
    for (WriteBlock& w : writes_)
        if (w.pending) {
            *pAddr = w.address;
            *pKind = w.kind;
            *ppData = w.data.data();
            *pLen = static_cast<WORD>(w.data.size());
            return TRUE;
        }
    return FALSE;
}

void FakeUnit::ClearWriteRequest(WORD address) {
    std::lock_guard<std::recursive_mutex> l(mutex_);
    // Goes by address alone, so blocks of different kinds at one address are cleared together.
    for (WriteBlock& w : writes_)
        if (w.address == address) w.pending = false;
}

BOOL FakeUnit::HasPendingWrite() {
    std::lock_guard<std::recursive_mutex> l(mutex_);
    for (const WriteBlock& w : writes_)
        if (w.pending) return TRUE;
    return FALSE;
}

BOOL FakeUnit::HasPendingRead() {
    std::lock_guard<std::recursive_mutex> l(mutex_);
    if (endlessReads_ && !reads_.empty()) return TRUE;
    for (const ReadBlock& r : reads_)
        if (r.pending) return TRUE;
    return FALSE;
}

void FakeUnit::SetReadRequest(WORD address, WORD count) {
    std::lock_guard<std::recursive_mutex> l(mutex_);
    // There is a single slot, so a new request replaces the one before; specialSet_ keeps the
    // whole history for the tests.
    specialAddr_ = address;
    specialCount_ = count;
    specialSet_.emplace_back(address, count);
}

void FakeUnit::GetReadRequest(WORD* pAddr, WORD* pCount) {
    std::lock_guard<std::recursive_mutex> l(mutex_);
    *pAddr = specialAddr_;
    *pCount = specialCount_;
}

BOOL FakeUnit::StoreReceivedData(WORD address, BYTE, const BYTE* data, WORD length) {
    std::lock_guard<std::recursive_mutex> l(mutex_);
    // A short answer leaves the special read set: if 20 were requested and 10 arrive, it is
    // offered again. This must come before the next request is chosen, or the finished read would
    // keep blocking the queue.
    if (address == specialAddr_ && length >= specialCount_) specialAddr_ = specialCount_ = 0;
    stored_.push_back({address, std::vector<BYTE>(data, data + length)});
    // Any length completes a queued block, as only the address is compared.
    for (ReadBlock& r : reads_)
        if (r.address == address) r.pending = false;
    return TRUE;
}

BOOL FakeUnit::SetNotAnswering(BOOL notAnswering) {
    std::lock_guard<std::recursive_mutex> l(mutex_);
    // Counted before the simulated lock failure, so refused attempts show in the count while the
    // flag keeps its old value.
    ++notAnsweringCalls_;
    if (lockFails_) return FALSE;
    notAnswering_ = notAnswering != 0;
    return TRUE;
}

BOOL FakeUnit::ClassifyLogAddress(WORD address, BYTE* pKind) {
    // Both ends of the range belong to the log, so 2882 and 3542 give kind 0, while 2881 and 3543
    // give 255 and FALSE.
    if (address >= 2882 && address <= 3542) {
        *pKind = 0;
        return TRUE;
    }
    *pKind = 255;
    return FALSE;
}

std::vector<FakeUnit::WriteBlock> FakeUnit::Writes() {
    std::lock_guard<std::recursive_mutex> l(mutex_);
    // The copy is made under the lock, so the caller can walk through it while the link goes on
    // changing the original.
    return writes_;
}
std::vector<FakeUnit::Stored> FakeUnit::StoredData() {
    std::lock_guard<std::recursive_mutex> l(mutex_);
    return stored_;
}
bool FakeUnit::NotAnswering() {
    std::lock_guard<std::recursive_mutex> l(mutex_);
    return notAnswering_;
}
int FakeUnit::NotAnsweringCalls() {
    std::lock_guard<std::recursive_mutex> l(mutex_);
    return notAnsweringCalls_;
}
std::vector<std::pair<WORD, WORD>> FakeUnit::SpecialReadsSet() {
    std::lock_guard<std::recursive_mutex> l(mutex_);
    return specialSet_;
}

LinkUnit<IMzrlUnit> FakeOwner::GetUnitByAddress(WORD address) {
    // This lookup does not take mutex_, so the map must not change while a link is using it. An
    // unknown address lends a null unit.
    auto it = units_.find(address);
    return LendLinkUnit<IMzrlUnit>(it == units_.end() ? nullptr : it->second);
}

void FakeOwner::ArchiveReceivedRecord(IMzrlUnit*, WORD address, BYTE kind, const BYTE*, WORD count) {
    std::lock_guard<std::mutex> l(mutex_);
    archived_.push_back({address, kind, count});
}

void FakePort::Add(Call::Kind kind, bool on) {
    std::lock_guard<std::mutex> l(log_->mutex);
    // The time is taken with the lock held, so the order of the entries agrees with their times.
    log_->calls.push_back({kind, on, std::chrono::steady_clock::now()});
}
bool FakePort::Write(const BYTE*, std::size_t, int) {
    Add(Call::Write, true);
    return true;
}
void FakePort::SetDtr(bool on) { Add(Call::Dtr, on); }
void FakePort::SetRts(bool on) { Add(Call::Rts, on); }
bool FakePort::Cts() {
    // CTS and DSR queries share one counter, and neither enters the call log.
    ++log_->lineQueries;
    return log_->cts.load();
}
bool FakePort::Dsr() {
    ++log_->lineQueries;
    return log_->dsr.load();
}
