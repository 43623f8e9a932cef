// Simulated older-family control units on one '@' bus: a thread on the
// master side of a pseudo-terminal plays the line and the units. The line can
// echo what the PC sends (as an RS-485 converter does, for transmission types
// 0 and 1) or not (type 2). A unit answers a check with '#', a block read
// with '#' characters, the memory as hexadecimal text and the 8-digit sum,
// takes write words into its memory and the clock broadcasts into its clock;
// it can stay silent or refuse ('?'). Every frame that arrives is logged with
// the local time of the clock seam.
#pragma once

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/win_types.h"
#include "testsupport/pty_peer.h"

namespace testsupport {

struct SimAsciiFrame {
    std::string text;  // with its CR
    SYSTEMTIME arrived{};
    std::chrono::steady_clock::time_point at;  // the same moment, steady
};

class CSimAsciiBus {
public:
    enum class Behaviour {
        Answer,
        Silent,           // no reply to anything
        Refuse,           // '?' to every request
        RefuseWriteWords, // '?' to write words, '#' to everything else
        DamageReads,      // block reads answered with a wrong sum
    };

    struct UnitClock {
        bool set = false;
        int hour = 0, minute = 0, day = 0, month = 0, year = 0;
    };

    // paceBaud: both directions at that line rate (0: at once): a frame is
    // taken as arriving when its characters would have, and replies come
    // off the line a character time after another.
    explicit CSimAsciiBus(DWORD paceBaud = 0);
    ~CSimAsciiBus();
    CSimAsciiBus(const CSimAsciiBus&) = delete;
    CSimAsciiBus& operator=(const CSimAsciiBus&) = delete;

    const std::string& PortPath() const { return pty_.SlavePath(); }

    // Echo every received character at once (transmission types 0 and 1).
    void SetEcho(bool echo) { echo_ = echo; }

    void AddUnit(WORD address);
    void SetBehaviour(WORD address, Behaviour behaviour);
    // Unit memory (2048 bytes, addressed as the PC addresses it).
    void Poke(WORD unit, WORD address, const std::vector<BYTE>& bytes);
    std::vector<BYTE> Peek(WORD unit, WORD address, WORD count) const;
    // Words written into the unit since the start (address -> byte).
    int WriteWordCount(WORD unit) const;
    // The time the unit took at its last full minute after the clock
    // broadcasts; set only when the prepare broadcast came first.
    UnitClock Clock(WORD unit) const;
    int ConsumptionResets(WORD unit) const;

    std::vector<SimAsciiFrame> Frames() const;
    // Frames received so far that equal the text.
    int CountFrames(const std::string& text) const;

private:
    struct Unit {
        Behaviour behaviour = Behaviour::Answer;
        std::vector<BYTE> memory = std::vector<BYTE>(0x800, 0);
        bool writing = false;
        bool reading = false;
        int writeWords = 0;
        int resets = 0;
        UnitClock clock;
    };
    enum class ClockState { Idle, Prepared, TimeTaken };

    void Run();
    void HandleFrame(const std::string& frame);
    void HandleAddressed(const std::string& frame);
    void Reply(const std::string& text);

    CPtyPeer pty_;
    const DWORD paceBaud_;
    std::atomic<bool> echo_{true};
    std::atomic<bool> stop_{false};
    mutable std::mutex mutex_;
    std::map<WORD, Unit> units_;
    std::vector<SimAsciiFrame> frames_;
    ClockState clockState_ = ClockState::Idle;
    UnitClock pendingTime_;
    std::thread thread_;
};

}  // namespace testsupport
