// CAsciiLink: the link of one older-family configuration to its control
// units over the '@' protocol. One thread opens a session inside the PC's
// part of each access period (DTR is the session line, switched 5000 ms
// before the first frame), sets the units' clocks and resets their
// consumption when a unit asks for it, writes every block the unit objects
// have marked for writing, reads every block marked for reading and ends the
// session with the end broadcast. RTS is the direction line around every
// frame (RS-485 converters). Units are reached by their position in the
// document's unit list, through the link's view of an older-family unit.
#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "links/link_line.h"
#include "links/link_owner.h"
#include "links/link_port.h"
#include "links/link_settings.h"
#include "platform/event.h"
#include "platform/serial_port.h"
#include "platform/win_types.h"

// Status texts of the link.
enum : UINT {
    IDS_ASCII_DISCONNECTED = 58068,
    IDS_ASCII_WAITING = 58069,
    IDS_ASCII_SYNC = 58070,
    IDS_ASCII_RESET = 58071,
    IDS_ASCII_READING = 58072,
    IDS_ASCII_WRITING = 58073,
    IDS_ASCII_END = 58074,
    IDS_ASCII_CONNECTED = 58075,
    IDS_ASCII_ERROR = 58076,
    IDS_ASCII_CAPTURE_FAILED = 58385,
    IDS_ASCII_ERROR_CAPTION = 58023,
    IDS_THREAD_ASCII_LINK = 12128,
};

// What the link needs of one older-family unit object. The calls that take
// lockWaitMs hold the unit's own lock at most that long.
class IAsciiUnit {
public:
    virtual ~IAsciiUnit() = default;
    // The bus address, fixed while the link runs (read even when the lock is
    // not had in time).
    virtual WORD Address(DWORD lockWaitMs) = 0;
    // The command mask; false when the lock was not had (*mask is then 0).
    virtual bool GetCommandMask(DWORD lockWaitMs, WORD* mask) = 0;
    virtual BOOL HasPendingWrite() = 0;
    virtual BOOL HasPendingRead() = 0;
    // *pLen holds the largest character count accepted.
    virtual BOOL GetNextWriteBlock(WORD* pAddr, char** ppText, WORD* pLen) = 0;
    virtual void ClearWriteRequest(WORD address) = 0;
    // *pCount holds the largest byte count accepted.
    virtual BOOL GetNextReadRequest(WORD* pAddr, WORD* pCount) = 0;
    // TRUE when the display changed; *pArchive tells whether the range holds
    // archived blocks.
    virtual BOOL StoreReceivedData(WORD address, const char* text, WORD length, BOOL* pArchive) = 0;
    virtual BOOL FindBlockWithin(WORD* pAddr, WORD* pLen) = 0;
    // False only when the block at that address is known to encode to other
    // text now (it changed while its text travelled).
    virtual bool BlockTextIs(WORD address, const char* text, std::size_t length, DWORD lockWaitMs) = 0;
    // The unit answered: the given command bits, the not-answering state and
    // the missed-answer count are cleared. True when the unit had been
    // declared not answering.
    virtual bool MarkAnswered(WORD commandBits, DWORD lockWaitMs) = 0;
    // The unit missed an answer: it is counted, and after 5 misses in a row
    // (3 with UNITSTATE_LINKBIT1) the unit is declared not answering. True
    // when it was declared now.
    virtual bool MarkMissed(DWORD lockWaitMs) = 0;
};

// The document side of the link (the older-family set document). Called on
// the link thread, except where Open and Close report.
class IAsciiLinkOwner : public ILinkOwner {
public:
    // The unit at that position of the document's unit list (taken under the
    // list lock), nullptr after the last.
    virtual LinkUnit<IAsciiUnit> GetUnitByIndex(WORD index) = 0;
    // Hands the block at that address of the unit to the archive.
    virtual void ArchiveUnitRecord(IAsciiUnit* unit, WORD blockAddress) = 0;
};

class CAsciiLink {
public:
    // Poll states.
    enum : DWORD {
        ASCII_ST_START = 0,
        ASCII_ST_TIME_SYNC = 1,
        ASCII_ST_SYNC_CHECK = 2,
        ASCII_ST_RESET = 3,
        ASCII_ST_RESET_CHECK = 4,
        ASCII_ST_WRITE_START = 5,
        ASCII_ST_WRITE_WORDS = 6,
        ASCII_ST_WRITE_END = 7,
        ASCII_ST_READ_START = 8,
        ASCII_ST_READ_BLOCKS = 9,
        ASCII_ST_END = 10,
    };
    // Result of the last request.
    enum : DWORD { RESULT_ACK = 0, RESULT_NOREPLY = 1, RESULT_REFUSED = 2 };

    static constexpr std::size_t kBufferSize = 1024;
    // DTR is switched this long before the first frame of a session.
    static constexpr DWORD kSessionLeadMs = 5000;
    // A time sync waits up to a minute for second 45 and then for second 58:
    // it is begun only while the units' next band is further away than this.
    static constexpr DWORD kTimeSyncLeadMs = 64000;

    CAsciiLink();
    virtual ~CAsciiLink();
    CAsciiLink(const CAsciiLink&) = delete;
    CAsciiLink& operator=(const CAsciiLink&) = delete;

    // The link handle, 0 on failure (everything is released again then).
    virtual DWORD Open(const AsciiLinkSettings* settings);
    virtual void Close();
    // Whether a time sync may begin: timeToNextWindow runs to the end of the
    // units' next band (TimeToNextWindow), so the band itself must begin
    // more than kTimeSyncLeadMs ahead.
    static bool TimeSyncFits(DWORD timeToNextWindow, DWORD unitBand);
    // The document marked unit data or requests.
    void Wake();

    // Replaces the way the port is obtained (tests: a fake port for the line
    // timing; the settings are checked as before). nullptr restores the
    // serial port the record names.
    using PortConnector = ::PortConnector<AsciiLinkSettings>;
    void SetPortConnector(PortConnector connector);

    DWORD Handle() const { return m_dwHandle; }

    static void AppendChecksum(std::string& frame);
    static long SumHexDigits(const char* text, std::size_t length);

private:
    DWORD Start(const AsciiLinkSettings* settings, std::unique_ptr<platform::ISerialPort> port);
    bool ValidSettings(const AsciiLinkSettings* settings) const;
    void ThreadProc();
    BOOL PollStep();
    BOOL SendFrame();
    // Sends a broadcast at once from inside a poll step.
    BOOL SendBroadcast(std::string_view frame);
    void Receive();
    void CompleteReply();
    void ProcessResponse(const char* reply, std::size_t length);
    BOOL CanTalkNow(DWORD* wait);
    DWORD TimeToNextWindow();
    DWORD BusPosition();
    BOOL HasPendingWork();
    BOOL HasPendingRead();
    BOOL HasPendingWrite();
    void MarkUnitAnswered(WORD bits);
    void MarkUnitSilent();
    void ReleasePort();

    // Time synchronisation: waits until second 45 and sends the prepare
    // broadcast, until second 58 and sends the clock broadcasts. FALSE when
    // stopped on the way.
    BOOL RunTimeSync();

    // Frame builders over the send buffer; they set the awaited reply.
    void PrepareRequest(std::string frame, DWORD expected);
    LinkUnit<IAsciiUnit> UnitAt(WORD index);
    WORD UnitAddress(IAsciiUnit& unit);
    WORD UnitCommandMask(IAsciiUnit& unit, bool* ok = nullptr);
    void Report(UINT textId, WORD unit, DWORD n1, DWORD n2);
    void Reset();

    // Line helpers.
    void DtrSession();
    void DtrRest();
    void RtsSending();
    void RtsRest();
    // Waits that follow the clock seam, bounded also in real time by their
    // own length (a clock that stands still cannot hold the thread). TRUE
    // when the stop event ended the wait.
    bool WaitStopFor(DWORD ms);
    bool WaitStopOrWakeFor(DWORD ms);
    void Sleep(DWORD ms);
    void NoteActivity();
    // Reads what comes back of a broadcast sent whole (its echo), so that it
    // is not taken for the next reply.
    void AbsorbEcho(std::size_t length);

    // Buffers.
    std::unique_ptr<char[]> m_pReceive;
    std::string m_frame;  // the frame being built; empty = nothing to send
    std::unique_ptr<char[]> m_pBlockText;
    std::size_t m_nReplyStart = 0;
    std::size_t m_nReplyLength = 0;
    DWORD m_dwReceived = 0;
    DWORD m_dwAttempts = 0;

    std::thread m_thread;
    std::unique_ptr<platform::ISerialPort> m_pPort;
    PortConnector m_connector;
    std::unique_ptr<platform::Event> m_pStop;
    std::unique_ptr<platform::Event> m_pWake;

    IAsciiLinkOwner* m_pOwner = nullptr;
    DWORD m_dwHandle = 0;

    // The poll machine: its state, the unit in turn and what the units asked
    // for at the start of the session.
    DWORD m_dwState = ASCII_ST_START;
    WORD m_wUnitIndex = 0;
    LinkUnit<IAsciiUnit> m_pUnit;
    WORD m_wPendingCommands = 0;
    // The reply to the last request, and whether one was awaited: the
    // silence after an addressed request is a miss.
    DWORD m_dwResult = RESULT_NOREPLY;
    bool m_bAwaitReply = false;
    // The block being written or read and the characters its reply has.
    WORD m_wBlockAddress = 0;
    WORD m_wBlockLength = 0;
    DWORD m_dwBlockOffset = 0;
    DWORD m_dwExpected = 0;
    // The session and the PC window it runs in.
    bool m_bSession = false;
    DWORD m_dwSessionStart = 0;
    BOOL m_bWindowClosing = FALSE;

    // The line as the settings record gave it.
    LinkLine m_line;
    DWORD m_dwWaitAfterSending = 0;
    DWORD m_dwTransmissionType = 0;
    DWORD m_dwLastActivity = 0;
    // The same moment to the microsecond, for the wait before sending.
    std::chrono::steady_clock::time_point m_lastActivityAt;
    // The copy of the traffic.
    DWORD m_dwCaptureOn = 0;
    std::string m_strCaptureFile = kDefaultCaptureFile;
    CCaptureFile m_capture;
    // While the thread leaves: the last end broadcast must not be stopped.
    bool m_bLeaving = false;
};
