/*
 * Talks to units over a serial line, one text frame and one reply at a time, from a thread of its
 * own. ThreadProc waits for the bus window with CanTalkNow, lets PollStep choose the next frame,
 * sends it with SendFrame and collects the answer with Receive. The outcome passes through
 * CompleteReply and ProcessResponse into m_dwResult, which the next PollStep reads together with
 * m_dwState, m_dwAttempts and m_wUnitIndex to repeat, go on or change state. A session begins by
 * switching DTR and ends with an end broadcast, also when the thread is stopped. Start fills in
 * the shared fields before the thread runs, and Close releases them after it has joined.
 */
#include "links/ascii_link.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <poll.h>

#include "foundation/message_box.h"
#include "links/ascii_protocol.h"
#include "links/bus_window.h"
#include "links/link_thread.h"
#include "platform/clock.h"
#include "units/unit_common.h"

namespace {

// How long a wait begun at those readings has lasted: on the clock seam, but
// at least as long as in real time.
DWORD WaitedMs(DWORD tick0, std::int64_t real0) {
    // The longer time wins: a clock that jumped 500 ms ahead after 20 ms gives 500, and one that
    // stands still gives 20, so a wait ends either way. The unsigned subtraction stays right when
    // the tick count wraps.
    return std::max<DWORD>(platform::GetTickCount() - tick0, static_cast<DWORD>(platform::MsSince(real0)));
}

// Longest single wait inside the clock-following waits: short enough that a
// test clock running faster than real time is followed closely.
constexpr DWORD kWaitSliceMs = 10;

// The walk over the archived blocks of one read takes at most as many steps
// as an older-family unit has blocks.
constexpr int kMaxBlocksInRead = 88;

}  // namespace

CAsciiLink::CAsciiLink() = default;

// The thread runs on this object's members, so it must have ended before they are destroyed.
CAsciiLink::~CAsciiLink() { Close(); }

void CAsciiLink::AppendChecksum(std::string& frame) { ascii::AppendChecksum(frame); }

long CAsciiLink::SumHexDigits(const char* text, std::size_t length) { return ascii::SumHexDigits(text, length); }

// ---------------------------------------------------------------------------
// Open, Close, Wake

bool CAsciiLink::ValidSettings(const AsciiLinkSettings* r) const {
    // The record's size is that of this build's structure: the field layout
    // with 64-bit pointers is not the 32-bit one of 72 bytes.
    if (!r || r->size != kAsciiLinkSettingsSize) return false;
    if (!ValidBusTiming(r->accessPeriod, r->unitBand)) return false;
    if (!r->owner) return false;
    // SendFrame knows three ways: 0 writes the frame whole, 1 writes it by characters and takes
    // out their echo, 2 writes it by characters with a pause after each one.
    if (r->transmissionType > 2) return false;
    return true;
}

// Returns the link's handle, or 0 when the link already runs, the settings do not fit, the port
// does not open or the thread does not start. The settings are checked before the port is touched.
DWORD CAsciiLink::Open(const AsciiLinkSettings* settings) {
    if (m_thread.joinable() || !ValidSettings(settings)) return 0;
    LinkPort connected = m_connector ? m_connector(*settings) : OpenNamedPort(*settings);
    std::unique_ptr<platform::ISerialPort> port = std::move(connected.port);
    if (!port) return 0;
    return Start(settings, std::move(port));
}

// A connector set here takes the place of OpenNamedPort in later calls of Open; an empty one
// brings OpenNamedPort back.
void CAsciiLink::SetPortConnector(PortConnector connector) { m_connector = std::move(connector); }

// Takes over the port. The thread uses these fields without a lock, so they have to be complete
// before StartLinkThread is called.
DWORD CAsciiLink::Start(const AsciiLinkSettings* r, std::unique_ptr<platform::ISerialPort> port) {
    m_pPort = std::move(port);
    m_pPort->Purge(true, true);

    m_line = LinkLineOf(*r);
    m_dwWaitAfterSending = r->waitAfterSending;
    m_dwTransmissionType = r->transmissionType;
    m_dwCaptureOn = r->captureOn;
    m_strCaptureFile = r->captureFile ? r->captureFile : "";
    m_pOwner = r->owner;
    m_pUnit = nullptr;
    m_wUnitIndex = 0;
    m_dwState = ASCII_ST_START;
    m_dwResult = RESULT_NOREPLY;
    m_dwAttempts = 0;
    m_bSession = false;
    m_bWindowClosing = FALSE;
    m_bAwaitReply = false;
    m_bLeaving = false;
    m_frame.clear();
    m_dwReceived = 0;
    // Set back by the pause that SendFrame keeps after the last activity, so that the first frame
    // finds the pause already over.
    m_dwLastActivity = platform::GetTickCount() - m_line.waitBeforeSending;
    m_lastActivityAt = std::chrono::steady_clock::now() - std::chrono::milliseconds(m_line.waitBeforeSending);

    m_pReceive = std::make_unique<char[]>(kBufferSize);
    m_pBlockText = std::make_unique<char[]>(kBufferSize);
    // Manual reset keeps the stop set once it is given, so each later wait of the thread sees it
    // too. The wake likewise stays set until the thread resets it.
    m_pStop = std::make_unique<platform::Event>(platform::Event::ResetMode::Manual);
    m_pWake = std::make_unique<platform::Event>(platform::Event::ResetMode::Manual);

    // Both lines start at rest: DTR off, or on where its mode marks the
    // session by switching it off; RTS as its mode says.
    if (m_line.dtrMode != 4) m_pPort->SetDtr(m_line.dtrMode == 3);
    RtsRest();

    // A capture file that does not open does not stop the link: the owner is told and the flag is
    // cleared, which turns off the capture in sending and receiving.
    if (m_dwCaptureOn && !m_capture.Open(m_strCaptureFile)) {
        m_pOwner->ShowLinkMessage(IDS_ASCII_CAPTURE_FAILED, IDS_ASCII_ERROR_CAPTION, MB_OK | MB_ICONEXCLAMATION);
        m_dwCaptureOn = 0;
    }

    m_dwHandle = NextLinkHandle();
    Report(IDS_ASCII_CONNECTED, 0, 0, 0);
    try {
        m_thread = StartLinkThread(IDS_THREAD_ASCII_LINK, "AsciiLink", m_pOwner, m_dwHandle, [this] { ThreadProc(); });
    } catch (...) {
        // Undoes the start when no thread came up. m_thread stays unjoinable, so Open can be tried
        // again.
        ReleasePort();
        m_capture.Close();
        m_pOwner = nullptr;
        m_dwHandle = 0;
        return 0;
    }
    return m_dwHandle;
}

// The order matters: the stop is set, the thread is joined, and just then are the port, the events
// and the buffers it used released. The thread may still send its end broadcast before the join
// returns. A second call finds neither thread nor port and does nothing.
void CAsciiLink::Close() {
    if (!m_thread.joinable() && !m_pPort) return;
    if (m_pStop) m_pStop->Set();
    // Every wait of the thread is bounded, so it ends by itself.
    if (m_thread.joinable()) m_thread.join();
    // Has to come before m_pOwner is cleared, since Report is silent without an owner.
    Report(IDS_ASCII_DISCONNECTED, 0, 0, 0);
    m_pOwner = nullptr;
    m_pUnit = nullptr;
    ReleasePort();
    m_capture.Close();
    m_pStop.reset();
    m_pWake.reset();
    m_pReceive.reset();
    m_pBlockText.reset();
    m_frame.clear();
    m_dwHandle = 0;
}

// Cuts short the wait for the next bus window in WaitStopOrWakeFor; a session already running is
// not disturbed. Without an open link there is no event to set.
void CAsciiLink::Wake() {
    if (m_pWake) m_pWake->Set();
}

// The drain is given the reply time-out but at least 100 ms: a time-out of 40 gives 100, one of
// 300 gives 300.
void CAsciiLink::ReleasePort() {
    if (!m_pPort) return;
    // The session's end broadcast must reach the line: what is still on its
    // way out is sent, only what came in is dropped.
    m_pPort->Drain(static_cast<int>(std::max<DWORD>(m_line.replyTimeout, 100)));
    m_pPort->Purge(true, false);
    m_pPort.reset();
}

// ---------------------------------------------------------------------------
// Small helpers

void CAsciiLink::Report(UINT textId, WORD unit, DWORD n1, DWORD n2) {
    if (m_pOwner) m_pOwner->SetOperationStatus(textId, unit, n1, n2);
}

// Prepares the entry into a new state. PollStep adds 1 on each call, so a request first sent at
// attempt 1 is repeated at 2 and 3, and a check for more than 3 gives up after three sends.
// Clearing the result keeps the next state from taking the last acknowledgement as its own.
void CAsciiLink::Reset() {
    m_dwAttempts = 1;
    m_dwResult = RESULT_NOREPLY;
}

// Loops over the units count the index up from 0 and end at the first empty result.
LinkUnit<IAsciiUnit> CAsciiLink::UnitAt(WORD index) {
    return m_pOwner ? m_pOwner->GetUnitByIndex(index) : nullptr;
}

WORD CAsciiLink::UnitAddress(IAsciiUnit& unit) { return unit.Address(m_line.replyTimeout); }

// ok receives whether the unit gave its mask within the reply time-out. The pending checks skip a
// unit that did not.
WORD CAsciiLink::UnitCommandMask(IAsciiUnit& unit, bool* ok) {
    WORD mask = 0;
    const bool locked = unit.GetCommandMask(m_line.replyTimeout, &mask);
    if (ok) *ok = locked;
    return mask;
}

// For requests to one unit. m_bAwaitReply sends ThreadProc into Receive and lets PollStep mark the
// unit silent if no answer came. The expected length is that of the reply alone; SendFrame adds
// what the line will echo.
void CAsciiLink::PrepareRequest(std::string frame, DWORD expected) {
    m_frame = std::move(frame);
    m_dwExpected = expected;
    m_bAwaitReply = true;
}

// Modes 2 and 3 mark the session with opposite levels: 2 has DTR on during it and off at rest, 3
// the other way round. Other modes leave DTR alone here and in DtrRest.
void CAsciiLink::DtrSession() {
    if (m_line.dtrMode == 2) m_pPort->SetDtr(true);
    if (m_line.dtrMode == 3) m_pPort->SetDtr(false);
}

void CAsciiLink::DtrRest() {
    if (m_line.dtrMode == 2) m_pPort->SetDtr(false);
    if (m_line.dtrMode == 3) m_pPort->SetDtr(true);
}

void CAsciiLink::RtsSending() { SetDirectionLine(*m_pPort, ControlLine::Rts, m_line.rtsMode, true); }

void CAsciiLink::RtsRest() {
    SetDirectionLine(*m_pPort, ControlLine::Rts, m_line.rtsMode, false);
    // Without switching or handshake RTS stays off.
    if (!SwitchesDirection(m_line.rtsMode) && m_line.rtsMode != 4) m_pPort->SetRts(false);
}

// True when the link is to stop, also for a wait of 0 ms. The time is measured again after each
// slice: 25 ms on a steady clock are waits of 10, 10 and 5.
bool CAsciiLink::WaitStopFor(DWORD ms) {
    const DWORD tick0 = platform::GetTickCount();
    const std::int64_t real0 = platform::MonotonicMs();
    for (;;) {
        const DWORD elapsed = WaitedMs(tick0, real0);
        if (elapsed >= ms) return m_pStop->IsSet();
        if (m_pStop->Wait(static_cast<int>(std::min(ms - elapsed, kWaitSliceMs)))) return true;
    }
}

// True means stop and nothing else; a wake and the time-out both give false. The stop is looked at
// first, so it wins when both are set. The wake is left set for the caller to reset.
bool CAsciiLink::WaitStopOrWakeFor(DWORD ms) {
    const DWORD tick0 = platform::GetTickCount();
    const std::int64_t real0 = platform::MonotonicMs();
    for (;;) {
        if (m_pStop->IsSet()) return true;
        if (m_pWake->IsSet()) return false;
        const DWORD elapsed = WaitedMs(tick0, real0);
        if (elapsed >= ms) return false;
        // The result is the place in the list, 0 for the stop and 1 for the wake. Any other result
        // goes round the loop, where the time is measured anew.
        const int r = platform::WaitAny({m_pStop.get(), m_pWake.get()},
                                        static_cast<int>(std::min(ms - elapsed, kWaitSliceMs)));
        if (r == 0) return true;
        if (r == 1) return false;
    }
}

// Two clocks are kept: Receive measures a failing port's time-out by the tick count, and SendFrame
// times the pause before a frame by the steady clock.
void CAsciiLink::NoteActivity() {
    m_dwLastActivity = platform::GetTickCount();
    m_lastActivityAt = std::chrono::steady_clock::now();
}

// Does not watch the stop event, so the pauses around a frame keep their full length even while
// the link closes.
void CAsciiLink::Sleep(DWORD ms) {
    const DWORD tick0 = platform::GetTickCount();
    const std::int64_t real0 = platform::MonotonicMs();
    for (;;) {
        const DWORD elapsed = WaitedMs(tick0, real0);
        if (elapsed >= ms) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min(ms - elapsed, kWaitSliceMs)));
    }
}

// ---------------------------------------------------------------------------
// Bus window

DWORD CAsciiLink::BusPosition() { return ::BusPosition(platform::GetLocalTime(), m_line.period); }

// TRUE when a frame may go out now, else *wait holds the milliseconds until the next try. The
// first call inside the window begins the session, switches DTR and asks for the lead time, so the
// caller has to call again after waiting. Outside the window m_bWindowClosing tells PollStep to
// wind the session up.
BOOL CAsciiLink::CanTalkNow(DWORD* wait) {
    DWORD w = BusTalkWait(BusPosition(), m_line.period, m_line.unitBand, 4 * m_line.waitBeforeSending);
    if (w != 0) {
        m_bWindowClosing = TRUE;
        if (m_bSession) w = 0;  // the session goes on and ends itself
    } else {
        m_bWindowClosing = FALSE;
        const DWORD now = platform::GetTickCount();
        if (!m_bSession) {
            m_bSession = true;
            m_dwSessionStart = now;
            DtrSession();
            w = kSessionLeadMs;
        } else if (now - m_dwSessionStart < kSessionLeadMs) {
            // Asks for the rest of the lead time: 30 ms after the session's start it is
            // kSessionLeadMs less 30.
            w = kSessionLeadMs - (now - m_dwSessionStart);
        }
    }
    Report(IDS_ASCII_WAITING, 0, 0, 0);
    *wait = w;
    return w == 0;
}

DWORD CAsciiLink::TimeToNextWindow() {
    const DWORD pos = BusPosition();
    Report(IDS_ASCII_CONNECTED, 0, 0, 0);
    return BusTimeToNextWindow(pos, m_line.period, m_line.unitBand);
}

BOOL CAsciiLink::HasPendingWork() { return HasPendingWrite() || HasPendingRead(); }

// Units marked as not answering are passed over. Otherwise ASCII_ST_END would keep returning to
// the write and read states for a dead unit as long as the window is open. HasPendingWrite follows
// the same rule.
BOOL CAsciiLink::HasPendingRead() {
    for (WORD i = 0;; ++i) {
        LinkUnit<IAsciiUnit> unit = UnitAt(i);
        if (!unit) return FALSE;
        bool ok = false;
        const WORD mask = UnitCommandMask(*unit, &ok);
        if (ok && !(mask & UNITSTATE_NOTANSWERING) && unit->HasPendingRead()) return TRUE;
    }
}

BOOL CAsciiLink::HasPendingWrite() {
    for (WORD i = 0;; ++i) {
        LinkUnit<IAsciiUnit> unit = UnitAt(i);
        if (!unit) return FALSE;
        bool ok = false;
        const WORD mask = UnitCommandMask(*unit, &ok);
        if (ok && !(mask & UNITSTATE_NOTANSWERING) && unit->HasPendingWrite()) return TRUE;
    }
}

// ---------------------------------------------------------------------------
// Sending

BOOL CAsciiLink::SendFrame() {
    // Sends m_frame; FALSE when the line did not become ready, bytes came in while it waited, or a
    // write failed. The count of received characters is cleared first, because character-wise
    // sending may already put the start of the reply into m_pReceive.
    m_dwReceived = 0;
    if (m_frame.empty()) {
        if (!m_bSession) {
            Sleep(m_line.waitBeforeSending);
            DtrRest();
        }
        return FALSE;
    }

    // Hardware handshake before the direction is switched.
    auto lineReady = [this] {
        // CTS and DSR count only where the settings ask for them; with neither asked for, the line
        // is ready at once.
        return !((m_line.waitCts && !m_pPort->Cts()) || (m_line.waitDsr && !m_pPort->Dsr()));
    };
    if (!lineReady()) {
        const DWORD tick0 = platform::GetTickCount();
        const std::int64_t real0 = platform::MonotonicMs();
        while (!lineReady()) {
            if (WaitedMs(tick0, real0) >= m_line.replyTimeout) return FALSE;
            platform::WaitFd fd{m_pPort->ReadFd(), POLLIN};
            // While leaving, the stop event is already set and would end the wait at once, so it
            // is left out of the list. For the same reason a result of 0 means the stop only when
            // not leaving.
            const int r = m_bLeaving ? platform::WaitAnyFd({}, &fd, 1, kWaitSliceMs)
                                     : platform::WaitAnyFd({m_pStop.get()}, &fd, 1, kWaitSliceMs);
            if (!m_bLeaving && r == 0) return FALSE;
            if (r >= 0 && (fd.revents & POLLIN)) return FALSE;
        }
    }

    // Timed to the microsecond from the last byte: a tick count would cut the
    // wait short at a tick boundary and add to it the work done since then.
    const auto sendAt = m_lastActivityAt + std::chrono::milliseconds(m_line.waitBeforeSending);
    if (std::chrono::steady_clock::now() < sendAt) std::this_thread::sleep_until(sendAt);
    RtsSending();

    const BYTE* bytes = reinterpret_cast<const BYTE*>(m_frame.data());
    const std::size_t size = m_frame.size();
    bool sent = true;
    if (m_dwTransmissionType == 0) {
        sent = m_pPort->Write(bytes, size, static_cast<int>(std::max<DWORD>(m_line.replyTimeout, 100)));
        if (sent && m_line.fifo) m_pPort->Drain(static_cast<int>(m_line.replyTimeout / 2));
        if (!sent) {
            // The line error and the unsent output of the failed frame are cleared so that they do
            // not carry over into the next one.
            m_pPort->TakeLineError();
            m_pPort->Purge(false, true);
        }
        // The frame's own echo arrives ahead of the reply.
        m_dwExpected += static_cast<DWORD>(size);
    } else {
        std::size_t echoed = 0;
        for (std::size_t i = 0; i < size; ++i) {
            if (!m_pPort->Write(bytes + i, 1, static_cast<int>(std::max<DWORD>(m_line.replyTimeout, 100)))) {
                m_pPort->TakeLineError();
                sent = false;
                break;
            }
            if (m_dwTransmissionType == 2) {
                Sleep(m_dwWaitAfterSending);
                continue;
            }
            // Echo removal: what equals the next character sent is the
            // line's echo; the rest is the reply coming early.
            platform::WaitFd fd{m_pPort->ReadFd(), POLLIN};
            platform::WaitAnyFd({}, &fd, 1, static_cast<int>(4 * m_dwWaitAfterSending));
            char in[kBufferSize];
            const int n = m_pPort->Read(reinterpret_cast<BYTE*>(in), sizeof in);
            m_pPort->TakeLineError();  // a damaged echo is dropped like any echo
            for (int k = 0; k < n; ++k) {
                const signed char c = static_cast<signed char>(in[k]);
                // The character is compared as signed, so bytes from 0x80 up are negative and are
                // dropped together with the control characters below 13; a carriage return, 13,
                // stays.
                if (c < 13) continue;
                if (echoed < size && in[k] == m_frame[echoed]) {
                    ++echoed;
                    continue;
                }
                // A character that is no echo is kept for Receive. The last place of the buffer
                // stays free, as it does there.
                if (m_dwReceived < kBufferSize - 1) m_pReceive[m_dwReceived++] = in[k];
            }
        }
        // Echo not yet seen will still arrive ahead of the reply, so Receive must wait for that
        // much more: a frame of 12 characters with 10 echoed adds 2.
        if (m_dwTransmissionType == 1) m_dwExpected += static_cast<DWORD>(size - std::min(echoed, size));
    }

    NoteActivity();
    if (m_dwCaptureOn) {
        m_capture.WriteText(m_frame.data(), size);
        m_capture.WriteLineEnd();
    }
    // Holds the direction at sending for the set time; RtsRest turns the line round only after it.
    if (m_dwWaitAfterSending) Sleep(m_dwWaitAfterSending);
    RtsRest();
    if (!m_bSession) {
        // The end broadcast has just gone out.
        Sleep(m_line.waitBeforeSending);
        DtrRest();
    }
    return sent ? TRUE : FALSE;
}

// Reads away the line's echo of a frame that nobody answers, so that it is not taken for part of
// the next reply. The characters are counted, not compared, and no more than length are taken. A
// line without echo costs one reply time-out, measured in real time.
void CAsciiLink::AbsorbEcho(std::size_t length) {
    std::size_t got = 0;
    char in[kBufferSize];
    const std::int64_t real0 = platform::MonotonicMs();
    while (got < length) {
        const DWORD elapsed = static_cast<DWORD>(platform::MsSince(real0));
        if (elapsed >= m_line.replyTimeout) break;
        platform::WaitFd fd{m_pPort->ReadFd(), POLLIN};
        const int r = platform::WaitAnyFd({}, &fd, 1, static_cast<int>(m_line.replyTimeout - elapsed));
        if (r == platform::kWaitTimeout || r == platform::kWaitFailed) break;
        const int n = m_pPort->Read(reinterpret_cast<BYTE*>(in), std::min(sizeof in, length - got));
        if (n < 0) break;
        if (n == 0) continue;
        if (m_dwCaptureOn) m_capture.WriteText(in, static_cast<std::size_t>(n));
        got += static_cast<std::size_t>(n);
    }
    m_pPort->TakeLineError();
    if (got && m_dwCaptureOn) m_capture.WriteLineEnd();
    NoteActivity();
}

// No Receive follows a broadcast, so the echo of a frame written whole is absorbed here. The
// fields are cleared afterwards because SendFrame has added the echo to m_dwExpected and a later
// request must not inherit it.
BOOL CAsciiLink::SendBroadcast(std::string_view frame) {
    m_frame.assign(frame);
    m_dwExpected = 0;
    const BOOL sent = SendFrame();
    if (sent && m_dwTransmissionType == 0) AbsorbEcho(frame.size());
    m_frame.clear();
    m_dwExpected = 0;
    m_dwReceived = 0;
    return sent;
}

// ---------------------------------------------------------------------------
// Time synchronisation

bool CAsciiLink::TimeSyncFits(DWORD timeToNextWindow, DWORD unitBand) {
    // The time left must be greater than the unit band and the lead together; an equal time does
    // not fit.
    return timeToNextWindow > unitBand + kTimeSyncLeadMs;
}

// Sends the prepare broadcast at second 45 and the time and year at second 58. FALSE means that
// the link is to stop and the sequence was left unfinished.
BOOL CAsciiLink::RunTimeSync() {
    SYSTEMTIME now = platform::GetLocalTime();
    DWORD inMinute = static_cast<DWORD>(now.wSecond) * 1000 + now.wMilliseconds;
    // At second 10 the wait is 35000 ms. At second 50 this minute's mark has passed, so it is
    // 10000 to the full minute and 45000 more, 55000 in all.
    const DWORD to45 = inMinute <= 45000 ? 45000 - inMinute : 60000 - inMinute + 45000;
    if (WaitStopFor(to45)) return FALSE;
    SendBroadcast(ascii::ASCII_BC_SYNC_PREPARE);

    now = platform::GetLocalTime();
    inMinute = static_cast<DWORD>(now.wSecond) * 1000 + now.wMilliseconds;
    const DWORD to58 = inMinute <= 58000 ? 58000 - inMinute : 0;
    if (WaitStopFor(to58)) return FALSE;
    // The clock is read again after the wait. One value serves both broadcasts, so time and year
    // belong to the same moment even when the year is about to change.
    const SYSTEMTIME minute = ascii::NextFullMinute(platform::GetLocalTime());
    SendBroadcast(ascii::BuildTimeBroadcast(minute));
    SendBroadcast(ascii::BuildYearBroadcast(minute));
    return TRUE;
}

// ---------------------------------------------------------------------------
// Poll step

BOOL CAsciiLink::PollStep() {
    // Chooses the next frame from the state and the last result. Each pass of the loop either
    // changes the state and goes round again or returns TRUE with a frame in m_frame; FALSE means
    // stop. m_dwAttempts is counted up before the states look at it, so it already stands for the
    // send about to be made.
    ++m_dwAttempts;
    m_frame.clear();
    m_dwExpected = 0;
    // Only an addressed request can go unanswered; a broadcast asks nobody.
    if (m_dwResult == RESULT_NOREPLY && m_bAwaitReply) MarkUnitSilent();
    m_bAwaitReply = false;

    for (;;) {
        if (m_pStop->IsSet()) return FALSE;
        switch (m_dwState) {
            case ASCII_ST_START: {
                Reset();
                m_dwState = ASCII_ST_TIME_SYNC;
                m_wBlockAddress = 0;
                m_wBlockLength = 0;
                m_dwBlockOffset = 0;
                m_dwExpected = 0;
                if (m_bWindowClosing) {
                    m_dwState = ASCII_ST_END;
                    break;
                }
                m_wPendingCommands = 0;
                for (WORD i = 0;; ++i) {
                    LinkUnit<IAsciiUnit> unit = UnitAt(i);
                    if (!unit) break;
                    const WORD mask = UnitCommandMask(*unit);
                    // Time sync and consumption reset go out as broadcasts, so the masks are
                    // joined: one answering unit that wants the command is enough to start it.
                    if (!(mask & UNITSTATE_NOTANSWERING)) m_wPendingCommands |= mask;
                }
                m_wUnitIndex = 0;
                break;
            }

            case ASCII_ST_TIME_SYNC: {
                // Started just after second 45, RunTimeSync waits nearly 60 s for the next 45 and
                // 13 s more for 58, so it runs only if the time to the next window allows it. If
                // not, the units' own masks are untouched here and the next ASCII_ST_START
                // collects them again.
                const bool fits =
                    (m_wPendingCommands & UNITCMD_SYNCTIME) && TimeSyncFits(TimeToNextWindow(), m_line.unitBand);
                if (fits) {
                    Report(IDS_ASCII_SYNC, 0, 0, 0);
                    if (!RunTimeSync()) return FALSE;
                    m_wUnitIndex = 0;
                    m_dwState = ASCII_ST_SYNC_CHECK;
                    break;
                }
                Reset();
                m_dwState = m_bWindowClosing ? ASCII_ST_END : ASCII_ST_RESET;
                break;
            }

            case ASCII_ST_SYNC_CHECK:
            case ASCII_ST_RESET_CHECK: {
                const bool sync = m_dwState == ASCII_ST_SYNC_CHECK;
                // A broadcast has no reply, so each unit is then asked in turn whether it took the
                // command. The next unit follows on an acknowledgement or after three sends
                // without one.
                if (m_dwResult == RESULT_ACK || m_dwAttempts > 3) {
                    ++m_wUnitIndex;
                    m_dwAttempts = 1;
                }
                if (LinkUnit<IAsciiUnit> unit = UnitAt(m_wUnitIndex)) {
                    m_pUnit = unit;
                    const WORD address = UnitAddress(*unit);
                    Report(sync ? IDS_ASCII_SYNC : IDS_ASCII_RESET, address, 0, 0);
                    PrepareRequest(ascii::BuildCheck(address), ascii::kCommandReplyLength);
                    return TRUE;
                }
                Reset();
                m_wUnitIndex = 0;
                m_dwState = m_bWindowClosing ? ASCII_ST_END : sync ? ASCII_ST_RESET : ASCII_ST_WRITE_START;
                break;
            }

            case ASCII_ST_RESET:
                if (m_wPendingCommands & UNITCMD_RESETCONSUMPTION) {
                    Report(IDS_ASCII_RESET, 0, 0, 0);
                    SendBroadcast(ascii::ASCII_BC_RESET_CONSUMPTION);
                    m_wUnitIndex = 0;
                    m_dwState = ASCII_ST_RESET_CHECK;
                    break;
                }
                Reset();
                m_dwState = m_bWindowClosing ? ASCII_ST_END : ASCII_ST_WRITE_START;
                break;

            case ASCII_ST_WRITE_START: {
                if (m_dwResult == RESULT_ACK) {
                    Reset();
                    // The words start with the unit's first marked block, never
                    // with an address left over from a read or another unit.
                    m_wBlockAddress = 0;
                    m_dwBlockOffset = 0;
                    // A unit that has accepted the write start is still sent the write end when
                    // the window closes, instead of being left in the middle.
                    m_dwState = m_bWindowClosing ? ASCII_ST_WRITE_END : ASCII_ST_WRITE_WORDS;
                    break;
                }
                if (m_dwAttempts > 3) {
                    ++m_wUnitIndex;
                    m_dwAttempts = 1;
                }
                LinkUnit<IAsciiUnit> unit;
                // Units with nothing to write are skipped, and the count starts again because the
                // next request goes to another unit.
                while ((unit = UnitAt(m_wUnitIndex)) != nullptr && !unit->HasPendingWrite()) {
                    ++m_wUnitIndex;
                    m_dwAttempts = 1;
                }
                if (unit) {
                    m_pUnit = unit;
                    const WORD address = UnitAddress(*unit);
                    Report(IDS_ASCII_WRITING, address, 0, 0);
                    PrepareRequest(ascii::BuildWriteStart(address), ascii::kCommandReplyLength);
                    return TRUE;
                }
                Reset();
                m_wUnitIndex = 0;
                m_dwState = ASCII_ST_READ_START;
                // Requests made so far are still found by HasPendingWork, both in ASCII_ST_END and
                // before ThreadProc waits, so the wake can be dropped. One set after this point
                // stays and ends that wait.
                m_pWake->Reset();
                break;
            }

            case ASCII_ST_WRITE_WORDS: {
                // A block cut off here keeps its write request, since ClearWriteRequest is not
                // reached, and is later sent again from its first word.
                if (m_bWindowClosing || !m_pUnit) {
                    Reset();
                    m_wBlockAddress = 0;
                    m_dwState = ASCII_ST_WRITE_END;
                    break;
                }
                // This acknowledgement belongs to the word last sent; the one for the write start
                // was cleared by Reset before this state was entered.
                if (m_dwResult == RESULT_ACK) {
                    m_dwAttempts = 1;
                    m_dwBlockOffset += 2;
                    if (m_dwBlockOffset >= m_wBlockLength) {
                        // The unit has the whole block. A change made while it
                        // travelled keeps the block marked for the next write.
                        const DWORD wait = m_line.replyTimeout;
                        if (m_pUnit->BlockTextIs(m_wBlockAddress, m_pBlockText.get(), m_wBlockLength, wait))
                            m_pUnit->ClearWriteRequest(m_wBlockAddress);
                        m_wBlockAddress = 0;
                    }
                } else if (m_dwAttempts > 3) {
                    m_dwAttempts = 1;
                    m_wBlockAddress = 0;
                    // A silent unit is left at once for the next one. A unit that did answer, but
                    // not with an acknowledgement, is first sent the write end.
                    if (m_dwResult == RESULT_NOREPLY) {
                        ++m_wUnitIndex;
                        m_dwState = ASCII_ST_WRITE_START;
                    } else {
                        m_dwState = ASCII_ST_WRITE_END;
                    }
                    break;
                }
                // Address 0 stands for no block loaded. That is why a block offered at address 0
                // is taken below as the end of the work, the same as an empty one.
                if (m_wBlockAddress == 0) {
                    m_dwBlockOffset = 0;
                    WORD address = 0;
                    WORD length = static_cast<WORD>(kBufferSize - 1);
                    char* text = m_pBlockText.get();
                    std::memset(text, 0, kBufferSize);
                    if (!m_pUnit->GetNextWriteBlock(&address, &text, &length) || length == 0 || address == 0) {
                        Reset();
                        m_dwState = ASCII_ST_WRITE_END;
                        break;
                    }
                    m_wBlockAddress = address;
                    m_wBlockLength = length;
                }
                const WORD unitAddress = UnitAddress(*m_pUnit);
                // Each word carries two characters. A block at 0x100 with 6 characters goes out as
                // words 0x100, 0x101 and 0x102 at offsets 0, 2 and 4; at offset 2 the report shows
                // (6 - 2) / 2 = 2 words left.
                const WORD wordAddress = static_cast<WORD>(m_wBlockAddress + m_dwBlockOffset / 2);
                Report(IDS_ASCII_WRITING, unitAddress, wordAddress, (m_wBlockLength - m_dwBlockOffset) / 2);
                const char* text = m_pBlockText.get();
                PrepareRequest(ascii::BuildWriteWord(unitAddress, wordAddress, text[m_dwBlockOffset],
                                                     text[m_dwBlockOffset + 1]),
                               ascii::kCommandReplyLength);
                return TRUE;
            }

            case ASCII_ST_WRITE_END:
                // The write end is sent twice at most; then the next unit follows whether or not
                // it was acknowledged.
                if (m_dwResult == RESULT_ACK || m_dwAttempts > 2 || !m_pUnit) {
                    m_dwAttempts = 1;
                    ++m_wUnitIndex;
                    // Without this ASCII_ST_WRITE_START would take the acknowledgement of the
                    // write end for that of a write start and send words to a unit that was not
                    // asked.
                    m_dwResult = RESULT_NOREPLY;
                    m_dwState = (m_bWindowClosing && HasPendingWrite()) ? ASCII_ST_END : ASCII_ST_WRITE_START;
                    break;
                }
                {
                    const WORD address = UnitAddress(*m_pUnit);
                    Report(IDS_ASCII_WRITING, address, 0xFFF, 0);
                    PrepareRequest(ascii::BuildWriteEnd(address), ascii::kCommandReplyLength);
                }
                return TRUE;

            case ASCII_ST_READ_START: {
                if (m_dwResult == RESULT_ACK) {
                    Reset();
                    // No end frame follows a read, so a closing window leads straight to the end
                    // of the session.
                    m_dwState = m_bWindowClosing ? ASCII_ST_END : ASCII_ST_READ_BLOCKS;
                    break;
                }
                if (m_dwAttempts > 3) {
                    ++m_wUnitIndex;
                    m_dwAttempts = 1;
                }
                LinkUnit<IAsciiUnit> unit;
                while ((unit = UnitAt(m_wUnitIndex)) != nullptr && !unit->HasPendingRead()) {
                    ++m_wUnitIndex;
                    m_dwAttempts = 1;
                }
                if (unit) {
                    m_pUnit = unit;
                    const WORD address = UnitAddress(*unit);
                    Report(IDS_ASCII_READING, address, 0, 0);
                    PrepareRequest(ascii::BuildReadStart(address), ascii::kCommandReplyLength);
                    return TRUE;
                }
                Reset();
                m_dwState = ASCII_ST_END;
                break;
            }

            case ASCII_ST_READ_BLOCKS: {
                if (m_dwResult == RESULT_ACK || m_dwAttempts > 3) {
                    // A unit that keeps answering damaged data must not keep
                    // the others from their turn: after the last attempt the
                    // next unit follows, whatever the reply was.
                    if (m_dwResult != RESULT_ACK) ++m_wUnitIndex;
                    Reset();
                    // After an acknowledged read the index stays, so ASCII_ST_READ_START looks at
                    // the same unit again and fetches its further blocks before moving on.
                    m_dwState = (m_bWindowClosing && HasPendingRead()) ? ASCII_ST_END : ASCII_ST_READ_START;
                    break;
                }
                WORD address = 0;
                WORD count = ascii::kMaxReadBytes;
                if (m_pUnit && m_pUnit->GetNextReadRequest(&address, &count) && count > 0) {
                    const unsigned blocks = ascii::BlocksForBytes(count);
                    const WORD bytes = static_cast<WORD>(blocks * ascii::kReadBlockBytes);
                    DWORD shown = bytes;
                    // Limits the count shown, not the one asked for, to the end of the 0x100 page:
                    // 0x20 bytes at 0x2F0 are shown as 0x10.
                    if ((address & 0xFF) + shown > 0x100) shown = 0x100 - (address & 0xFF);
                    // Kept for ProcessResponse, which stores the reply's data under this address.
                    m_wBlockAddress = address;
                    m_wBlockLength = bytes;
                    const WORD unitAddress = UnitAddress(*m_pUnit);
                    Report(IDS_ASCII_READING, unitAddress, address, shown);
                    PrepareRequest(ascii::BuildReadBlocks(unitAddress, address, blocks),
                                   static_cast<DWORD>(ascii::BlockReadReplyLength(blocks)));
                    // While reading, this field holds the received length at which Receive next
                    // reports progress: first at 12 characters, then 64 after each report.
                    m_dwBlockOffset = 12;
                    return TRUE;
                }
                ++m_wUnitIndex;
                Reset();
                m_dwState = m_bWindowClosing ? ASCII_ST_END : ASCII_ST_READ_START;
                break;
            }

            case ASCII_ST_END:
            default:
                // Work that came up during the session is done in the same session while the
                // window is open.
                if (!m_bWindowClosing && HasPendingWork()) {
                    Reset();
                    m_wUnitIndex = 0;
                    m_dwState = ASCII_ST_WRITE_START;
                    break;
                }
                Report(IDS_ASCII_END, 0, 0, 0);
                m_frame.assign(ascii::ASCII_BC_END);
                m_bAwaitReply = false;
                m_dwState = ASCII_ST_START;
                // Cleared before the frame goes out: SendFrame then puts DTR to rest after it, and
                // ThreadProc goes on to the wait for the next window instead of to Receive.
                m_bSession = false;
                m_dwExpected = 0;
                m_bWindowClosing = FALSE;
                return TRUE;
        }
    }
}

// ---------------------------------------------------------------------------
// Replies

void CAsciiLink::Receive() {
    // Collects a reply until the expected length is there, the buffer is full or the line stays
    // silent for the reply time-out, which starts anew with each arrival. Characters that
    // SendFrame kept already count. If nothing arrives the result stays RESULT_NOREPLY, and the
    // next PollStep marks the unit silent.
    m_dwResult = RESULT_NOREPLY;
    const DWORD progressStep = 64;
    for (;;) {
        if (m_dwReceived > 0 && (m_dwReceived >= m_dwExpected || m_dwReceived >= kBufferSize - 1)) {
            CompleteReply();
            return;
        }
        platform::WaitFd fd{m_pPort->ReadFd(), POLLIN};
        const int r = platform::WaitAnyFd({m_pStop.get()}, &fd, 1, static_cast<int>(m_line.replyTimeout));
        if (r == 0) return;  // stopped
        if (r == platform::kWaitTimeout) {
            // A reply shorter than expected is judged as it stands once the line has gone quiet.
            if (m_dwReceived > 0) CompleteReply();
            return;
        }
        int n = -1;
        if (r != platform::kWaitFailed && (fd.revents & POLLIN))
            n = m_pPort->Read(reinterpret_cast<BYTE*>(m_pReceive.get()) + m_dwReceived,
                              kBufferSize - 1 - m_dwReceived);
        if (n < 0 || (n == 0 && (fd.revents & (POLLERR | POLLHUP | POLLNVAL)))) {
            // The port failed: keep trying until the reply time-out since the
            // last activity has passed, then take it as the time-out.
            if (platform::GetTickCount() - m_dwLastActivity < m_line.replyTimeout) {
                // Pauses a quarter of the time-out between tries, 50 ms for 200, and at least 1 ms
                // so that a very short time-out does not make the loop spin.
                if (WaitStopFor(std::max<DWORD>(m_line.replyTimeout / 4, 1))) return;
                continue;
            }
            if (m_dwReceived > 0) CompleteReply();
            return;
        }
        // Matters when no character is kept: the unit is then asked again without being marked
        // silent. Otherwise CompleteReply sets the result from the text.
        if (m_pPort->TakeLineError()) m_dwResult = RESULT_REFUSED;
        if (n == 0) continue;
        NoteActivity();
        m_dwReceived += static_cast<DWORD>(n);
        if (m_dwState == ASCII_ST_READ_BLOCKS && m_dwReceived >= m_dwBlockOffset && m_dwReceived < m_dwExpected &&
            m_pUnit) {
            const DWORD rest = (m_dwExpected - m_dwReceived) / 2;
            // With a block at 0x200 of 64 bytes, 140 characters expected and 60 received, rest is
            // 40 and the report names 0x218. The comparison keeps the unsigned difference from
            // going below 0.
            const DWORD at = m_wBlockAddress + m_wBlockLength > rest ? m_wBlockAddress + m_wBlockLength - rest : 0;
            Report(IDS_ASCII_READING, UnitAddress(*m_pUnit), at, rest);
            m_dwBlockOffset = m_dwReceived + progressStep;
        }
    }
}

void CAsciiLink::CompleteReply() {
    const char* text = m_pReceive.get();
    if (m_dwCaptureOn) {
        m_capture.WriteText(text, m_dwReceived);
        m_capture.WriteLineEnd();
    }
    // The echo of a frame written whole stands ahead of the reply in the buffer, so the reply has
    // to be looked for. Text without a start counts as no reply.
    const std::size_t at = ascii::FindReplyStart(text, m_dwReceived);
    if (at == std::string::npos) {
        m_dwResult = RESULT_NOREPLY;
    } else {
        m_nReplyStart = at;
        m_nReplyLength = m_dwReceived - at;
        ProcessResponse(text + at, m_nReplyLength);
    }
    m_dwReceived = 0;
}

// Judges the reply by the state that asked for it and leaves only a result; PollStep makes the
// change of state. RESULT_REFUSED makes PollStep repeat the request without marking the unit
// silent, because something did come back.
void CAsciiLink::ProcessResponse(const char* reply, std::size_t length) {
    const bool ack = ascii::IsAcknowledgement(reply, length);
    switch (m_dwState) {
        case ASCII_ST_SYNC_CHECK:
            if (ack) {
                MarkUnitAnswered(UNITCMD_SYNCTIME);
                m_dwResult = RESULT_ACK;
            } else {
                m_dwResult = RESULT_REFUSED;
            }
            break;
        case ASCII_ST_RESET_CHECK:
            if (ack) {
                MarkUnitAnswered(UNITCMD_RESETCONSUMPTION);
                m_dwResult = RESULT_ACK;
            } else {
                m_dwResult = RESULT_REFUSED;
            }
            break;
        case ASCII_ST_WRITE_START:
        case ASCII_ST_WRITE_WORDS:
        case ASCII_ST_WRITE_END:
        case ASCII_ST_READ_START:
            if (ack) {
                MarkUnitAnswered(0);
                m_dwResult = RESULT_ACK;
            } else {
                m_dwResult = RESULT_REFUSED;
            }
            break;
        case ASCII_ST_READ_BLOCKS: {
            if (!ack) {
                // Unlike in the other states, a read answered without an acknowledgement counts as
                // no reply, so PollStep also marks the unit silent.
                m_dwResult = RESULT_NOREPLY;
                break;
            }
            MarkUnitAnswered(0);
            m_dwResult = RESULT_ACK;
            std::size_t offset = 0, count = 0;
            if (!m_pUnit || !ascii::ParseBlockReadReply(reply, length, &offset, &count)) {
                // The unit has answered and is marked so, but data that does not parse is not
                // stored and the same blocks are asked for again.
                m_dwResult = RESULT_REFUSED;
                break;
            }
            BOOL archive = FALSE;
            const BOOL changed =
                m_pUnit->StoreReceivedData(m_wBlockAddress, reply + offset, static_cast<WORD>(count), &archive);
            if (m_pOwner) m_pOwner->NotifyViews(m_wBlockAddress, changed);
            if (archive && m_pOwner) {
                // Two counted units make one address, so 64 from 0x200 end at 0x220.
                // FindBlockWithin narrows address and size to a block inside the rest, and the
                // walk goes on behind it: a block at 0x208 of size 8 continues at 0x210. A size of
                // 0 ends the walk, which would otherwise stand still.
                const DWORD end = m_wBlockAddress + count / 2;
                DWORD from = m_wBlockAddress;
                for (int guard = 0; from < end && guard < kMaxBlocksInRead; ++guard) {
                    WORD address = static_cast<WORD>(from);
                    WORD size = static_cast<WORD>(end - from);
                    if (!m_pUnit->FindBlockWithin(&address, &size) || size == 0) break;
                    m_pOwner->ArchiveUnitRecord(m_pUnit.get(), address);
                    from = static_cast<DWORD>(address) + size;
                }
            }
            break;
        }
        default:
            break;
    }
}

// bits names the command the unit has confirmed, or is 0 for a plain answer. The views are told
// only if MarkAnswered reports true.
void CAsciiLink::MarkUnitAnswered(WORD bits) {
    if (!m_pUnit) return;
    if (m_pUnit->MarkAnswered(bits, m_line.replyTimeout) && m_pOwner) m_pOwner->NotifyViews(0, FALSE);
}

void CAsciiLink::MarkUnitSilent() {
    Report(IDS_ASCII_ERROR, 0, 0, 0);
    // PollStep calls this before its states can move the index on, so the index still names the
    // unit that was asked.
    LinkUnit<IAsciiUnit> unit = UnitAt(m_wUnitIndex);
    if (!unit) return;
    if (unit->MarkMissed(m_line.replyTimeout) && m_pOwner) m_pOwner->NotifyViews(0, FALSE);
}

// ---------------------------------------------------------------------------
// Thread

void CAsciiLink::ThreadProc() {
    // One round waits for permission, sends a frame and, if it was a request, receives the reply.
    // The stop is checked between the steps, since each of them can return because of it.
    bool receiving = false;
    for (;;) {
        if (m_pStop->IsSet()) break;
        if (!receiving) {
            DWORD wait = 0;
            bool stopped = false;
            // Asked again after each wait, because a first call inside the window only begins the
            // session and its lead time.
            while (!CanTalkNow(&wait))
                if (WaitStopFor(wait)) {
                    stopped = true;
                    break;
                }
            if (stopped) break;
            PollStep();
            if (m_pStop->IsSet()) break;
            const BOOL sent = SendFrame();
            if (m_bSession) {
                if (!sent) {
                    // A frame that was not sent says nothing about the unit: this result and the
                    // cleared flag keep PollStep from marking it silent, while the attempt still
                    // counts.
                    m_dwResult = RESULT_REFUSED;
                    m_bAwaitReply = false;
                    continue;
                }
                if (!m_bAwaitReply) continue;
                receiving = true;
            } else {
                if (sent && m_dwTransmissionType == 0) AbsorbEcho(m_frame.size());
                m_frame.clear();
                // With work left the thread goes back to CanTalkNow, which itself waits for the
                // window, so the longer wait below is skipped.
                if (HasPendingWork()) continue;
                if (WaitStopOrWakeFor(TimeToNextWindow())) break;
                m_pWake->Reset();
                continue;
            }
        }
        Receive();
        receiving = false;
    }
    // A session that was begun (DTR switched) is always ended on the line.
    if (m_dwState != ASCII_ST_START || m_bSession) {
        // The stop is already set here; the flag lets SendFrame still wait for CTS or DSR.
        // Clearing m_bSession makes it put DTR to rest after the broadcast.
        m_bLeaving = true;
        m_bSession = false;
        m_frame.assign(ascii::ASCII_BC_END);
        SendFrame();
    }
}
