// CGControlUnit: the in-memory image of one G-family control unit: its
// devices (rooms, boilers, switches), 40 program slots, week assignment,
// exchange, overlay and telephone levels, measured values and logs, and the
// block map that mirrors ranges of the unit's memory with read and write
// requests. Every operation takes the unit's own re-entrant lock.
#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "platform/win_types.h"
#include "units/program.h"
#include "units/client_masks.h"
#include "units/unit_common.h"
#include "units/unit_lock.h"

class CArchive;

// Element sizes of the block element kinds 0-7 (the kind travels in write
// requests).
extern const BYTE g_anBlockKindSize[8];

// Slot tables of the G family; slots are 0-based here.
int GetProgramTypeOfSlot(UINT slot0);
void GetSlotRangeOfDeviceType(UINT deviceType, UINT* first, UINT* last);
void GetSlotRangeOfProgramType(int programType, UINT* first, UINT* last);
BOOL IsProgramTypeAllowed(UINT deviceType, int programType);

// The archive kind of a unit memory address that the link hands to the
// archive (consumption block, five-minute and hourly logs); 255 and FALSE
// for any other address.
BOOL ClassifyLogAddress(WORD address, BYTE* pKind);

// The age key of a log record (hourly records have minute 0): year taken
// from now, the one before for a December record read in January.
DWORD MakeLogKey(const SYSTEMTIME& now, BYTE month, BYTE day, BYTE hour, BYTE minute);

// Unit memory outside the block map.
inline constexpr WORD kClockRecordAddress = 0x100;
inline constexpr BYTE kClockRecordKind = 2;
inline constexpr WORD kClockRecordBytes = 6;
inline constexpr WORD kFiveMinuteLogFirst = 2882;
inline constexpr WORD kFiveMinuteLogLast = 3542;
inline constexpr WORD kFiveMinuteRecordBytes = 60;
inline constexpr WORD kHourlyLogFirst = 3648;
inline constexpr WORD kHourlyLogLast = 8132;
inline constexpr WORD kHourlyRecordBytes = 59;
inline constexpr WORD kConsumptionAddress = 0x3C8;

// A measured value that the unit has not got.
inline constexpr WORD kNoValidValue = 0x0E00;

// Capability needs of CheckCapabilities.
inline constexpr BYTE CAPS_NEED_COMMUNICATION = 0x01;
inline constexpr BYTE CAPS_NEED_BOILERS = 0x02;
inline constexpr BYTE CAPS_NEED_TELEPHONE = 0x04;
// Feature bits the unit reports.
inline constexpr BYTE FEATURE_PC = 0x01;
inline constexpr BYTE FEATURE_BOILER = 0x02;
inline constexpr BYTE FEATURE_TELEPHONE = 0x04;

// One exchange level: its date and the weekday (0 Sunday) whose week
// program applies on it.
struct GEXCHANGELEVEL {
    BYTE day;
    BYTE month;
    BYTE year;  // year - 1996
    BYTE weekday;
};
// Start or end of an overlay level.
struct GLEVELTIME {
    BYTE hour;
    BYTE minute;
    BYTE day;
    BYTE month;
    BYTE year;  // year - 1996
};
static_assert(sizeof(GEXCHANGELEVEL) == 4 && sizeof(GLEVELTIME) == 5);

class CGControlUnit final {
public:
    static constexpr int kMaxDevices = 28;
    static constexpr int kSlots = 40;
    static constexpr int kLevels = 4;
    static constexpr int kBlockCount = 100;
    static constexpr WORD kFreeSlot = 0xFFFF;
    static constexpr WORD kOwnProgram = 0;
    static constexpr BYTE kAbsent = 0xFF;

    // One entry of the block map: a range of the unit's memory mirrored in
    // a member of this object.
    struct UNITBLOCK {
        WORD wAddress;
        WORD wFlags;
        WORD wCount;
        signed char nSection;  // -1 none
        BYTE nKind;
        void* pData;

        UINT ByteSize() const { return static_cast<UINT>(wCount) * g_anBlockKindSize[nKind & 7]; }
    };

    CGControlUnit();
    ~CGControlUnit();
    CGControlUnit(const CGControlUnit&) = delete;
    CGControlUnit& operator=(const CGControlUnit&) = delete;

    // Living units of all documents.
    static int GetLivingCount() { return s_nLiving.load(); }

    // The unit's lock for callers that read or change several members at
    // once (dialogs, drawings); the operations below take it themselves.
    BOOL Lock(unsigned timeoutMs = kUnitLockTimeoutMs) {
        return m_mutex.try_lock_for(std::chrono::milliseconds(timeoutMs)) ? TRUE : FALSE;
    }
    void Unlock() { m_mutex.unlock(); }
    CUnitMutex& Mutex() { return m_mutex; }

    // ---- Block marking -------------------------------------------------
    BOOL MarkBlock(const void* data, WORD flags, BOOL bSet, BOOL bQuiet);
    BOOL MarkBlockByAddress(WORD address, WORD flags, BOOL bSet, BOOL bQuiet);
    void MarkAllBlocks(WORD flags);
    void UpdateUnusedBlocks();
    BOOL IsValidRoom(UINT index);
    const UNITBLOCK* FindBlockByAddress(WORD address) const;  // caller holds the lock

    // ---- Commands and requests -----------------------------------------
    BOOL RequestCommand(WORD bits);
    void NotifyCommandChanged();
    BOOL ResetConsumption();
    BOOL RequestLevelFlagsRead();
    BOOL GetArchiveTimePtr(BYTE kind, DWORD** pp);

    // ---- Client masks and network sections ------------------------------
    void SetClientCount(WORD n);
    void MarkClientStatusChanged(WORD client);
    void SetSectionChanged(WORD client, BYTE section, BOOL bSet, BOOL bAllOthers);
    BOOL WriteNetSection(WORD client, CArchive& ar);
    DWORD ReadNetSection(WORD client, CArchive& ar);
    WORD GetClientCount() const { return m_clientMasks.Count(); }
    DWORD GetClientMask(WORD client);

    // ---- File record -----------------------------------------------------
    virtual void SerializeData(CArchive& ar);
    virtual void Serialize(CArchive& ar, WORD version);

    // ---- Slots and assignment --------------------------------------------
    int StoreProgram(WORD id, int programType, const BYTE* data24);
    BOOL AssignProgram(WORD id, int programType, WORD device, WORD dayMask, const BYTE* data24);
    void UpdateProgramSlots();
    void ValidateAssignments();
    int GetDayProgram(WORD device, WORD day);

    // ---- Evaluation --------------------------------------------------------
    WORD GetActiveProgram(WORD device, BOOL bReturnId);
    WORD GetRequiredValue(WORD device, const SYSTEMTIME* t);
    WORD GetTelephoneProgram(WORD device, WORD* pSlot);
    WORD GetOverlayProgram(WORD device, WORD* pSlot);
    WORD GetExchangeDay(WORD* pDay);
    LEVELSTATE GetOverlayState(WORD device);
    LEVELSTATE GetTelephoneState(WORD device);
    LEVELSTATE GetExchangeState();

    // ---- Level upkeep while the unit does not answer ------------------------
    BOOL UpdateOverlayState();
    BOOL UpdateExchangeState();
    BOOL UpdateTelephoneState();

    // ---- Link interface ------------------------------------------------------
    BOOL GetNextReadRequest(WORD* pAddr, WORD* pLen);
    BOOL GetNextWriteBlock(WORD* pAddr, BYTE* pKind, void** ppData, WORD* pLen);
    void ClearWriteRequest(WORD address);
    BOOL HasPendingWrite();
    BOOL HasPendingRead();
    void GetPendingCounts(UINT* pRead, UINT* pWrite);
    void SetReadRequest(WORD address, WORD count);
    void GetReadRequest(WORD* pAddr, WORD* pCount);
    BOOL StoreReceivedData(WORD address, BYTE tag, const BYTE* data, WORD length);
    BOOL GetArchiveValues(BYTE kind, WORD* values, UINT* pCount, DWORD** ppLastTime, BOOL* pChanged,
                          const SYSTEMTIME* t);
    BOOL CheckCapabilities(BYTE need);

    // ---- Data (guarded by the unit lock) ---------------------------------------
    WORD m_wAddress = 0;
    std::string m_strName;
    WORD m_wDeviceCount = kMaxDevices;
    std::string m_astrDeviceNames[kMaxDevices];
    BYTE m_anDeviceTypes[kMaxDevices]{};
    WORD m_awGroupIds[kMaxDevices]{};
    WORD m_awSlotIds[kSlots]{};
    WORD m_awActualValues[kMaxDevices]{};
    WORD m_awConsumption[kMaxDevices]{};
    BYTE m_anRegulation[kMaxDevices]{};
    WORD m_awRequiredArchived[kMaxDevices]{};
    WORD m_awAverageValues[kMaxDevices]{};
    WORD m_awRegulationArchived[kMaxDevices]{};
    BYTE m_aaPrograms[kSlots][kProgramBytes]{};
    BYTE m_aaWeek[kMaxDevices][7]{};
    GEXCHANGELEVEL m_aExchange[kLevels]{};
    BYTE m_nExchangeFlags = 0;
    GLEVELTIME m_aOverlayStart[kLevels]{};
    GLEVELTIME m_aOverlayEnd[kLevels]{};
    BYTE m_aaOverlaySlots[kLevels][kMaxDevices]{};
    BYTE m_nOverlayFlags = 0;
    FILETIME m_aPhoneStart[kLevels]{};
    BYTE m_anPhoneHours[kLevels]{};
    BYTE m_aaPhoneSlots[kLevels][kMaxDevices]{};
    BYTE m_nPhoneFlags = 0;
    BYTE m_nResetRequest = 0;
    BYTE m_nDeviceLimit = 0xFF;
    BYTE m_nFeatureBits = 0xFF;
    WORD m_wCommandMask = 0;
    WORD m_wSpecialReadAddr = 0;
    WORD m_wSpecialReadCount = 0;
    BYTE m_abTimeRecord[kClockRecordBytes]{};
    DWORD m_dwNewestFiveMinuteKey = 0;
    DWORD m_dwNewestHourlyKey = 0;
    DWORD m_adwLastArchiveTime[kArchiveKindCount]{};
    WORD m_wSelection = 0;
    DWORD m_dwChangeMode = 2;

    UNITBLOCK m_aBlocks[kBlockCount]{};
    UINT m_nBlockCount = 0;

private:
    struct IndexEntry {
        std::uintptr_t key;
        WORD block;
    };

    void BuildBlockMap();
    void AddBlock(WORD address, WORD count, WORD flags, signed char section, BYTE kind, void* data);
    int FindBlockIndexByPointer(const void* data) const;
    int FindBlockIndexByAddress(WORD address) const;
    void SetBlockFlags(int index, WORD flags, BOOL bSet, BOOL bQuiet);
    void MarkSectionForAll(signed char section);

    // Raw ranges of the sections that are plain bytes.
    struct Span {
        void* data;
        UINT size;
    };
    int SectionSpans(BYTE section, Span* spans);
    void WriteSectionData(BYTE section, CArchive& ar);
    void ReadSectionData(BYTE section, CArchive& ar);

    // Evaluation helpers; the caller holds the lock.
    bool LevelSlotFor(int level, const BYTE (*slots)[kMaxDevices], WORD device, BYTE* pSlot) const;
    int FindLevelInForce(BYTE flags, const BYTE (*slots)[kMaxDevices], WORD device, BYTE* pSlot) const;
    LEVELSTATE LevelState(BYTE flags, const BYTE (*slots)[kMaxDevices], WORD device) const;
    int ChooseSlot(WORD id, int programType) const;
    int StoreInSlot(int slot0, WORD id, const BYTE* data24);
    BYTE SlotInForce(WORD device, const SYSTEMTIME& t) const;
    WORD RequiredValueOfSlot(BYTE slot, const SYSTEMTIME& t) const;

    // An answer of length bytes arrived at the special read's address
    // (under the unit lock).
    void AdvanceSpecialRead(WORD length);

    static std::atomic<int> s_nLiving;

    mutable CUnitMutex m_mutex;
    IndexEntry m_aPointerIndex[kBlockCount]{};
    IndexEntry m_aAddressIndex[kBlockCount]{};
    CClientMasks m_clientMasks;
    int m_nSpecialReadShortAnswers = 0;
};
