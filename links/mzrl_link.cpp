/*
 * Polls a list of bus units from one thread, one request and answer at a time. RunLoop waits for
 * the bus window, lets PollStep choose and build a frame, sends it with SendFrame and feeds the
 * reply to the parser, whose sink calls ProcessResponse. The verdict, attempt count and frame
 * length carry the outcome of one exchange into the next PollStep, which repeats the frame, goes
 * on with the unit or moves to the next one. SetUnitList must come before Open; Open starts the
 * thread, and Close joins it before freeing what it uses.
 */
#include "links/mzrl_link.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <poll.h>

#include "foundation/message_box.h"
#include "links/bus_window.h"
#include "links/link_thread.h"
#include "platform/clock.h"

namespace {

constexpr WORD kNoUnit = 0xFFFF;

// Low byte first: the bytes 34 12 give 0x1234. The caller checks that two bytes are there.
WORD Le16(const BYTE* p) { return static_cast<WORD>(p[0] | p[1] << 8); }

// Ticks are compared as unsigned differences, which stay right when the counter wraps.
DWORD Now() { return platform::GetTickCount(); }

}  // namespace

// Hands the parser's findings to the link: capture line ends and frames.
class CMzrlLink::ParserSink : public CMzrlParser::Sink {
public:
    explicit ParserSink(CMzrlLink& link) : link_(link) {}
    // Feed writes the verdict straight into m_dwVerdict, so it is already set when ProcessResponse
    // reads it and may still be changed to bad there.
    void OnFrame(const MzrlRxFrame& frame) override {
        link_.m_wRxDst = frame.dst;
        link_.m_wRxSrc = frame.src;
        link_.ProcessResponse(frame);
    }
    void OnFrameEnd() override { link_.m_capture.WriteLineEnd(); }

private:
    CMzrlLink& link_;
};

CMzrlLink::CMzrlLink() = default;

// The thread works on this object, so it has to be joined before the members go.
CMzrlLink::~CMzrlLink() { Close(); }

void CMzrlLink::SetPortConnector(PortConnector connector) { m_connector = std::move(connector); }

LinkPort CMzrlLink::OpenSerial(const MzrlLinkSettings& s) {
    if (s.tapiLine >= 0) return {};  // a modem call supplies its own port
    return OpenNamedPort(s);
}

// A null list succeeds and leaves the table alone. A list without addresses fails after the old
// table has been emptied, and Open then returns 0 until a new list is set.
BOOL CMzrlLink::SetUnitList(const MZRLUNITLIST* list) {
    if (!list) return TRUE;
    // The poll thread walks the table: it changes only while closed.
    if (m_thread.joinable()) return FALSE;
    m_units.clear();
    if (!list->addresses) return FALSE;
    for (WORD i = 0; i < list->count; ++i) m_units.push_back(UnitEntry{list->addresses[i], UNIT_UNKNOWN, 0, nullptr});
    return TRUE;
}

// Cuts an IdleWait short so that RunLoop looks for work again. The wait for an answer does not
// watch this event, so a running exchange is not disturbed and the event stays set until the next
// IdleWait.
void CMzrlLink::Wake() { m_wake.Set(); }

DWORD CMzrlLink::Open(const MzrlLinkSettings* s) {
    if (m_units.empty()) return 0;
    // A link that lost its device has m_bLineUp false but still a thread to join, hence both
    // tests.
    if (m_bLineUp || m_thread.joinable()) {
        // Reopening keeps the unit table that Close would free.
        std::vector<UnitEntry> units = m_units;
        Close();
        m_units = std::move(units);
    }
    // Without an owner nothing could be reported; a period of 0, or one that
    // the units' band fills, leaves no window to talk in.
    if (!s || !s->owner || !ValidBusTiming(s->period, s->unitBusTime)) return 0;

    // Close leaves the stop event set; without the reset the new thread would end at its first
    // wait.
    m_stop.Reset();
    m_pOwner = s->owner;
    // An entry whose unit is null is still sent the test frame, but the write, read and message
    // phases pass over it.
    for (UnitEntry& e : m_units) e.unit = m_pOwner->GetUnitByAddress(e.address);
    LinkPort connected = m_connector ? m_connector(*s) : OpenSerial(*s);
    m_port = std::move(connected.port);
    if (!m_port) {
        // Close also empties the unit table, so after a failed port SetUnitList is needed again
        // before the next Open.
        Close();
        return 0;
    }
    m_bModemPort = connected.modem;
    m_port->Purge(true, true);
    m_line = LinkLineOf(*s);
    if (connected.modem) {
        // The modem's driver keeps its own line settings.
        m_line.dtrMode = 1;
        m_line.rtsMode = 1;
        m_line.waitDsr = false;
        m_line.waitCts = false;
    }
    m_bCapture = s->captureOn != 0;
    m_strCaptureFile = s->captureFile ? s->captureFile : "";
    m_bLineUp = true;

    // Sized once for the whole run: received frames point into this buffer, and the parser keeps
    // positions in it between reads.
    m_receive.assign(MZRL_BUFFER_SIZE, 0);
    m_send.assign(MZRL_BUFFER_SIZE, 0);
    m_wake.Reset();

    SetDirectionLines(false);

    // A capture file that cannot be opened is reported but does not stop the link from opening.
    if (m_bCapture && !m_capture.Open(m_strCaptureFile)) {
        m_pOwner->ShowLinkMessage(IDS_LINK_CAPTURE_FAILED, IDS_LINK_ERROR_CAPTION, MB_ICONEXCLAMATION);
        m_bCapture = FALSE;
    }

    m_dwPollState = MZRL_POLL_START;
    m_dwFrameLength = 0;
    m_dwAttempts = 0;
    m_dwVerdict = MZRL_RX_NONE;
    m_bImmediateFrame = FALSE;
    m_bReceivePending = FALSE;
    NoteActivity();
    m_dwHandle = NextLinkHandle();
    Report(IDS_LINK_CONNECTED, 0, 0, 0);
    // Started last, because the thread uses the port, buffers and poll state set above without a
    // lock.
    m_thread = StartLinkThread(IDS_THREAD_MZRL_LINK, "mzrl-link", m_pOwner, m_dwHandle, [this] { RunLoop(); });
    return m_dwHandle;
}

// The order matters: the thread uses the port and the unit table, so both are released only after
// the join. It must not be called from the link thread, for instance out of an owner callback,
// since the thread would then join itself. A second call finds no owner and reports nothing.
void CMzrlLink::Close() {
    // The modem call, when there is one, belongs to its connector and ends
    // with the port.
    m_stop.Set();
    m_bLineUp = false;
    // Every wait of the thread watches the stop event and is bounded, so the
    // thread ends by itself.
    if (m_thread.joinable()) m_thread.join();
    if (m_port) {
        m_port->Purge(true, true);
        m_port.reset();
    }
    m_capture.Close();
    if (m_pOwner) Report(IDS_LINK_DISCONNECTED, 0, 0, 0);
    m_pOwner = nullptr;
    m_units.clear();
    m_receive.clear();
    m_send.clear();
    m_dwFrameLength = 0;
    m_dwHandle = 0;
}

// Open reports before the thread starts and Close after the join, so their reports do not overlap
// those of the thread.
void CMzrlLink::Report(UINT textId, WORD unit, DWORD n1, DWORD n2) {
    if (m_pOwner) m_pOwner->SetOperationStatus(textId, unit, n1, n2);
}

// ---- frames ---------------------------------------------------------------------

WORD CMzrlLink::BuildFrame(BYTE dst, BYTE code, WORD len, const BYTE* data) {
    WORD crc = 0;
    // A frame that does not fit leaves the length at 0, which SendFrame refuses to send and
    // PollStep does not repeat.
    m_dwFrameLength = static_cast<DWORD>(BuildMzrlFrame(m_send.data(), m_send.size(), dst, code, len, data, &crc));
    return crc;
}

WORD CMzrlLink::BuildAddressFrame(BYTE dst, BYTE code, WORD address, BYTE kind, WORD len, const void* data) {
    WORD crc = 0;
    m_dwFrameLength = static_cast<DWORD>(
        BuildMzrlAddressFrame(m_send.data(), m_send.size(), dst, code, address, kind, len, data, &crc));
    return crc;
}

// ---- bus window -----------------------------------------------------------------

DWORD CMzrlLink::BusPosition() { return ::BusPosition(platform::GetLocalTime(), m_line.period); }

// *wait is 0 when the bus is free to use; otherwise it becomes the time-out of IdleWait, after
// which RunLoop asks again.
BOOL CMzrlLink::CanTalkNow(DWORD* wait) {
    const DWORD w = BusTalkWait(BusPosition(), m_line.period, m_line.unitBand, 3 * m_line.waitBeforeSending);
    *wait = w;
    if (w != 0) Report(IDS_LINK_WAITING, 0, 0, 0);
    return w == 0;
}

DWORD CMzrlLink::TimeToNextWindow() {
    const DWORD position = BusPosition();
    Report(IDS_LINK_CONNECTED, 0, 0, 0);
    return BusTimeToNextWindow(position, m_line.period, m_line.unitBand);
}

BOOL CMzrlLink::HasPendingWork() {
    if (!m_pOwner) return FALSE;
    for (const UnitEntry& e : m_units) {
        // Pending work makes RunLoop start the next round without a pause; a unit that does not
        // answer would otherwise keep it polling for nothing.
        if (e.flags & UNIT_NOTANSWERING) continue;
        if (e.unit && (e.unit->HasPendingWrite() || e.unit->HasPendingRead())) return TRUE;
    }
    return FALSE;
}

// ---- thread -----------------------------------------------------------------------

void CMzrlLink::ResetReceiver() {
    // The verdict of none makes PollStep count a miss. With the length at 0 the request is built
    // anew from the poll state instead of the old bytes being resent.
    m_dwFrameLength = 0;
    m_dwVerdict = MZRL_RX_NONE;
    NoteActivity();
    m_wRxSrc = 0xFF;
    m_bReceivePending = FALSE;
}

// Two clocks for two uses: ticks for the reply time-out, the steady clock for the finer wait
// before sending.
void CMzrlLink::NoteActivity() {
    m_dwLastActivity = Now();
    m_lastActivityAt = std::chrono::steady_clock::now();
}

// From the start state PollStep ignores the last verdict and begins again with the first unit.
void CMzrlLink::ResetExchange() {
    m_dwPollState = MZRL_POLL_START;
    m_wRxDst = 0xFFFF;
    m_wRxSrc = 0xFFFF;
}

// Each pass sends at most one frame and does at most one read of an answer. m_bReceivePending
// means that more input is due, so nothing is sent. m_bImmediateFrame means that ProcessResponse
// has already built the next frame, which goes out without PollStep or a check of the bus window.
void CMzrlLink::RunLoop() {
    ParserSink sink(*this);
    m_parser.Reset();
    std::size_t offset = 0;
    bool lineError = false;

    while (m_bLineUp) {
        if (!m_bReceivePending) {
            if (!m_bImmediateFrame) {
                DWORD wait = 0;
                bool stopped = false;
                while (!CanTalkNow(&wait)) {
                    if (!IdleWait(static_cast<int>(wait))) {
                        stopped = true;
                        break;
                    }
                }
                if (stopped) break;
                if (!PollStep()) {
                    // PollStep returns FALSE at the end of a round. With work pending the next
                    // round follows at once, subject to the bus window; otherwise the thread idles
                    // until the next window or a Wake.
                    if (HasPendingWork()) continue;
                    if (!IdleWait(static_cast<int>(TimeToNextWindow()))) break;
                    continue;
                }
            }
            // A failed send counts as a line error, so a frame completed by the next read is
            // judged bad.
            lineError = !SendFrame();
            if (m_stop.IsSet()) break;
        }

        // Wait for the answer.
        const DWORD elapsed = Now() - m_dwLastActivity;
        // With a time-out of 500 ms, 120 ms gone leave 380; once the time is used up, a full 500
        // is waited again.
        const DWORD remaining = elapsed < m_line.replyTimeout ? m_line.replyTimeout - elapsed : m_line.replyTimeout;
        platform::WaitFd fd{m_port->ReadFd(), POLLIN};
        const int r = platform::WaitAnyFd({&m_stop}, &fd, 1, static_cast<int>(remaining));
        if (r == 0) break;
        if (r == platform::kWaitFailed) continue;
        // The queue is asked as well, so bytes that arrived just as the wait ran out are still
        // read.
        if (r == platform::kWaitTimeout && m_port->InputQueue() <= 0) {
            // No answer.
            ResetReceiver();
            m_parser.Reset();
            offset = 0;
            continue;
        }
        if (m_port->TakeLineError()) lineError = true;

        // Read what has come.
        if (m_parser.InFrame() && Now() - m_dwLastActivity > m_line.replyTimeout / 2) {
            m_parser.Reset();  // the rest of that frame is not coming
            offset = 0;
        }
        // Appended behind the unfinished frame, because the parser computes the CRC over the whole
        // frame in this buffer.
        const int n = m_port->Read(m_receive.data() + offset, m_receive.size() - offset);
        // Taken after the read: the wait before the next request counts from
        // the last byte read, which may have come in just before the read.
        NoteActivity();
        m_bReceivePending = FALSE;
        if (n < 0) {
            // The device is gone (unplugged, hung up): the link is down.
            m_bLineUp = false;
            break;
        }
        if (n == 0) continue;
        m_capture.WriteHex(m_receive.data() + offset, static_cast<std::size_t>(n));
        m_parser.Feed(m_receive.data(), offset, static_cast<std::size_t>(n), lineError, &m_dwVerdict, sink);

        // Between frames the next read may overwrite the buffer. Within a frame the offset moves
        // on, and the pending flag keeps a new request from going out before the rest has come.
        if (!m_parser.InFrame()) {
            offset = 0;
        } else {
            offset += static_cast<std::size_t>(n);
            m_bReceivePending = TRUE;
        }
        // With less than 256 bytes of room the unfinished frame is given up: in a buffer of 4096
        // that is an offset above 3840.
        if (offset + 256 > m_receive.size()) {
            offset = 0;
            m_parser.Reset();
            m_bReceivePending = FALSE;
        }
        lineError = false;
    }
}

// False means that the thread has to end. True may come early, after a Wake or stray bytes, so it
// does not prove that the time has passed.
bool CMzrlLink::IdleWait(int timeoutMs) {
    // The port is watched too: a hung-up call or an unplugged device ends the
    // link at once, not at the next bus window. Bytes outside an exchange
    // answer nothing and are dropped.
    platform::WaitFd fd{m_port->ReadFd(), POLLIN};
    const int r = platform::WaitAnyFd({&m_stop, &m_wake}, &fd, 1, timeoutMs);
    if (r == 0) return false;
    if (r == 1) m_wake.Reset();
    if (r == 2) {
        BYTE stale[256];
        if (m_port->Read(stale, sizeof stale) < 0) {
            m_bLineUp = false;
            return false;
        }
    }
    return true;
}

void CMzrlLink::SetDirectionLines(bool sending) {
    SetDirectionLine(*m_port, ControlLine::Dtr, m_line.dtrMode, sending);
    SetDirectionLine(*m_port, ControlLine::Rts, m_line.rtsMode, sending);
}

void CMzrlLink::WaitTurnaround(std::chrono::steady_clock::time_point writeEnd) {
    // Counted from the end of the write, so the time spent since then is part of the wait.
    const auto until = writeEnd + std::chrono::microseconds(kTurnaroundMicros);
    while (std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(std::chrono::microseconds(100));
}

// Holds for the unit, switches the lines to sending, keeps the gap since the last activity,
// writes, drains and switches back. FALSE means that the frame did not go out properly or the link
// is stopping.
BOOL CMzrlLink::SendFrame() {
    if (m_dwFrameLength == 0) {
        // Without this RunLoop would come back with the same empty frame and never reach PollStep.
        m_bImmediateFrame = FALSE;
        return FALSE;
    }
    DWORD elapsed = Now() - m_dwLastActivity;

    // Hold the frame while the unit side says it is not ready, at most half
    // the reply time-out.
    auto unitNotReady = [this] { return (m_line.waitCts && !m_port->Cts()) || (m_line.waitDsr && !m_port->Dsr()); };
    // Time counts from the last activity, not from this call: with a 500 ms time-out the hold ends
    // 250 ms after it, and the frame is then sent even if the unit is still not ready.
    while (unitNotReady() && elapsed < m_line.replyTimeout / 2) {
        platform::WaitFd fd{m_port->ReadFd(), POLLIN};
        const int r = platform::WaitAnyFd({&m_stop}, &fd, 1, 1);
        if (r == 0) return FALSE;
        if (r == 1) {
            // The bytes stay in the port for RunLoop to read. As they make the wait above return
            // at once, the short sleep keeps this loop from spinning.
            m_bReceivePending = TRUE;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        elapsed = Now() - m_dwLastActivity;
    }

    const bool switched = SwitchesDirection(m_line.dtrMode) || SwitchesDirection(m_line.rtsMode);
    SetDirectionLines(true);

    // The gap runs from the last activity. With 5 ms configured and 3 already gone, only 2 remain;
    // after a longer pause there is no wait at all.
    if (m_line.waitBeforeSending != 0) {
        // The last tenth of a millisecond is waited out awake: a sleep ends
        // up to some tens of microseconds late, more on a busy machine.
        const auto sendAt = m_lastActivityAt + std::chrono::milliseconds(m_line.waitBeforeSending);
        const auto awakeFrom = sendAt - std::chrono::microseconds(kAwakeMicros);
        if (std::chrono::steady_clock::now() < awakeFrom) std::this_thread::sleep_until(awakeFrom);
        while (std::chrono::steady_clock::now() < sendAt) {
        }
    }

    const int writeTimeout = static_cast<int>(std::max<DWORD>(m_line.replyTimeout, 1000));
    bool sent = m_port->Write(m_send.data(), m_dwFrameLength, writeTimeout);
    auto writeEnd = std::chrono::steady_clock::now();
    if (sent && (m_line.fifo || switched)) {
        // The direction may change only after the last byte has left.
        const int fifoTimeout = static_cast<int>(std::max<DWORD>(m_line.replyTimeout / 4, 1));
        const int drainTimeout = m_line.fifo ? fifoTimeout : writeTimeout;
        sent = m_port->Drain(drainTimeout);
        writeEnd = std::chrono::steady_clock::now();
    }
    if (!sent || m_port->TakeLineError()) {
        sent = false;
        m_port->Purge(false, true);
        // The next PollStep starts a new round instead of judging an exchange that did not take
        // place.
        ResetExchange();
    }
    if (m_port->InputQueue() > 0) m_bReceivePending = TRUE;

    // Also done after a failed write; otherwise this side would go on holding the bus.
    if (switched) {
        WaitTurnaround(writeEnd);
        SetDirectionLines(false);
    }

    // The reply time-out runs from here, after the drain and the turnaround.
    NoteActivity();
    m_capture.WriteHex(m_send.data(), m_dwFrameLength);
    m_capture.WriteLineEnd();
    m_bImmediateFrame = FALSE;
    return sent ? TRUE : FALSE;
}

// ---- poll cycle ---------------------------------------------------------------------

WORD CMzrlLink::FindUnitIndex(WORD address) const {
    // The first match wins. An address listed twice always finds its first entry, so
    // ProcessResponse would take answers to the second for those of a wrong unit.
    for (std::size_t i = 0; i < m_units.size(); ++i)
        if (m_units[i].address == address) return static_cast<WORD>(i);
    return kNoUnit;
}

WORD CMzrlLink::CurrentAddress() const {
    return m_dwCurrentUnit < m_units.size() ? m_units[m_dwCurrentUnit].address : 0;
}

IMzrlUnit* CMzrlLink::CurrentUnit() {
    if (!m_pOwner || m_dwCurrentUnit >= m_units.size()) return nullptr;
    return m_units[m_dwCurrentUnit].unit.get();
}

// The verdict starts as bad so that the test phase, which sends while it is not good, sends its
// first frame.
void CMzrlLink::EnterState(DWORD state) {
    m_dwPollState = state;
    m_dwVerdict = MZRL_RX_BAD;
    m_dwAttempts = 1;
}

// First judges the last exchange, then runs the states until a frame is ready (TRUE) or the round
// is over (FALSE). A unit goes through test, write, read and message before the next one has its
// turn.
BOOL CMzrlLink::PollStep() {
    ++m_dwAttempts;
    if (m_dwPollState != MZRL_POLL_START) {
        switch (m_dwVerdict) {
            // A silent unit gets three test frames, with the count at 1, 2 and 3; at 4 it is
            // marked and left. One already flagged as not answering is left after a single miss,
            // so it costs one time-out a round.
            case MZRL_RX_NONE:
                if (m_dwCurrentUnit < m_units.size() && (m_units[m_dwCurrentUnit].flags & UNIT_NOTANSWERING)) {
                    m_dwPollState = MZRL_POLL_NEXT;
                } else if (m_dwAttempts > 3) {
                    MarkUnitSilent();
                    m_dwPollState = MZRL_POLL_NEXT;
                }
                break;
            case MZRL_RX_GOOD:
                // Going back to 1 lets a phase send block after block for as long as the answers
                // are good.
                m_dwAttempts = 1;
                break;
            case MZRL_RX_BAD:
                // After the first send the count is 2, then 3, so a damaged answer brings two
                // repeats; at 4 the state decides how to go on.
                if (m_dwFrameLength != 0 && m_dwAttempts < 4) return TRUE;  // the same frame again
                break;
            default:
                break;
        }
    }

    for (;;) {
        // Read on each pass, because the start and next states change the current unit.
        const BYTE dst = static_cast<BYTE>(CurrentAddress());
        switch (m_dwPollState) {
            case MZRL_POLL_START:
                m_dwCurrentUnit = 0;
                m_dwFrameLength = 0;
                EnterState(MZRL_POLL_TEST);
                break;

            case MZRL_POLL_NEXT:
                ++m_dwCurrentUnit;
                // The start state is left behind for the next call, which begins again at the
                // first unit.
                if (m_dwCurrentUnit >= m_units.size()) {
                    m_dwPollState = MZRL_POLL_START;
                    m_dwFrameLength = 0;
                    return FALSE;
                }
                EnterState(MZRL_POLL_TEST);
                break;

            case MZRL_POLL_TEST:
                if (m_dwVerdict != MZRL_RX_GOOD && m_dwAttempts <= 3) {
                    BuildFrame(dst, MZRL_CMD_TEST, 0, nullptr);
                    Report(IDS_LINK_TEST, dst, 0, 0);
                    return TRUE;
                }
                // A good answer to the test normally clears these flags; a unit that still has one
                // is passed over for this round.
                if (m_units[m_dwCurrentUnit].flags & (UNIT_NOTANSWERING | UNIT_MISSTIMING))
                    m_dwPollState = MZRL_POLL_NEXT;
                else
                    EnterState(MZRL_POLL_WRITE);
                break;

            case MZRL_POLL_WRITE: {
                IMzrlUnit* unit = CurrentUnit();
                WORD address = 0, len = 0;
                BYTE kind = 0;
                void* data = nullptr;
                // A request left without an answer is built twice; at a count of 3 the phase ends.
                // A block too long for a frame also moves on to reading.
                if (unit && m_dwAttempts < 3 && unit->GetNextWriteBlock(&address, &kind, &data, &len) && data) {
                    BuildAddressFrame(dst, MZRL_CMD_WRITE, address, kind, len, data);
                    if (m_dwFrameLength != 0) {
                        Report(IDS_LINK_WRITING, dst, address, len);
                        return TRUE;
                    }
                }
                EnterState(MZRL_POLL_READ);
                break;
            }

            case MZRL_POLL_READ: {
                IMzrlUnit* unit = CurrentUnit();
                WORD address = 0, len = kMaxReadBytes;
                if (unit && m_dwAttempts < 3 && unit->GetNextReadRequest(&address, &len) && len != 0) {
                    if (len > kMaxReadBytes) len = kMaxReadBytes;
                    const BYTE count[2] = {static_cast<BYTE>(len), static_cast<BYTE>(len >> 8)};
                    BuildAddressFrame(dst, MZRL_CMD_READ, address, 0, 2, count);
                    Report(IDS_LINK_READING, dst, address, len);
                    return TRUE;
                }
                EnterState(MZRL_POLL_MESSAGE);
                // Reset for each unit, so one that ended its message polling is asked again in the
                // next round.
                m_bMessagePollAllowed = TRUE;
                m_nMessagePolls = 0;
                break;
            }

            case MZRL_POLL_MESSAGE: {
                IMzrlUnit* unit = CurrentUnit();
                // The limit on polls keeps a unit with many messages from holding up the others.
                if (unit && m_bMessagePollAllowed && m_nMessagePolls < kMaxMessagePolls &&
                    (m_dwAttempts <= 3 || m_dwVerdict == MZRL_RX_GOOD)) {
                    ++m_nMessagePolls;
                    WORD address = 0, count = 0;
                    unit->GetReadRequest(&address, &count);
                    // A range the unit announced earlier is read on here, in place of a message
                    // poll and counted like one; an address or count of 0 means that none is open.
                    if (address != 0 && count != 0) {
                        if (count > kMaxReadBytes) count = kMaxReadBytes;
                        const BYTE c[2] = {static_cast<BYTE>(count), static_cast<BYTE>(count >> 8)};
                        BuildAddressFrame(dst, MZRL_CMD_READ, address, 0, 2, c);
                        Report(IDS_LINK_READING, dst, address, count);
                    } else {
                        BuildFrame(dst, MZRL_CMD_MESSAGE_POLL, 0, nullptr);
                    }
                    return TRUE;
                }
                m_dwPollState = MZRL_POLL_NEXT;
                break;
            }

            default:
                m_dwPollState = MZRL_POLL_START;
                break;
        }
    }
}

void CMzrlLink::ProcessResponse(const MzrlRxFrame& frame) {
    m_bImmediateFrame = FALSE;
    const WORD index = FindUnitIndex(frame.src);
    if (index == kNoUnit || index != m_dwCurrentUnit) {
        // Not the unit asked: counts as a damaged answer.
        m_dwFrameLength = 0;
        m_dwVerdict = MZRL_RX_BAD;
        return;
    }
    // Null without an owner too, so the cases below may use m_pOwner once they have checked unit.
    IMzrlUnit* unit = m_pOwner ? m_units[index].unit.get() : nullptr;
    const BYTE* p = frame.payload;
    const WORD n = frame.payloadLength;
    // An answer too short for its code is damaged: nothing is read past its
    // payload, and the request goes again.
    auto tooShort = [&](WORD need) {
        if (n >= need) return false;
        m_dwVerdict = MZRL_RX_BAD;
        return true;
    };

    switch (frame.code) {
        // Nothing to store: the verdict alone lets PollStep go on.
        case MZRL_RSP_ACK:
            break;

        case MZRL_RSP_STATUS:
            if (!unit || tooShort(1)) break;
            MarkUnitAnswered(0);
            break;

        case MZRL_RSP_MESSAGE:
            if (!unit) break;
            if (m_dwVerdict != MZRL_RX_GOOD) {
                // No new message poll is built for this unit until its next round.
                m_bMessagePollAllowed = FALSE;
                break;
            }
            if (tooShort(1)) break;
            if (p[0] == MZRL_MSG_READ_RANGE) {
                if (tooShort(5)) break;
                // The unit keeps the whole range; a range longer than one
                // answer can carry is read chunk by chunk, this read being
                // the first chunk.
                const WORD address = Le16(p + 1);
                const WORD count = Le16(p + 3);
                const WORD chunk = std::min(count, kMaxReadBytes);
                const BYTE c[2] = {static_cast<BYTE>(chunk), static_cast<BYTE>(chunk >> 8)};
                BuildAddressFrame(static_cast<BYTE>(frame.src), MZRL_CMD_READ, address, 0, 2, c);
                // Sends the read in the next pass, ahead of anything PollStep would choose.
                m_bImmediateFrame = TRUE;
                Report(IDS_LINK_READING, frame.src, address, count);
                unit->SetReadRequest(address, count);
                MarkUnitAnswered(0);
            } else {
                m_bMessagePollAllowed = FALSE;
                MarkUnitAnswered(0);
            }
            break;

        case MZRL_RSP_DATA: {
            if (!unit || m_dwVerdict != MZRL_RX_GOOD || tooShort(3)) break;
            const WORD address = Le16(p);
            const BYTE tag = p[2];
            // Address and tag take three bytes: a payload of 35 carries 32 data bytes, one of 3
            // carries none.
            const WORD count = static_cast<WORD>(n - 3);
            // Stored before the views are told, so that they find the new values.
            const BOOL changed = unit->StoreReceivedData(address, tag, p + 3, count);
            if (changed) m_pOwner->NotifyViews(address, changed);
            BYTE kind = 0xFF;
            if (unit->ClassifyLogAddress(address, &kind))
                m_pOwner->ArchiveReceivedRecord(unit, address, kind, p + 3, count);
            Report(IDS_LINK_READING, frame.src, address, count);
            MarkUnitAnswered(0);
            break;
        }

        case MZRL_RSP_WRITTEN: {
            if (!unit || tooShort(2)) break;
            const WORD address = Le16(p);
            // On any other verdict the write request stays with the unit.
            if (m_dwVerdict == MZRL_RX_GOOD) {
                unit->ClearWriteRequest(address);
                MarkUnitAnswered(0);
            }
            break;
        }

        default:
            // An unknown code drops the exchange and starts the round again from the first unit.
            ResetExchange();
            m_dwFrameLength = 0;
            break;
    }
}

void CMzrlLink::MarkUnitAnswered(WORD /*flags*/) {
    if (m_dwCurrentUnit >= m_units.size()) return;
    UnitEntry& e = m_units[m_dwCurrentUnit];
    WORD keep = 0;
    // A fresh entry is marked unknown, so the first answer also reaches the unit and clears its
    // state. The miss flag is dropped in either case.
    if (e.flags & (UNIT_NOTANSWERING | UNIT_UNKNOWN)) {
        IMzrlUnit* unit = CurrentUnit();
        // Without the unit's lock the state stays marked and the next answer
        // clears it.
        if (unit && !unit->SetNotAnswering(FALSE)) keep = e.flags & (UNIT_NOTANSWERING | UNIT_UNKNOWN);
    }
    e.flags = keep;
    e.firstMissTick = 0;
}

// Works in two steps: the first silent round notes the time, and a later one, more than
// kNotAnsweringMs after it, reports the unit as not answering. An answer in between clears the
// note. If the unit refuses the change, the flag stays unset and the next silent round tries
// again.
void CMzrlLink::MarkUnitSilent() {
    if (m_dwCurrentUnit >= m_units.size()) return;
    UnitEntry& e = m_units[m_dwCurrentUnit];
    Report(IDS_LINK_ERROR, 0, 0, 0);
    e.flags &= static_cast<WORD>(~UNIT_UNKNOWN);
    if (!(e.flags & UNIT_MISSTIMING)) {
        e.flags |= UNIT_MISSTIMING;
        e.firstMissTick = Now();
    } else if (Now() - e.firstMissTick > kNotAnsweringMs && !(e.flags & UNIT_NOTANSWERING)) {
        IMzrlUnit* unit = CurrentUnit();
        if (unit && unit->SetNotAnswering(TRUE)) {
            m_pOwner->NotifyViews(0, FALSE);
            e.flags |= UNIT_NOTANSWERING;
        }
    }
}
