/*
 * Plays the units on an MZRL bus. The bus thread in Run collects bytes until the parser has a
 * frame, HandleFrame turns it into a SimRequest, logs it and picks the unit by address, and that
 * unit's Answer builds the reply the bus writes back. Each unit guards its image, settings and log
 * with its own mutex, and the bus guards its log with another. Units have to be added before
 * Start, because the thread walks the list without a lock.
 */
#include "testsupport/sim_mzrl_unit.h"

#include <algorithm>
#include <poll.h>

#include "links/mzrl_frame.h"

namespace testsupport {

// Length and CRC go low byte first. The CRC leaves out the start byte, so with a payload of 2 it
// covers 5 + 2 = 7 bytes. extraLengthBits alters the length field but not the payload, and the CRC
// still matches the altered field.
Bytes MzrlUnitFrame(BYTE src, BYTE code, const Bytes& payload, WORD extraLengthBits, bool breakCrc) {
    Bytes f{MZRL_FRAME_START, MZRL_PC_ADDRESS, src, code};
    const WORD len = static_cast<WORD>(payload.size() | extraLengthBits);
    f.push_back(static_cast<BYTE>(len));
    f.push_back(static_cast<BYTE>(len >> 8));
    f.insert(f.end(), payload.begin(), payload.end());
    WORD crc = MzrlCrc16(f.data() + 1, static_cast<UINT>(5 + payload.size()));
    // Flips the lowest bit of both CRC bytes and leaves the rest of the frame intact.
    if (breakCrc) crc ^= 0x0101;
    f.push_back(static_cast<BYTE>(crc));
    f.push_back(static_cast<BYTE>(crc >> 8));
    f.push_back(MZRL_FRAME_END);
    return f;
}

// Size of the whole answer frame. The single payload byte of the default fits a test and a message
// poll with no special read waiting.
std::size_t AnswerBytes(const SimRequest& r) {
    switch (r.code) {
        case 21: return MZRL_FRAME_OVERHEAD + 3 + r.count;  // read: address, tag, data
        case 22: return MZRL_FRAME_OVERHEAD + 2;            // write: address
        default: return MZRL_FRAME_OVERHEAD + 1;
    }
}

// ---- unit -------------------------------------------------------------------

void CSimMzrlUnit::Poke(WORD address, const Bytes& data) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Bytes past the end of the image are dropped.
    for (std::size_t i = 0; i < data.size() && address + i < kImageSize; ++i) image_[address + i] = data[i];
}

Bytes CSimMzrlUnit::Peek(WORD address, WORD count) const {
    std::lock_guard<std::mutex> lock(mutex_);
    const std::size_t end = std::min<std::size_t>(kImageSize, std::size_t{address} + count);
    return Bytes(image_.begin() + address, image_.begin() + static_cast<long>(end));
}

// Writes to this address are then taken to carry a kind byte between address and data. Answer and
// HandleFrame look at whether the address is listed, not at the value kept here.
void CSimMzrlUnit::SetWriteKind(WORD address, BYTE kind) {
    std::lock_guard<std::mutex> lock(mutex_);
    writeKinds_[address] = kind;
}

void CSimMzrlUnit::SetSilent(bool silent) {
    std::lock_guard<std::mutex> lock(mutex_);
    silent_ = silent;
}

// Used up one by one by the answers that Answer builds itself; silence, a hook's own answer and
// unknown codes use none.
void CSimMzrlUnit::DamageNextAnswers(int count) {
    std::lock_guard<std::mutex> lock(mutex_);
    damage_ = count;
}

void CSimMzrlUnit::AnswerNextFromAddress(int count, BYTE otherAddress) {
    std::lock_guard<std::mutex> lock(mutex_);
    otherCount_ = count;
    otherAddress_ = otherAddress;
}

// Each message poll takes one entry, oldest first.
void CSimMzrlUnit::QueueSpecialRead(WORD address, WORD count) {
    std::lock_guard<std::mutex> lock(mutex_);
    specialReads_.emplace_back(address, count);
}

// While this is on, message polls ask for this range and the queue stays untouched.
void CSimMzrlUnit::SetEndlessSpecialRead(bool on, WORD address, WORD count) {
    std::lock_guard<std::mutex> lock(mutex_);
    endless_ = on;
    endlessRange_ = {address, count};
}

void CSimMzrlUnit::SetMessageSubcode(BYTE subcode) {
    std::lock_guard<std::mutex> lock(mutex_);
    subcode_ = subcode;
}

// The hook runs on the bus thread. An empty optional falls back to the normal answer, while empty
// Bytes mean no reply.
void CSimMzrlUnit::SetAnswerHook(std::function<std::optional<Bytes>(const SimRequest&)> hook) {
    std::lock_guard<std::mutex> lock(mutex_);
    hook_ = std::move(hook);
}

void CSimMzrlUnit::SetAnswerDelayMs(int ms) {
    std::lock_guard<std::mutex> lock(mutex_);
    delayMs_ = ms;
}

int CSimMzrlUnit::AnswerDelayMs() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return delayMs_;
}

std::vector<SimRequest> CSimMzrlUnit::Requests() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
}

void CSimMzrlUnit::ClearRequests() {
    std::lock_guard<std::mutex> lock(mutex_);
    requests_.clear();
}

Bytes CSimMzrlUnit::Answer(const SimRequest& rq) {
    std::function<std::optional<Bytes>(const SimRequest&)> hook;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        requests_.push_back(rq);
        hook = hook_;
    }
    // Called on a copy and without the lock, so the hook can use the unit's own methods. The
    // request is already in the log by then.
    if (hook)
        if (auto custom = hook(rq)) return *custom;

    std::lock_guard<std::mutex> lock(mutex_);
    if (silent_) return {};
    Bytes payload;
    BYTE code = 0;
    auto put16 = [&payload](WORD v) {
        payload.push_back(static_cast<BYTE>(v));
        payload.push_back(static_cast<BYTE>(v >> 8));
    };
    switch (rq.code) {
        case 3:  // test
            code = 'C';
            payload.push_back(0);
            break;
        case 13:  // message poll
            code = 'M';
            // A waiting special read makes the answer five bytes: 21, then address and count.
            // Otherwise it is just the subcode.
            if (endless_ || !specialReads_.empty()) {
                const auto range = endless_ ? endlessRange_ : specialReads_.front();
                if (!endless_) specialReads_.pop_front();
                payload.push_back(21);
                put16(range.first);
                put16(range.second);
            } else {
                payload.push_back(subcode_);
            }
            break;
        case 21: {  // read
            code = 'U';
            put16(rq.address);
            payload.push_back(0);
            // Address and tag take three bytes of the largest payload. Near the end of the image
            // the answer is shorter than asked.
            const std::size_t count = std::min<std::size_t>(rq.count, MZRL_MAX_PAYLOAD - 3);
            for (std::size_t i = 0; i < count && rq.address + i < kImageSize; ++i)
                payload.push_back(image_[rq.address + i]);
            break;
        }
        case 22: {  // write
            code = 'V';
            // With a kind listed for 0x1234, the payload 34 12 07 AA BB stores AA at 0x1234 and BB
            // at 0x1235. Without one, 07 is data too and goes to 0x1234.
            const std::size_t skip = 2 + (writeKinds_.count(rq.address) ? 1 : 0);
            for (std::size_t i = skip; i < rq.payload.size() && rq.address + i - skip < kImageSize; ++i)
                image_[rq.address + i - skip] = rq.payload[i];
            put16(rq.address);
            break;
        }
        default:
            return {};  // unknown requests get no answer
    }
    BYTE src = address_;
    if (otherCount_ > 0) {
        --otherCount_;
        src = otherAddress_;
    }
    const bool damaged = damage_ > 0;
    if (damaged) --damage_;
    return MzrlUnitFrame(src, code, payload, 0, damaged);
}

// ---- bus ----------------------------------------------------------------------

CSimMzrlBus::CSimMzrlBus(DWORD paceBaud) : paceBaud_(paceBaud) {}

CSimMzrlBus::~CSimMzrlBus() { Stop(); }

// Units are held by pointer, so the returned reference stays valid when more are added.
CSimMzrlUnit& CSimMzrlBus::AddUnit(BYTE address) {
    units_.push_back(std::make_unique<CSimMzrlUnit>(address));
    return *units_.back();
}

void CSimMzrlBus::Start() {
    // A second Start while the thread runs does nothing. The reset allows a new start after Stop,
    // which leaves stop_ set.
    if (thread_.joinable()) return;
    stop_.Reset();
    thread_ = std::thread([this] { Run(); });
}

void CSimMzrlBus::Stop() {
    stop_.Set();
    if (thread_.joinable()) thread_.join();
}

// Writes raw bytes from the caller's thread, with no check that they form a frame.
void CSimMzrlBus::Inject(const Bytes& bytes) { pty_.Write(bytes.data(), bytes.size(), paceBaud_); }

std::vector<SimRequest> CSimMzrlBus::AllRequests() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return all_;
}

// Counts the requests since the bus was made, damaged ones included. The time is checked first, so
// a timeout of 0 gives false without a look at the log.
bool CSimMzrlBus::WaitForRequests(std::size_t n, int timeoutMs) const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < deadline) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (all_.size() >= n) return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

namespace {
// onFrame must be set before the parser is fed, since calling an empty std::function throws.
struct BusSink : CMzrlParser::Sink {
    std::function<void(const MzrlRxFrame&)> onFrame;
    void OnFrame(const MzrlRxFrame& f) override { onFrame(f); }
    void OnFrameEnd() override {}
};
}  // namespace

void CSimMzrlBus::Run() {
    std::vector<BYTE> buffer(MZRL_BUFFER_SIZE);
    CMzrlParser parser;
    std::size_t offset = 0;
    DWORD verdict = MZRL_RX_NONE;
    BusSink sink;
    CLineArrival line(paceBaud_);
    KeepLineTime();
    // verdict is captured by reference, so this relies on Feed storing it before the frame is
    // handed over.
    sink.onFrame = [&](const MzrlRxFrame& f) {
        HandleFrame(static_cast<BYTE>(f.dst), static_cast<BYTE>(f.src), static_cast<BYTE>(f.code), f.payload,
                    f.payloadLength, verdict == MZRL_RX_GOOD);
    };
    while (!stop_.IsSet()) {
        platform::WaitFd fd{pty_.MasterFd(), POLLIN};
        const int r = platform::WaitAnyFd({&stop_}, &fd, 1, 200);
        if (r == 0) break;
        if (r != 1) continue;
        // Keeps room for at least 256 more bytes. When there is less, the unfinished frame is
        // given up and the parser starts afresh.
        if (offset + 256 > buffer.size()) {
            offset = 0;
            parser.Reset();
        }
        const int n = pty_.Read(buffer.data() + offset, buffer.size() - offset, 0);
        if (n < 0) {
            // The link closed its side: wait for the next open.
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            continue;
        }
        if (n == 0) continue;
        // With a line rate the request is there only when its bytes would be.
        CLineArrival::WaitUntil(line.Arrive(static_cast<std::size_t>(n)));
        // Cleared so that the verdict of an earlier read does not carry over.
        verdict = MZRL_RX_NONE;
        parser.Feed(buffer.data(), offset, static_cast<std::size_t>(n), false, &verdict, sink);
        // An unfinished frame stays in the buffer and the next read goes behind it; otherwise the
        // buffer is filled from the start again.
        offset = parser.InFrame() ? offset + static_cast<std::size_t>(n) : 0;
    }
}

void CSimMzrlBus::HandleFrame(BYTE dst, BYTE src, BYTE code, const BYTE* payload, WORD n, bool good) {
    SimRequest rq;
    rq.dst = dst;
    rq.code = code;
    rq.payload.assign(payload, payload + n);
    rq.arrived = std::chrono::steady_clock::now();
    // Low byte first: 34 12 is address 0x1234.
    if (n >= 2) rq.address = static_cast<WORD>(payload[0] | payload[1] << 8);
    if (code == 21 && n >= 4) rq.count = static_cast<WORD>(payload[2] | payload[3] << 8);
    CSimMzrlUnit* unit = nullptr;
    // If two units share an address, the one added last answers.
    for (auto& u : units_)
        if (u->Address() == dst) unit = u.get();
    if (code == 22 && n >= 2 && unit) {
        // This lock ends with the block, because Answer takes the same mutex later.
        std::lock_guard<std::mutex> lock(unit->mutex_);
        const bool hasKind = unit->writeKinds_.count(rq.address) != 0;
        if (hasKind && n >= 3) rq.kind = payload[2];
        rq.count = static_cast<WORD>(n - 2 - (hasKind ? 1 : 0));
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Logged ahead of the checks below, so AllRequests also holds damaged frames and frames
        // for absent units, which do not reach a unit's own log.
        all_.push_back(rq);
    }
    // Damaged requests and frames from anything but the PC get no answer.
    if (!good || src != MZRL_PC_ADDRESS || !unit) return;
    const Bytes answer = unit->Answer(rq);
    if (answer.empty()) return;
    // The delay holds up the bus thread, so requests to other units wait as well.
    if (int delay = unit->AnswerDelayMs()) std::this_thread::sleep_for(std::chrono::milliseconds(delay));
    pty_.Write(answer.data(), answer.size(), paceBaud_);
}

}  // namespace testsupport
