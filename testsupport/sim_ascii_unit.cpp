/*
 * Plays the line and its units on a thread of its own. Run cuts the incoming characters into
 * frames, HandleFrame logs each one and deals with broadcasts and the two clock frames, and
 * HandleAddressed passes the rest to one unit and builds its reply. The public methods reach the
 * same units and log from the test's thread, so both sides take mutex_. It is not recursive: code
 * that holds it must not call a method that locks it.
 */
#include "testsupport/sim_ascii_unit.h"

#include <cstdio>

#include "links/ascii_protocol.h"
#include "platform/clock.h"

namespace testsupport {
namespace {

int Hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Gives -1 as soon as one character is not a hexadecimal digit. The index is not checked, so the
// caller makes sure the string is long enough.
int HexField(const std::string& s, std::size_t at, std::size_t n) {
    int v = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const int d = Hex(s[at + i]);
        if (d < 0) return -1;
        v = v * 16 + d;
    }
    return v;
}

bool AllDecimal(const std::string& s, std::size_t at, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i)
        if (s[at + i] < '0' || s[at + i] > '9') return false;
    return true;
}

// AllDecimal has to pass on the same range first, because std::stoi throws when it finds no
// number.
int Decimal(const std::string& s, std::size_t at, std::size_t n) { return std::stoi(s.substr(at, n)); }

// The checksum digit that the frame carries before its CR is right.
bool ChecksumOk(const std::string& frame) {
    // The two characters cut off are the checksum digit and the CR, and AppendChecksum has to put
    // both back for the comparison to hold. Callers have already checked that the frame is longer
    // than that.
    std::string body = frame.substr(0, frame.size() - 2);
    ascii::AppendChecksum(body);
    return body == frame;
}

// Bits 9 to 11 become address bits 8 to 10, bit 8 is dropped and the low byte stays. The text A34
// becomes 0x534, and FFF becomes 0x7FF, the last byte of a unit's memory.
WORD DecodeAddress(int encoded) {
    return static_cast<WORD>((((encoded >> 9) & 0x7) << 8) | (encoded & 0xFF));
}

}  // namespace

// The thread starts in the body, when the port, the mutex and the containers it uses are already
// built.
CSimAsciiBus::CSimAsciiBus(DWORD paceBaud) : paceBaud_(paceBaud) { thread_ = std::thread([this] { Run(); }); }

CSimAsciiBus::~CSimAsciiBus() {
    stop_ = true;
    thread_.join();
}

// Units are keyed by the low byte, since a frame names its unit with two hexadecimal digits.
// Adding an address twice keeps the existing unit and its memory.
void CSimAsciiBus::AddUnit(WORD address) {
    std::lock_guard lock(mutex_);
    units_[address & 0xFF];
}

void CSimAsciiBus::SetBehaviour(WORD address, Behaviour behaviour) {
    std::lock_guard lock(mutex_);
    units_[address & 0xFF].behaviour = behaviour;
}

// Creates the unit if it is not there yet. Bytes that would land past the end of its memory are
// dropped.
void CSimAsciiBus::Poke(WORD unit, WORD address, const std::vector<BYTE>& bytes) {
    std::lock_guard lock(mutex_);
    auto& memory = units_[unit & 0xFF].memory;
    for (std::size_t i = 0; i < bytes.size() && address + i < memory.size(); ++i) memory[address + i] = bytes[i];
}

std::vector<BYTE> CSimAsciiBus::Peek(WORD unit, WORD address, WORD count) const {
    std::lock_guard lock(mutex_);
    std::vector<BYTE> out;
    auto it = units_.find(unit & 0xFF);
    if (it == units_.end()) return out;
    // Stops at the end of the memory, so 16 bytes asked for at 0x7F8 give 8.
    for (WORD i = 0; i < count && address + i < 0x800; ++i) out.push_back(it->second.memory[address + i]);
    return out;
}

int CSimAsciiBus::WriteWordCount(WORD unit) const {
    std::lock_guard lock(mutex_);
    auto it = units_.find(unit & 0xFF);
    return it == units_.end() ? 0 : it->second.writeWords;
}

CSimAsciiBus::UnitClock CSimAsciiBus::Clock(WORD unit) const {
    std::lock_guard lock(mutex_);
    auto it = units_.find(unit & 0xFF);
    return it == units_.end() ? UnitClock{} : it->second.clock;
}

int CSimAsciiBus::ConsumptionResets(WORD unit) const {
    std::lock_guard lock(mutex_);
    auto it = units_.find(unit & 0xFF);
    return it == units_.end() ? 0 : it->second.resets;
}

std::vector<SimAsciiFrame> CSimAsciiBus::Frames() const {
    std::lock_guard lock(mutex_);
    return frames_;
}

int CSimAsciiBus::CountFrames(const std::string& text) const {
    std::lock_guard lock(mutex_);
    int n = 0;
    for (const auto& f : frames_) n += f.text == text;
    return n;
}

void CSimAsciiBus::Run() {
    std::string pending;
    BYTE buffer[256];
    CLineArrival line(paceBaud_);
    KeepLineTime();
    while (!stop_) {
        const int n = pty_.Read(buffer, sizeof buffer, 20);
        if (n <= 0) continue;
        // With a line rate the characters are there only when their bits are.
        CLineArrival::WaitUntil(line.Arrive(static_cast<std::size_t>(n)));
        // The line converter hands every character straight back.
        if (echo_) pty_.Write(buffer, static_cast<std::size_t>(n));
        // The echo has gone out by now, so on the line it comes before any reply. A frame may be
        // spread over several reads, and pending keeps its beginning.
        for (int i = 0; i < n; ++i) {
            const char c = static_cast<char>(buffer[i]);
            if (pending.empty() && c != ascii::kFrameStart) continue;  // noise between frames
            pending += c;
            if (c == ascii::kFrameEnd) {
                HandleFrame(pending);
                pending.clear();
            } else if (pending.size() > 64) {
                // After 65 characters without a CR the text is dropped and the next start
                // character is awaited.
                pending.clear();
            }
        }
    }
}

void CSimAsciiBus::HandleFrame(const std::string& frame) {
    {
        // Logged before anything is judged, so frames with a bad checksum or for an absent unit
        // are counted too.
        std::lock_guard lock(mutex_);
        frames_.push_back({frame, platform::GetLocalTime(), std::chrono::steady_clock::now()});
    }
    // Broadcasts to every unit.
    if (frame.size() == 10 && frame.compare(0, 7, "@FF0000") == 0 && ChecksumOk(frame)) {
        std::lock_guard lock(mutex_);
        // Character 7 is the command and character 8 the checksum digit. Broadcasts get no reply,
        // and other commands are swallowed.
        switch (frame[7]) {
            case '3': clockState_ = ClockState::Prepared; break;
            case '4':
                for (auto& [address, unit] : units_) unit.resets++;
                break;
            case '0':
                for (auto& [address, unit] : units_) unit.writing = unit.reading = false;
                break;
        }
        return;
    }
    {
        std::lock_guard lock(mutex_);
        // The clock frames carry neither address nor checksum, so only the state and the shape
        // tell them from requests. @14302506 and a CR mean 14:30 on 25 June.
        if (clockState_ == ClockState::Prepared && frame.size() == 10 && AllDecimal(frame, 1, 8)) {
            pendingTime_.hour = Decimal(frame, 1, 2);
            pendingTime_.minute = Decimal(frame, 3, 2);
            pendingTime_.day = Decimal(frame, 5, 2);
            pendingTime_.month = Decimal(frame, 7, 2);
            clockState_ = ClockState::TimeTaken;
            return;
        }
        if (clockState_ == ClockState::TimeTaken && frame.size() == 6 && AllDecimal(frame, 1, 4)) {
            pendingTime_.year = Decimal(frame, 1, 4);
            pendingTime_.set = true;
            // The units take the time only when the year has come too, so Clock does not show a
            // half-sent time.
            for (auto& [address, unit] : units_) unit.clock = pendingTime_;
            clockState_ = ClockState::Idle;
            return;
        }
        // Another frame breaks the clock sequence, which then has to start again with the prepare
        // broadcast. The frame itself goes on as a request.
        clockState_ = ClockState::Idle;
    }
    HandleAddressed(frame);
}

void CSimAsciiBus::HandleAddressed(const std::string& frame) {
    if (frame.size() < 6) return;
    const int address = HexField(frame, 1, 2);
    if (address < 0) return;
    char tail[16];
    std::snprintf(tail, sizeof tail, "%02X\r", address);
    std::string reply;
    {
        std::lock_guard lock(mutex_);
        auto it = units_.find(static_cast<WORD>(address));
        if (it == units_.end()) return;  // nobody there
        Unit& unit = it->second;
        if (unit.behaviour == Behaviour::Silent) return;
        const std::string ack = std::string(1, ascii::kAcknowledge) + tail;
        const std::string refuse = std::string(1, ascii::kRefuse) + tail;
        if (unit.behaviour == Behaviour::Refuse || !ChecksumOk(frame)) {
            reply = refuse;
        } else if (frame.size() == 6) {
            switch (frame[3]) {
                case '0': unit.reading = false, reply = ack; break;
                // Starting to write ends reading, because the reading branch below is tried first
                // and would take write words for block reads.
                case '1': unit.writing = true, unit.reading = false, reply = ack; break;
                case '2': unit.reading = true, reply = ack; break;
                default: reply = refuse;
            }
        } else if (frame.size() == 10 && frame.compare(3, 5, "FFF00") == 0) {
            // Tested ahead of the read and write branches, since FFF00 would otherwise pass for
            // writing 0 to address 0x7FF.
            reply = unit.writing ? ack : refuse;
            unit.writing = false;
        } else if (frame.size() == 10 && unit.reading) {
            // The unit stays ready for block reads until another request
            // or the end of the session: a repeated read needs no new start.
            const int encoded = HexField(frame, 3, 3);
            const int blocks = HexField(frame, 6, 2);
            if (encoded < 0 || blocks <= 0) {
                reply = refuse;
            } else {
                const WORD start = DecodeAddress(encoded);
                std::string data;
                char hex[4];
                // Each byte becomes two characters, so one block of 16 makes a reply of 3 + 32 + 8
                // + 1 = 44 characters. Addresses past the memory read as 00.
                for (int i = 0; i < blocks * 16; ++i) {
                    const unsigned a = start + i;
                    std::snprintf(hex, sizeof hex, "%02X", a < unit.memory.size() ? unit.memory[a] : 0);
                    data += hex;
                }
                long sum = ascii::SumHexDigits(data.data(), data.size());
                // The reply keeps its length and form; just the sum is off by one.
                if (unit.behaviour == Behaviour::DamageReads) ++sum;
                char sumText[12];
                std::snprintf(sumText, sizeof sumText, "%08lX", sum);
                reply = "###" + data + sumText + "\r";
            }
        } else if (frame.size() == 10 && unit.writing) {
            const int encoded = HexField(frame, 3, 3);
            const int value = HexField(frame, 6, 2);
            if (unit.behaviour == Behaviour::RefuseWriteWords || encoded < 0 || value < 0) {
                reply = refuse;
            } else {
                const WORD a = DecodeAddress(encoded);
                if (a < unit.memory.size()) unit.memory[a] = static_cast<BYTE>(value);
                // Counts accepted write words, repeated ones to the same address included.
                unit.writeWords++;
                reply = ack;
            }
        } else {
            reply = refuse;
        }
    }
    // Sent after the lock is released, since a paced reply takes line time and the test's calls
    // would have to wait for it.
    Reply(reply);
}

void CSimAsciiBus::Reply(const std::string& text) {
    pty_.Write(reinterpret_cast<const BYTE*>(text.data()), text.size(), paceBaud_);
}

}  // namespace testsupport
