// CMzrlLink: the link of one G-family configuration to its control units
// over the MZRL protocol. One poll thread talks in the PC window of the bus
// period, sends one request at a time, waits for the answer within the reply
// time-out and asks the units themselves what to read and write next.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "links/link_line.h"
#include "links/link_owner.h"
#include "links/link_port.h"
#include "links/link_settings.h"
#include "links/mzrl_frame.h"
#include "platform/event.h"
#include "platform/serial_port.h"
#include "platform/win_types.h"

// Requests and answers.
enum : BYTE {
    MZRL_CMD_TEST = 3,
    MZRL_CMD_MESSAGE_POLL = 13,
    MZRL_CMD_READ = 21,
    MZRL_CMD_WRITE = 22,
    MZRL_RSP_ACK = 'A',
    MZRL_RSP_STATUS = 'C',
    MZRL_RSP_MESSAGE = 'M',
    MZRL_RSP_DATA = 'U',
    MZRL_RSP_WRITTEN = 'V',
};
// Message subcode by which a unit asks the PC to read a range at once.
constexpr BYTE MZRL_MSG_READ_RANGE = 21;

// Poll states.
enum : DWORD {
    MZRL_POLL_START = 0,
    MZRL_POLL_NEXT = 1,
    MZRL_POLL_TEST = 2,
    MZRL_POLL_WRITE = 3,
    MZRL_POLL_READ = 4,
    MZRL_POLL_MESSAGE = 5,
};

// Status texts of the link.
enum : UINT {
    IDS_LINK_DISCONNECTED = 58068,
    IDS_LINK_WAITING = 58069,
    IDS_LINK_READING = 58072,
    IDS_LINK_WRITING = 58073,
    IDS_LINK_CONNECTED = 58075,
    IDS_LINK_ERROR = 58076,
    IDS_LINK_TEST = 58182,
    IDS_LINK_CAPTURE_FAILED = 58385,
    IDS_LINK_ERROR_CAPTION = 58023,
    IDS_THREAD_MZRL_LINK = 12127,
};

// What the link needs of one G-family unit object. Every call takes the
// unit's own lock with a bounded wait and fails (FALSE, or outputs left as
// stated) when it does not get it.
class IMzrlUnit {
public:
    virtual ~IMzrlUnit() = default;
    // *pLen holds the largest byte count accepted.
    virtual BOOL GetNextReadRequest(WORD* pAddr, WORD* pLen) = 0;
    virtual BOOL GetNextWriteBlock(WORD* pAddr, BYTE* pKind, void** ppData, WORD* pLen) = 0;
    virtual void ClearWriteRequest(WORD address) = 0;
    virtual BOOL HasPendingWrite() = 0;
    virtual BOOL HasPendingRead() = 0;
    // The special read the unit announced; 0 and 0 when none.
    virtual void SetReadRequest(WORD address, WORD count) = 0;
    virtual void GetReadRequest(WORD* pAddr, WORD* pCount) = 0;
    // TRUE when what the views show changed.
    virtual BOOL StoreReceivedData(WORD address, BYTE tag, const BYTE* data, WORD length) = 0;
    // Sets or clears the not-answering state of the command mask and tells
    // the unit that its commands changed; FALSE when the lock was not had.
    virtual BOOL SetNotAnswering(BOOL notAnswering) = 0;
    // TRUE with the archive kind for the unit's log and consumption records.
    virtual BOOL ClassifyLogAddress(WORD address, BYTE* pKind) = 0;
};

// The document side of the link. Called on the link thread, except where
// Open and Close report.
class IMzrlLinkOwner : public ILinkOwner {
public:
    // The unit with that bus address, nullptr when there is none. Asked at
    // Open for every unit of the list; the link keeps the views until Close.
    virtual LinkUnit<IMzrlUnit> GetUnitByAddress(WORD address) = 0;
    virtual void ArchiveReceivedRecord(IMzrlUnit* unit, WORD address, BYTE kind, const BYTE* data, WORD count) = 0;
};

struct MZRLUNITLIST {
    WORD count = 0;
    const WORD* addresses = nullptr;
};

class CMzrlLink {
public:
    // Where the link's port comes from: a serial port by name, or (for a
    // modem configuration) the port of an established data call.
    using PortConnector = ::PortConnector<MzrlLinkSettings>;

    // Largest read the link asks for: a 'U' answer carries at most 1020
    // data bytes, so every answer fits one frame.
    static constexpr WORD kMaxReadBytes = 1020;
    // Message polls (and the reads they trigger) per unit and round; a unit
    // that keeps announcing data must not hold the bus for ever.
    static constexpr int kMaxMessagePolls = 16;
    // A unit silent for longer than this is declared not answering.
    static constexpr DWORD kNotAnsweringMs = 5000;
    // The bus is released this long after the end of a write.
    static constexpr int kTurnaroundMicros = 3000;
    // The end of the wait before sending is waited for awake this long.
    static constexpr int kAwakeMicros = 100;

    CMzrlLink();
    virtual ~CMzrlLink();
    CMzrlLink(const CMzrlLink&) = delete;
    CMzrlLink& operator=(const CMzrlLink&) = delete;

    // The link handle, 0 on failure (everything is closed again then).
    virtual DWORD Open(const MzrlLinkSettings* settings);
    virtual void Close();
    virtual BOOL SetUnitList(const MZRLUNITLIST* list);
    virtual void Wake();

    // Replaces the way ports are obtained (tests: a fake port; the modem
    // call). nullptr restores the default (serial ports only).
    void SetPortConnector(PortConnector connector);

    DWORD Handle() const { return m_dwHandle; }
    bool IsLineUp() const { return m_bLineUp.load(); }

    // The default connector: opens the named serial port for serial
    // configurations; a modem configuration gets no port from it.
    static LinkPort OpenSerial(const MzrlLinkSettings& settings);

    // Unit table entry flags.
    enum : WORD { UNIT_NOTANSWERING = 0x0001, UNIT_MISSTIMING = 0x0002, UNIT_UNKNOWN = 0x0004 };

protected:
    // Frame builders over the send buffer; they return the CRC.
    WORD BuildFrame(BYTE dst, BYTE code, WORD len, const BYTE* data);
    WORD BuildAddressFrame(BYTE dst, BYTE code, WORD address, BYTE kind, WORD len, const void* data);

    // Bus window.
    BOOL CanTalkNow(DWORD* wait);
    DWORD TimeToNextWindow();
    BOOL HasPendingWork();

    // Poll cycle.
    BOOL PollStep();
    void ProcessResponse(const MzrlRxFrame& frame);
    void MarkUnitAnswered(WORD flags);
    void MarkUnitSilent();
    WORD FindUnitIndex(WORD address) const;

private:
    struct UnitEntry {
        WORD address;
        WORD flags;
        DWORD firstMissTick;
        LinkUnit<IMzrlUnit> unit;  // the owner's view of it, from Open on
    };
    class ParserSink;

    void RunLoop();
    BOOL SendFrame();
    void ResetReceiver();
    void ResetExchange();
    void NoteActivity();
    void EnterState(DWORD state);
    void Report(UINT textId, WORD unit, DWORD n1, DWORD n2);
    DWORD BusPosition();
    IMzrlUnit* CurrentUnit();
    WORD CurrentAddress() const;
    // Waits for the stop or wake event, or for the time; false when the link
    // is to end (stopped, or its port is gone).
    bool IdleWait(int timeoutMs);
    void WaitTurnaround(std::chrono::steady_clock::time_point writeEnd);
    // Both direction lines at rest, or as they stand while a frame goes out.
    void SetDirectionLines(bool sending);

    // Receive and send buffers.
    std::vector<BYTE> m_receive;
    std::vector<BYTE> m_send;
    DWORD m_dwFrameLength = 0;
    DWORD m_dwAttempts = 0;
    std::vector<UnitEntry> m_units;
    std::atomic<bool> m_bLineUp{false};

    std::thread m_thread;
    std::unique_ptr<platform::ISerialPort> m_port;
    bool m_bModemPort = false;
    PortConnector m_connector;
    platform::Event m_stop{platform::Event::ResetMode::Manual};
    platform::Event m_wake{platform::Event::ResetMode::Manual};

    CMzrlParser m_parser;
    WORD m_wRxDst = 0xFFFF;
    WORD m_wRxSrc = 0xFFFF;
    DWORD m_dwVerdict = MZRL_RX_NONE;
    DWORD m_dwCurrentUnit = 0;
    DWORD m_dwPollState = MZRL_POLL_START;
    int m_nMessagePolls = 0;

    LinkLine m_line;
    DWORD m_dwLastActivity = 0;
    // The same moment to the microsecond: the wait before sending is a few
    // milliseconds, which a tick count cannot measure.
    std::chrono::steady_clock::time_point m_lastActivityAt;
    BOOL m_bImmediateFrame = FALSE;
    BOOL m_bMessagePollAllowed = FALSE;
    BOOL m_bReceivePending = FALSE;

    BOOL m_bCapture = FALSE;
    std::string m_strCaptureFile = kDefaultCaptureFile;
    CCaptureFile m_capture;

    IMzrlLinkOwner* m_pOwner = nullptr;
    DWORD m_dwHandle = 0;
};
