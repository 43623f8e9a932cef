// Simulated G-family control units on one MZRL bus: a thread on the master
// side of a pseudo-terminal answers test ('C'), read ('U' from the unit's
// memory image), write ('V', stored into the image) and message poll ('M')
// requests. Units can be told to stay silent, answer damaged, answer from
// another address or announce a special read. Every request that reaches a
// unit is logged for the test to inspect.
#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/event.h"
#include "platform/win_types.h"
#include "testsupport/pty_peer.h"

namespace testsupport {

using Bytes = std::vector<BYTE>;

// A frame as a unit sends it; for crafting answers by hand.
Bytes MzrlUnitFrame(BYTE src, BYTE code, const Bytes& payload, WORD extraLengthBits = 0, bool breakCrc = false);

struct SimRequest {
    BYTE dst = 0;
    BYTE code = 0;
    WORD address = 0;  // read and write requests
    WORD count = 0;    // read: the byte count; write: the data bytes
    BYTE kind = 0;     // write: the kind byte when the address has one
    Bytes payload;
    std::chrono::steady_clock::time_point arrived;
};

// Bytes of the ordinary answer a simulated unit gives to a request (tests
// and message polls: one status or message byte).
std::size_t AnswerBytes(const SimRequest& request);

class CSimMzrlUnit {
public:
    static constexpr std::size_t kImageSize = 0x10000;

    explicit CSimMzrlUnit(BYTE address) : address_(address), image_(kImageSize, 0) {}
    BYTE Address() const { return address_; }

    // Memory image.
    void Poke(WORD address, const Bytes& data);
    Bytes Peek(WORD address, WORD count) const;
    // A write to this address carries a kind byte before its data.
    void SetWriteKind(WORD address, BYTE kind);

    // Behaviour.
    void SetSilent(bool silent);
    void DamageNextAnswers(int count);
    void AnswerNextFromAddress(int count, BYTE otherAddress);
    // The next message poll is answered with subcode 21 and this range.
    void QueueSpecialRead(WORD address, WORD count);
    // Every message poll is answered with subcode 21 and this range.
    void SetEndlessSpecialRead(bool on, WORD address = 0, WORD count = 0);
    // Subcode of an ordinary message answer (not 21).
    void SetMessageSubcode(BYTE subcode);
    // Replaces the answer to a request: the bytes returned are sent as they
    // are; nullopt falls back to the normal answer; an empty vector is silence.
    void SetAnswerHook(std::function<std::optional<Bytes>(const SimRequest&)> hook);
    void SetAnswerDelayMs(int ms);

    std::vector<SimRequest> Requests() const;
    void ClearRequests();

private:
    friend class CSimMzrlBus;
    // Builds the answer to a request; empty when the unit stays silent.
    Bytes Answer(const SimRequest& request);
    int AnswerDelayMs() const;

    const BYTE address_;
    mutable std::mutex mutex_;
    std::vector<BYTE> image_;
    std::map<WORD, BYTE> writeKinds_;
    bool silent_ = false;
    int damage_ = 0;
    int otherCount_ = 0;
    BYTE otherAddress_ = 0;
    std::deque<std::pair<WORD, WORD>> specialReads_;
    bool endless_ = false;
    std::pair<WORD, WORD> endlessRange_{0, 0};
    BYTE subcode_ = 0;
    int delayMs_ = 0;
    std::function<std::optional<Bytes>(const SimRequest&)> hook_;
    std::vector<SimRequest> requests_;
};

class CSimMzrlBus {
public:
    // paceBaud: both directions at that line rate (0: at once): a request is
    // taken as arriving when its bytes would have, and an answer's bytes are
    // released as they would come off the line.
    explicit CSimMzrlBus(DWORD paceBaud = 0);
    ~CSimMzrlBus();
    CSimMzrlBus(const CSimMzrlBus&) = delete;
    CSimMzrlBus& operator=(const CSimMzrlBus&) = delete;

    // Add units before Start.
    CSimMzrlUnit& AddUnit(BYTE address);
    void Start();
    void Stop();

    // The device the link opens.
    const std::string& PortPath() const { return pty_.SlavePath(); }
    // Sends raw bytes to the link, as if a unit had sent them.
    void Inject(const Bytes& bytes);
    // Every frame that arrived, whatever its address, in order.
    std::vector<SimRequest> AllRequests() const;
    // Waits until at least n frames arrived in all; false on time-out.
    bool WaitForRequests(std::size_t n, int timeoutMs) const;

private:
    void Run();
    void HandleFrame(BYTE dst, BYTE src, BYTE code, const BYTE* payload, WORD n, bool good);

    CPtyPeer pty_;
    DWORD paceBaud_;
    std::vector<std::unique_ptr<CSimMzrlUnit>> units_;
    platform::Event stop_{platform::Event::ResetMode::Manual};
    std::thread thread_;
    mutable std::mutex mutex_;
    std::vector<SimRequest> all_;
};

}  // namespace testsupport
