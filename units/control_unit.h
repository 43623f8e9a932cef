// CControlUnit: the in-memory image of one older-family control unit (up to
// 28 rooms in 4 circuits of at most 7, 30 program slots of 24 hourly values,
// the week assignment, 4 overlay levels, the measured values read back) with
// the block map of the unit's memory that the '@' link transfers as text.
//
// Every operation takes the unit's own re-entrant lock with a 2000 ms wait
// and returns its failure value when the wait fails; the file record and the
// client-mask operations wait without limit. Callers that read the public
// data members directly hold the lock themselves (GetLock()).
#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>

#include "foundation/archive.h"
#include "platform/win_types.h"
#include "units/client_masks.h"
#include "units/unit_common.h"
#include "units/unit_lock.h"

class CControlUnit final {
public:
    static constexpr int kMaxRooms = 28;
    static constexpr int kCircuits = 4;
    static constexpr int kMaxCircuitRooms = 7;
    static constexpr int kSlots = 30;
    static constexpr int kHours = 24;
    static constexpr int kDays = 7;
    static constexpr int kLevels = 4;
    static constexpr int kLevelEntries = 5;
    static constexpr int kBlockCount = 88;
    static constexpr WORD kFreeSlot = 0xFFFF;   // slot id of a free slot
    static constexpr BYTE kAbsentDay = 0xFF;    // week entry of an absent room
    static constexpr WORD kNone = 0xFFFF;       // "no slot" / "no room" results
    static constexpr WORD kActualAddress = 0x730;
    static constexpr WORD kConsumptionAddress = 0x768;

    // Text encodings of a block on the '@' link.
    enum : DWORD { ENCODING_RAW = 0, ENCODING_HEX = 1, ENCODING_DECIMAL = 2 };

    // One entry of the block map: a range of the unit's memory mirrored in a
    // member of this object.
    struct UNITBLOCK {
        WORD wAddress;
        WORD wFlags;
        WORD wCount;
        WORD wSize;
        void* pData;
        DWORD dwEncoding;
        signed char nSection;  // network section, -1 none

        UINT Bytes() const { return static_cast<UINT>(wCount) * wSize; }
    };

    // Start or end of an overlay level as the unit keeps it (local time).
    struct OVERLAYTIME {
        BYTE bHour;
        BYTE bMinute;
        BYTE bDay;
        BYTE bMonth;
        WORD wYear;
    };
    static_assert(sizeof(OVERLAYTIME) == 6);

    CControlUnit();
    ~CControlUnit();
    CControlUnit(const CControlUnit&) = delete;
    CControlUnit& operator=(const CControlUnit&) = delete;

    // Living objects of the class; a new unit takes the count as its address.
    static int GetLivingCount();

    // The unit's lock for callers that read or change several members at
    // once (the link, dialogs, drawings); the operations take it themselves.
    CUnitMutex& GetLock() { return m_lock; }
    CUnitMutex& Mutex() { return m_lock; }
    BOOL Lock(unsigned timeoutMs = kUnitLockTimeoutMs) {
        return m_lock.try_lock_for(std::chrono::milliseconds(timeoutMs)) ? TRUE : FALSE;
    }
    void Unlock() { m_lock.unlock(); }

    // ---- block marking ----
    BOOL MarkBlocks(const void* data, WORD flags, UINT size, BOOL bQuiet);
    BOOL MarkBlockByAddress(WORD address, WORD flags, BOOL bQuiet);
    void MarkAllBlocks(WORD flags);
    void UpdateUnusedBlocks();
    void RequestStatusRead();
    BOOL RequestCommand(WORD bits);
    void NotifyCommandChanged();

    // ---- link interface ('@' link) ----
    // *pLen: the caller's maximum byte count on entry, the range's on return.
    BOOL GetNextReadRequest(WORD* pAddr, WORD* pLen);
    // *ppText: the caller's buffer; *pLen: its capacity in characters on
    // entry, the text length on return (a NUL follows when there is room).
    BOOL GetNextWriteBlock(WORD* pAddr, char** ppText, WORD* pLen);
    void ClearWriteRequest(WORD address);
    BOOL HasPendingWrite();
    BOOL HasPendingRead();
    void GetPendingCounts(UINT* pRead, UINT* pWrite);
    BOOL FindBlockWithin(WORD* pAddr, WORD* pLen);
    BOOL StoreReceivedData(WORD address, const char* text, WORD length, BOOL* pArchive);
    BOOL GetArchiveValues(WORD address, BYTE* pKind, WORD* values, UINT* pCount, DWORD** ppLastTime,
                          BOOL* pChanged);

    // ---- client masks and network sections ----
    void SetClientCount(WORD n);
    void MarkClientStatusChanged(WORD client);
    void SetSectionChanged(WORD client, BYTE section, BOOL bSet, BOOL bAllOthers);
    BOOL WriteNetSection(WORD client, CArchive& ar);
    // The caller has read the unit address. Returns the view hint, 0xFFFF
    // when the client is unknown (nothing read). A section that does not fit
    // the unit throws CArchiveException(badSchema) before anything changes.
    DWORD ReadNetSection(WORD client, CArchive& ar);
    WORD GetClientCount();
    // The pending sections of a client (0 for an unknown one).
    DWORD GetClientMask(WORD client);

    // ---- file record ----
    virtual void SerializeData(CArchive& ar, WORD version);
    virtual void Serialize(CArchive& ar, WORD version);

    // ---- evaluation ----
    WORD GetOverlayProgram(WORD room, WORD* pSlot);
    LEVELSTATE GetOverlayState(WORD room);
    WORD GetActiveProgram(WORD room, BOOL bReturnId);
    BYTE GetRequiredTemperature(WORD room);
    int GetDayProgram(WORD room, WORD day);
    int StoreProgram(WORD id, const BYTE* data24);
    BOOL AssignProgram(WORD id, WORD room, WORD dayMask, const BYTE* data24);
    void ReleaseUnusedPrograms();
    void NormalizeAssignments();
    BOOL ExpireOverlays();

    // ---- block map access (tests, drawing, link) ----
    int GetBlockCount() const { return m_nBlockCount; }
    const UNITBLOCK& GetBlock(int index) const { return m_aBlocks[index]; }
    // Index of the first block at the unit address, -1 none.
    int FindBlockIndex(WORD address) const;
    // The text of one block in its encoding; FALSE when it does not fit.
    static BOOL EncodeBlockText(const UNITBLOCK& block, char* text, UINT capacity, UINT* pLength);
    // Decodes a block's text into its mirror; FALSE (and nothing stored) when
    // a character is not a digit of the block's encoding.
    static BOOL DecodeBlockText(const UNITBLOCK& block, const char* text);

    // ---- data (guarded by the lock) ----
    WORD m_wAddress = 0;
    std::string m_strName;
    WORD m_wRoomCount = 0;
    BYTE m_abCircuitRooms[kCircuits] = {};
    std::string m_astrRoomNames[kMaxRooms];
    WORD m_awGroupIds[kMaxRooms] = {};
    WORD m_awSlotIds[kSlots] = {};
    WORD m_awActual[kMaxRooms] = {};
    DWORD m_adwConsumption[kMaxRooms] = {};
    WORD m_awRequired[kMaxRooms] = {};
    BYTE m_abPrograms[kSlots][kHours] = {};
    BYTE m_abWeek[kMaxRooms][kDays] = {};
    OVERLAYTIME m_aOverlayStart[kLevels] = {};
    OVERLAYTIME m_aOverlayEnd[kLevels] = {};
    BYTE m_abOverlayActive[kLevels] = {};
    BYTE m_abOverlayRooms[kLevels][kLevelEntries] = {};
    BYTE m_abOverlaySlots[kLevels][kLevelEntries] = {};
    WORD m_wCommandMask = 0;
    WORD m_wMissedAnswers = 0;
    DWORD m_adwLastArchiveTime[3] = {};
    WORD m_wSelection = 0;

    static bool IsValidSlot(unsigned slot) { return slot >= 1 && slot <= kSlots; }

private:
    void BuildBlockMap();
    void AddBlock(WORD address, WORD flags, WORD count, WORD size, void* data, DWORD encoding,
                  signed char section);
    void WriteSectionData(int section, CArchive& ar);
    void WriteWriteList(CArchive& ar);
    // Slot (1-30) of the highest overlay level in force for the room, with
    // the level number + 1 in *pLevel; 0 when none (caller holds the lock).
    WORD OverlaySlotLocked(WORD room, const SYSTEMTIME& now, WORD* pLevel) const;
    WORD ActiveSlotLocked(WORD room, const SYSTEMTIME& now) const;
    int ChooseSlot(WORD id) const;
    void StoreIntoSlot(int slot0, WORD id, const BYTE* data24);

    CUnitMutex m_lock;
    UNITBLOCK m_aBlocks[kBlockCount] = {};
    int m_nBlockCount = 0;
    CClientMasks m_clientMasks;

    static std::atomic<int> s_nLiving;
};
