/*
 * Drives CModemCall against a simulated Hayes modem on a real port path, first alone and then with
 * a simulated unit bus behind it. Dial and Listen return at once, and the outcome arrives later
 * through callbacks, which Recorder collects and lets the test wait for. Once connected, the test
 * takes the port from the call and talks to the unit through it. The expected text lists fix the
 * order of the states, and the later tests check what ends a call: releasing the port, HangUp, a
 * lost carrier or a vanished device.
 */
#include "links/modem_call.h"

#include <algorithm>
#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>
#include <poll.h>
#include <string_view>

#include "links/mzrl_frame.h"
#include "res/string_table.h"
#include "testsupport/sim_hayes_modem.h"
#include "testsupport/sim_mzrl_unit.h"

using testsupport::CSimHayesModem;

namespace {

constexpr int kLong = 20000;  // generous: a loaded machine must not fail a test

// Status texts and the outcome as the call reports them.
struct Recorder {
    // Guards the fields below, since the callbacks may run on another thread than the test. The
    // callbacks hold a pointer to this recorder, so it must still exist whenever the call reports.
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<UINT> texts;
    bool done = false;
    ModemCallResult result = ModemCallResult::Pending;

    CModemCall::StatusFn Status() {
        return [this](UINT id) {
            std::lock_guard<std::mutex> lock(mutex);
            texts.push_back(id);
            changed.notify_all();
        };
    }
    CModemCall::DoneFn Done() {
        return [this](ModemCallResult r) {
            std::lock_guard<std::mutex> lock(mutex);
            result = r;
            done = true;
            changed.notify_all();
        };
    }
    // Returns false when the time runs out. After true the tests read result directly, because the
    // outcome is set before done.
    bool WaitDone() {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, std::chrono::milliseconds(kLong), [this] { return done; });
    }
    // Searches all texts so far, so one that arrived before the wait began counts as well.
    bool WaitText(UINT id) {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, std::chrono::milliseconds(kLong), [&] {
            return std::find(texts.begin(), texts.end(), id) != texts.end();
        });
    }
    std::vector<UINT> Texts() {
        std::lock_guard<std::mutex> lock(mutex);
        return texts;
    }
};

// The guard time of 150 ms is longer than the 60 ms set on the simulated modem, so the silence
// around the escape sequence is long enough for the modem to accept it. The other times are short
// to keep the tests quick, apart from the dial timeout.
ModemCallOptions TestOptions() {
    ModemCallOptions o;
    o.commandTimeoutMs = 3000;
    o.dialTimeoutMs = kLong;
    o.guardMs = 150;
    o.dtrDropMs = 10;
    o.carrierCheckMs = 50;
    return o;
}

class ModemCall : public ::testing::Test {
protected:
    void SetUp() override { UseModem(modem_); }
    // The call goes first, while its modem and the line source are still there. This matters for
    // ModemToUnit, whose modem is a member of the derived class and is destroyed before call_
    // would be.
    void TearDown() override {
        call_.reset();
        SetModemLineSource(nullptr);
    }

    // The call under test; its states and its outcome go to rec_.
    CModemCall& NewCall(const ModemCallOptions& options = TestOptions()) {
        call_ = std::make_unique<CModemCall>(options);
        call_->SetStatusCallback(rec_.Status());
        return *call_;
    }

    // Line 0 is a device that does not exist; the modem is line 1.
    void UseModem(CSimHayesModem& modem) {
        // The path is copied into the function, so the line source does not depend on the modem
        // object.
        const std::string path = modem.PortPath();
        SetModemLineSource([path] {
            return std::vector<ModemLineDevice>{{"missing", "/dev/nonexistent-modem"}, {"sim", path}};
        });
        modem.SetGuardMs(60);
    }

    CSimHayesModem modem_;
    Recorder rec_;
    std::unique_ptr<CModemCall> call_;
};

// The longest accepted string has 199 characters. Line ends and ';' are refused, as they could end
// the dial command or change its meaning.
TEST(DialString, Alphabet) {
    struct Case {
        std::string dial;
        DialStringError error;
    } cases[] = {
        {"0123456789", DialStringError::None},
        {"*#,WwPpTt!@+ ", DialStringError::None},
        {"0,602 123 456@12345", DialStringError::None},
        {"", DialStringError::Empty},
        {std::string(199, '1'), DialStringError::None},
        {std::string(200, '1'), DialStringError::TooLong},
        {"123\r", DialStringError::BadCharacter},
        {"123\nATH", DialStringError::BadCharacter},
        {"123;", DialStringError::BadCharacter},
        {"123a", DialStringError::BadCharacter},
        {std::string("12\0" "3", 4), DialStringError::BadCharacter},
        {"\xC4\x8C", DialStringError::BadCharacter},
    };
    for (const Case& c : cases) EXPECT_EQ(CheckDialString(c.dial), c.error) << c.dial;
}

// Case and surrounding blanks do not matter, and the numeric "0" counts as OK. CONNECT is
// recognised with or without a speed behind it. "CARRIER 28800" is progress, while "NO CARRIER"
// ends the call.
TEST(ModemReplies, ResultLines) {
    struct Case {
        const char* line;
        ModemReply reply;
    } cases[] = {
        {"OK", ModemReply::Ok},           {"0", ModemReply::Ok},
        {" ERROR ", ModemReply::Error},   {"CONNECT", ModemReply::Connect},
        {"CONNECT 9600/ARQ", ModemReply::Connect}, {"connect 33600", ModemReply::Connect},
        {"BUSY", ModemReply::Busy},       {"NO CARRIER", ModemReply::NoCarrier},
        {"NO ANSWER", ModemReply::NoAnswer}, {"NO DIALTONE", ModemReply::NoDialTone},
        {"NO DIAL TONE", ModemReply::NoDialTone}, {"RING", ModemReply::Ring},
        {"RINGING", ModemReply::Ringing}, {"CARRIER 28800", ModemReply::Progress},
        {"PROTOCOL: LAPM", ModemReply::Progress}, {"ATD123", ModemReply::Echo},
        {"DELAYED", ModemReply::Other},
    };
    for (const Case& c : cases) EXPECT_EQ(ClassifyModemReply(c.line), c.reply) << c.line;
}

TEST(ModemTexts, EveryReportedTextIsInTheTable) {
    for (UINT id : {12000u, 12001u, 12002u, 12003u, 12006u, 12007u, 12008u, 12009u, 12010u, 12015u, 12016u,
                    12017u, 12018u, 12019u, 12020u})
        EXPECT_FALSE(res::LoadString(id).empty()) << id;
    EXPECT_EQ(res::LoadString(IDS_MODEM_BUSY), "Obsazeno");
    EXPECT_EQ(res::LoadString(IDS_MODEM_DIALLING), "Vytáčí");
}

// A bad string is refused by Dial itself, before any call starts, so the call stays inactive. The
// empty string gets the text about length, the others the one about characters.
TEST_F(ModemCall, ForbiddenDialCharacterNeverReachesTheModem) {
    CModemCall& call = NewCall();
    EXPECT_EQ(call.Dial(1, "123\rATH", rec_.Done()), ModemCallResult::BadDialString);
    EXPECT_EQ(call.Dial(1, "123;", rec_.Done()), ModemCallResult::BadDialString);
    EXPECT_EQ(call.Dial(1, "", rec_.Done()), ModemCallResult::BadDialString);
    EXPECT_EQ(rec_.Texts(), (std::vector<UINT>{IDS_MODEM_BAD_DIAL_CHAR, IDS_MODEM_BAD_DIAL_CHAR,
                                               IDS_MODEM_BAD_DIAL_LENGTH}));
    EXPECT_FALSE(call.IsActive());
    // Leaves time for a command sent by mistake to reach the simulated modem before the check.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(modem_.Commands().empty());
}

// There are two lines, 0 and 1, so 2 is the first number out of range. Dial still returns Pending,
// and the failure comes through the callback. The texts tell the two failures apart: a bad number
// stops before IDS_MODEM_OPENING, a missing device after it.
TEST_F(ModemCall, LineNumberEqualToTheLineCountFailsBeforeTheModemIsTouched) {
    CModemCall& call = NewCall();
    ASSERT_EQ(call.Dial(2, "123", rec_.Done()), ModemCallResult::Pending);
    ASSERT_TRUE(rec_.WaitDone());
    EXPECT_EQ(rec_.result, ModemCallResult::BadLine);
    EXPECT_EQ(rec_.Texts(), std::vector<UINT>{IDS_MODEM_INITIALISING});
    // A line whose device cannot be opened fails after the opening text.
    Recorder second;
    call.SetStatusCallback(second.Status());
    ASSERT_EQ(call.Dial(0, "123", second.Done()), ModemCallResult::Pending);
    ASSERT_TRUE(second.WaitDone());
    EXPECT_EQ(second.result, ModemCallResult::BadLine);
    EXPECT_EQ(second.Texts(), (std::vector<UINT>{IDS_MODEM_INITIALISING, IDS_MODEM_OPENING}));
    EXPECT_TRUE(modem_.Commands().empty());
}

// The four outcomes keep separate results, but just Busy has its own text; the others share
// IDS_MODEM_DISCONNECTED. All of them end with the idle text, a set ended event and no port to
// take.
TEST_F(ModemCall, FailedDialsReportTheirStatesAndGoIdle) {
    struct Case {
        CSimHayesModem::DialOutcome outcome;
        ModemCallResult result;
        UINT text;
    } cases[] = {
        {CSimHayesModem::DialOutcome::Busy, ModemCallResult::Busy, IDS_MODEM_BUSY},
        {CSimHayesModem::DialOutcome::NoCarrier, ModemCallResult::NoCarrier, IDS_MODEM_DISCONNECTED},
        {CSimHayesModem::DialOutcome::NoAnswer, ModemCallResult::NoAnswer, IDS_MODEM_DISCONNECTED},
        {CSimHayesModem::DialOutcome::NoDialTone, ModemCallResult::NoDialTone, IDS_MODEM_DISCONNECTED},
    };
    for (const Case& c : cases) {
        modem_.SetDialOutcome(c.outcome, 20);
        // Declared before the call so that it is destroyed after it, as the call's callbacks point
        // into it.
        Recorder rec;
        CModemCall call(TestOptions());
        call.SetStatusCallback(rec.Status());
        ASSERT_EQ(call.Dial(1, "5551234", rec.Done()), ModemCallResult::Pending);
        ASSERT_TRUE(rec.WaitDone());
        EXPECT_EQ(rec.result, c.result);
        EXPECT_EQ(rec.Texts(), (std::vector<UINT>{IDS_MODEM_INITIALISING, IDS_MODEM_OPENING, IDS_MODEM_DIALLING,
                                                  c.text, IDS_MODEM_IDLE}));
        EXPECT_TRUE(call.EndedEvent().IsSet());
        EXPECT_EQ(call.TakePort(), nullptr);
        EXPECT_EQ(call.Result(), c.result);
    }
    // The same modem serves all four rounds, so each call must have released the line for the next
    // one to dial.
    const auto dialled = modem_.DialledNumbers();
    EXPECT_EQ(dialled, std::vector<std::string>(4, "5551234"));
}

// RINGING gives the ringback text and CARRIER the proceeding text. DELAYED is not a known reply,
// so it shows as unknown, yet the call goes on until BUSY.
TEST_F(ModemCall, ProgressLinesShowRingbackAndProceeding) {
    modem_.SetProgressLines({"RINGING", "CARRIER 28800", "DELAYED"});
    modem_.SetDialOutcome(CSimHayesModem::DialOutcome::Busy, 20);
    CModemCall& call = NewCall();
    ASSERT_EQ(call.Dial(1, "1", rec_.Done()), ModemCallResult::Pending);
    ASSERT_TRUE(rec_.WaitDone());
    EXPECT_EQ(rec_.Texts(), (std::vector<UINT>{IDS_MODEM_INITIALISING, IDS_MODEM_OPENING, IDS_MODEM_DIALLING,
                                               IDS_MODEM_RINGBACK, IDS_MODEM_PROCEEDING, IDS_MODEM_UNKNOWN,
                                               IDS_MODEM_BUSY, IDS_MODEM_IDLE}));
}

// With no answer to the first command the call gives up after 300 ms. It never gets to dialling,
// and its last text is the silent one, with no idle text behind it.
TEST_F(ModemCall, SilentModemFailsWithItsOwnText) {
    modem_.SetSilent(true);
    ModemCallOptions o = TestOptions();
    o.commandTimeoutMs = 300;
    CModemCall& call = NewCall(o);
    ASSERT_EQ(call.Dial(1, "1", rec_.Done()), ModemCallResult::Pending);
    ASSERT_TRUE(rec_.WaitDone());
    EXPECT_EQ(rec_.result, ModemCallResult::ModemSilent);
    EXPECT_EQ(rec_.Texts(), (std::vector<UINT>{IDS_MODEM_INITIALISING, IDS_MODEM_OPENING, IDS_MODEM_SILENT}));
}

// The Never outcome keeps the call dialling until something else ends it. The refused Dial and
// Listen must leave it undisturbed, which the single dialled number 777 shows.
TEST_F(ModemCall, SecondConnectDuringSetUpIsRefusedAndCancelEndsTheDial) {
    modem_.SetDialOutcome(CSimHayesModem::DialOutcome::Never);
    CModemCall& call = NewCall();
    ASSERT_EQ(call.Dial(1, "777", rec_.Done()), ModemCallResult::Pending);
    ASSERT_TRUE(rec_.WaitText(IDS_MODEM_DIALLING));
    EXPECT_EQ(call.Dial(1, "888", {}), ModemCallResult::Refused);
    EXPECT_EQ(call.Listen(1, {}), ModemCallResult::Refused);
    EXPECT_TRUE(call.IsActive());
    call.Cancel();
    ASSERT_TRUE(rec_.WaitDone());
    EXPECT_EQ(rec_.result, ModemCallResult::Cancelled);
    EXPECT_EQ(rec_.Texts().back(), IDS_MODEM_IDLE);
    EXPECT_EQ(modem_.DialledNumbers(), std::vector<std::string>{"777"});
    // The line is free again for the next call.
    call.HangUp();
    EXPECT_FALSE(call.IsActive());
    modem_.SetDialOutcome(CSimHayesModem::DialOutcome::Busy, 10);
    Recorder again;
    call.SetStatusCallback(again.Status());
    ASSERT_EQ(call.Dial(1, "999", again.Done()), ModemCallResult::Pending);
    ASSERT_TRUE(again.WaitDone());
    EXPECT_EQ(again.result, ModemCallResult::Busy);
}

// A unit on a simulated bus behind the simulated modem.
class ModemToUnit : public ModemCall {
protected:
    // The order of the members below matters. StartBus uses bus_ and sets unit_, so both must be
    // initialised before modemToBus_; if unit_ were declared after it, its initialiser would set
    // the pointer back to null.
    ModemToUnit() : modemToBus_(StartBus()) {}
    void SetUp() override { UseModem(modemToBus_); }

    // Dials line 1 and waits until the call is connected.
    void Connect(CModemCall& call, const char* number = "1") {
        // A failed ASSERT here ends just this helper, so the tests call it inside
        // ASSERT_NO_FATAL_FAILURE.
        ASSERT_EQ(call.Dial(1, number, rec_.Done()), ModemCallResult::Pending);
        ASSERT_TRUE(rec_.WaitDone());
        ASSERT_EQ(rec_.result, ModemCallResult::Connected);
    }

    const std::string& StartBus() {
        unit_ = &bus_.AddUnit(5);
        unit_->Poke(0x0100, {0x11, 0x22, 0x33, 0x44});
        bus_.Start();
        return bus_.PortPath();
    }

    // One read request through the port and its answer, parsed with the
    // frame functions; false when the port reports the call gone.
    static bool ReadFromUnit(platform::ISerialPort& port, std::vector<BYTE>* data, int* readResult = nullptr) {
        // The request asks unit 5 for 4 bytes at 0x0100. Address and count go low byte first, so
        // 0x0100 is sent as 0x00, 0x01.
        BYTE frame[64];
        const BYTE request[4] = {0x00, 0x01, 4, 0};
        const std::size_t n = BuildMzrlFrame(frame, sizeof frame, 5, 21, 4, request);
        // A failed write is noticed by the read that follows, as in the link.
        port.Write(frame, n, 2000);
        struct Sink : CMzrlParser::Sink {
            std::vector<BYTE>* out;
            bool got = false;
            void OnFrame(const MzrlRxFrame& f) override {
                // The data follows three leading payload bytes. A frame with another code also
                // ends the wait, but leaves the caller's vector as it was.
                if (f.code == 'U' && f.payloadLength >= 3) out->assign(f.payload + 3, f.payload + f.payloadLength);
                got = true;
            }
            void OnFrameEnd() override {}
        } sink;
        sink.out = data;
        CMzrlParser parser;
        std::vector<BYTE> buffer(MZRL_BUFFER_SIZE);
        std::size_t offset = 0;
        DWORD verdict = MZRL_RX_NONE;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kLong);
        while (!sink.got && std::chrono::steady_clock::now() < deadline) {
            // The short wait lets the loop look at the deadline again even when nothing arrives.
            pollfd p{port.ReadFd(), POLLIN, 0};
            if (poll(&p, 1, 100) <= 0) continue;
            const int r = port.Read(buffer.data() + offset, buffer.size() - offset);
            if (readResult) *readResult = r;
            // A negative result means that the port is down, so waiting longer would be of no use.
            if (r < 0) return false;
            parser.Feed(buffer.data(), offset, static_cast<std::size_t>(r), false, &verdict, sink);
            // While a frame is unfinished its bytes stay in the buffer and the next read is
            // appended behind them. Otherwise the buffer is filled from the start again.
            offset = parser.InFrame() ? offset + static_cast<std::size_t>(r) : 0;
        }
        return sink.got;
    }

    testsupport::CSimMzrlBus bus_;
    testsupport::CSimMzrlUnit* unit_ = nullptr;
    CSimHayesModem modemToBus_;
};

// Releasing the port is enough to end the call. The modem has received the escape sequence and the
// hang-up by the time reset() returns, since the counts are checked right after it without
// waiting.
TEST_F(ModemToUnit, DialledCallPollsTheUnitAndHangsUpWhenThePortIsReleased) {
    CModemCall& call = NewCall();
    ASSERT_NO_FATAL_FAILURE(Connect(call, "0602123456@4321"));
    EXPECT_EQ(rec_.Texts(), (std::vector<UINT>{IDS_MODEM_INITIALISING, IDS_MODEM_OPENING, IDS_MODEM_DIALLING,
                                               IDS_MODEM_CONNECTED}));
    EXPECT_TRUE(call.IsConnected());
    EXPECT_EQ(modemToBus_.DialledNumbers(), std::vector<std::string>{"0602123456@4321"});

    std::unique_ptr<platform::ISerialPort> port = call.TakePort();
    ASSERT_NE(port, nullptr);
    EXPECT_EQ(call.TakePort(), nullptr);  // handed over once
    for (int i = 0; i < 3; ++i) {
        std::vector<BYTE> data;
        ASSERT_TRUE(ReadFromUnit(*port, &data));
        EXPECT_EQ(data, (std::vector<BYTE>{0x11, 0x22, 0x33, 0x44}));
    }
    EXPECT_EQ(unit_->Requests().size(), 3u);

    port.reset();  // the link lets go of the port: the call ends
    EXPECT_EQ(modemToBus_.Escapes(), 1);
    EXPECT_EQ(modemToBus_.HangUps(), 1);
    EXPECT_FALSE(modemToBus_.Online());
    call.HangUp();
    EXPECT_FALSE(call.IsActive());
    EXPECT_TRUE(call.EndedEvent().IsSet());
    EXPECT_EQ(rec_.Texts().back(), IDS_MODEM_IDLE);
}

// The failed read must come from the lost carrier and not from a timeout. ReadFromUnit returns
// false for both, so lastRead is checked for -1 as well.
TEST_F(ModemToUnit, FarEndHangingUpDuringAPollTakesThePortDown) {
    CModemCall& call = NewCall();
    ASSERT_NO_FATAL_FAILURE(Connect(call));
    auto port = call.TakePort();
    ASSERT_NE(port, nullptr);
    std::vector<BYTE> data;
    ASSERT_TRUE(ReadFromUnit(*port, &data));

    // The unit is slow to answer, and the far end hangs up meanwhile.
    unit_->SetAnswerDelayMs(800);
    // The first read was request 1, so waiting for request 2 drops the carrier after the unit has
    // got the question and, with its 800 ms delay, before it answers.
    std::thread dropper([this] {
        ASSERT_TRUE(bus_.WaitForRequests(2, kLong));
        modemToBus_.DropCarrier();
    });
    int lastRead = 0;
    EXPECT_FALSE(ReadFromUnit(*port, &data, &lastRead));
    dropper.join();
    EXPECT_EQ(lastRead, -1);
    EXPECT_TRUE(call.EndedEvent().Wait(kLong));
    ASSERT_TRUE(rec_.WaitText(IDS_MODEM_IDLE));
    const auto texts = rec_.Texts();
    // Just the last two texts are compared; those from setting up the call come before them.
    EXPECT_EQ(std::vector<UINT>(texts.end() - 2, texts.end()),
              (std::vector<UINT>{IDS_MODEM_DISCONNECTED, IDS_MODEM_IDLE}));
    // The port stays down; nothing more goes to the modem as data.
    EXPECT_FALSE(port->Write(reinterpret_cast<const BYTE*>("x"), 1, 100));
    // A read of zero bytes still gives -1, so the result reports the state of the line and not
    // missing data.
    EXPECT_EQ(port->Read(reinterpret_cast<BYTE*>(data.data()), 0), -1);
    port.reset();
    EXPECT_FALSE(call.IsConnected());
    EXPECT_EQ(modemToBus_.HangUps(), 0);  // the far end hung up, not we
}

// An incoming call shows the offering text where a dialled one shows dialling, and the port then
// works in the same way.
TEST_F(ModemToUnit, IncomingCallIsAnswered) {
    CModemCall& call = NewCall();
    ASSERT_EQ(call.Listen(1, rec_.Done()), ModemCallResult::Pending);
    // Ring once the modem has been set up (AT, ATZ, init string).
    ASSERT_TRUE(modemToBus_.WaitFor([this] { return modemToBus_.Commands().size() >= 3; }, kLong));
    EXPECT_EQ(modemToBus_.Commands().size(), 3u);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // its OK is read
    modemToBus_.Ring();
    ASSERT_TRUE(rec_.WaitDone());
    ASSERT_EQ(rec_.result, ModemCallResult::Connected);
    EXPECT_EQ(modemToBus_.Answers(), 1);
    EXPECT_EQ(rec_.Texts(), (std::vector<UINT>{IDS_MODEM_INITIALISING, IDS_MODEM_OPENING, IDS_MODEM_OFFERING,
                                               IDS_MODEM_CONNECTED}));
    auto port = call.TakePort();
    ASSERT_NE(port, nullptr);
    std::vector<BYTE> data;
    ASSERT_TRUE(ReadFromUnit(*port, &data));
    EXPECT_EQ(data, (std::vector<BYTE>{0x11, 0x22, 0x33, 0x44}));
    // Here the test still owns the port while the call ends. The object stays usable, but its
    // reads report the line as gone.
    call.HangUp();  // hanging up the call itself takes the port down
    EXPECT_EQ(port->Read(data.data(), data.size()), -1);
    EXPECT_EQ(modemToBus_.HangUps(), 1);
}

// Losing the device differs from losing the carrier: the last text is IDS_MODEM_LINE_CLOSED, and
// even the later HangUp adds no idle text.
TEST_F(ModemToUnit, DeviceThatGoesAwayClosesTheLine) {
    CModemCall& call = NewCall();
    ASSERT_NO_FATAL_FAILURE(Connect(call));
    auto port = call.TakePort();
    ASSERT_NE(port, nullptr);
    modemToBus_.RemoveDevice();
    // Waits until the modem is really offline, so the read below does not race with the removal.
    ASSERT_TRUE(modemToBus_.WaitFor([this] { return !modemToBus_.Online(); }, kLong));
    std::vector<BYTE> data;
    EXPECT_FALSE(ReadFromUnit(*port, &data));
    ASSERT_TRUE(rec_.WaitText(IDS_MODEM_LINE_CLOSED));
    EXPECT_TRUE(call.EndedEvent().Wait(kLong));
    port.reset();
    call.HangUp();
    EXPECT_EQ(rec_.Texts().back(), IDS_MODEM_LINE_CLOSED);
}

// The call must notice the lost carrier even though no one is reading from its port. After that
// TakePort gives null although the port was not handed over before.
TEST_F(ModemToUnit, HangUpBeforeThePortIsTakenEndsTheCall) {
    CModemCall& call = NewCall();
    ASSERT_NO_FATAL_FAILURE(Connect(call));
    modemToBus_.DropCarrier();
    EXPECT_TRUE(call.EndedEvent().Wait(kLong));
    ASSERT_TRUE(rec_.WaitText(IDS_MODEM_IDLE));
    const auto texts = rec_.Texts();
    EXPECT_EQ(std::vector<UINT>(texts.end() - 2, texts.end()),
              (std::vector<UINT>{IDS_MODEM_DISCONNECTED, IDS_MODEM_IDLE}));
    EXPECT_EQ(call.TakePort(), nullptr);
}

}  // namespace
