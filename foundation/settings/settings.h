// The program's settings: one file "Zolvanta.cfg" in the program folder, a
// fixed sequence of fields in the scrambled checked container, read once at
// start-up into the application's record and written at exit when anything
// changed.
#pragma once

#include <string>

#include "platform/win_types.h"

using COLORREF = DWORD;

// A font as the settings file lays it out (60 bytes, face name in
// Windows-1250, NUL-terminated).
struct LOGFONT {
    LONG lfHeight;
    LONG lfWidth;
    LONG lfEscapement;
    LONG lfOrientation;
    LONG lfWeight;
    BYTE lfItalic;
    BYTE lfUnderline;
    BYTE lfStrikeOut;
    BYTE lfCharSet;
    BYTE lfOutPrecision;
    BYTE lfClipPrecision;
    BYTE lfQuality;
    BYTE lfPitchAndFamily;
    char lfFaceName[32];
};
static_assert(sizeof(LOGFONT) == 60);

inline constexpr int kColumnWidthCount = 16;
inline constexpr int kSettingsFieldCount = 77;  // 76 of the original layout + permitted clients
inline constexpr const char* kSettingsFileName = "Zolvanta.cfg";
inline constexpr const char* kDefaultPermittedClients = "127.0.0.1";

// Bytes of the file that carry no meaning for this program, kept as they
// were read so that a file written again is byte-identical.
struct SettingsReserved {
    BYTE f11[8] = {};
    BYTE f12to16[5][4] = {};
    std::string f17;
    BYTE f18to19[2][8] = {};
    BYTE f33[4] = {};
    BYTE f34[8] = {};
    std::string f35to38[4];
    BYTE f39to41[3][4] = {};
    std::string f47to48[2];
    BYTE f51[8] = {};
};

// The settings record: the fields of the file in their order, and whether
// anything changed since it was read. The application owns the one record of
// the run and hands its consumers what they need of it; `Settings{}` holds
// the defaults.
struct Settings {
    Settings();

    LOGFONT logFont;
    COLORREF crText;
    BOOL bShowTemperatureBars;
    BOOL bShowProgramGraph;
    BOOL bShowProgramTable;
    BOOL bShowPositionColumn;
    int nGraphSize;
    float afSetFramePane[3];
    BOOL bJoinDays;
    float afArchFramePane[2];
    int nArchWindow;
    BOOL bArchAutoRange;
    BOOL bArchThickLines;
    BOOL bArchSyncScroll;
    int nArchGraph1Kind;
    int nArchGraph2Kind;
    int nArchConsumptionMode;
    std::string strBackgroundFile;
    int nBackgroundMode;
    BOOL bArchiveBackground;
    BOOL bUseOwnFont;
    BOOL bUseTextColor;
    BOOL bUseBackColor;
    BOOL bShowParentProgramState;
    WORD nDefaultProgramTemp;
    // The salted hash of the administrator password (password_hash.h);
    // empty while no password is set.
    std::string strAdminPassword;
    BOOL bArchUnitNames;
    BOOL bShowControlState;
    BOOL bAutoSelect;
    BOOL bGridLines;
    int nAutoSelectTime;
    double dNetClientLimit;
    int nNetProtocol;
    std::string strServerAddress;
    WORD nNetPort;
    int nNetFunction;
    int anColumnWidth[kColumnWidthCount];
    // Client addresses a server accepts: IPv4 addresses and address/prefix
    // ranges separated by commas, semicolons or spaces.
    std::string strPermittedClients;

    SettingsReserved reserved;
    // Changed since it was read: the file is written at exit.
    bool bConfigDirty = false;
};

// Outcome of ReadConfig.
enum class ConfigReadResult { Loaded, Missing };

// Reads the settings file of the program folder into the record. A missing
// or damaged file leaves the defaults, marks the settings changed (so that a
// complete file is written at exit) and returns Missing: the caller shows
// 58033.
ConfigReadResult ReadConfig(Settings& settings);
// Writes the file when anything changed; false when the write failed (the
// caller shows 58033), true otherwise.
bool WriteConfig(const Settings& settings);
// The font and colour defaults (fields 0 and 1).
void SetConfigDefaults(Settings& settings);
// Every field back to its default.
void ResetSettingsToDefaults(Settings& settings);

// The field sequence itself, for the file and for tests.
class CByteStream;
void StoreSettings(const Settings& settings, CByteStream& stream);
void LoadSettings(Settings& settings, CByteStream& stream);

// Sets a new administrator password (stored as its hash) and marks the
// settings changed. An empty password clears it.
void SetAdminPassword(Settings& settings, const std::string& password);
// True only for a non-empty password that matches the stored hash.
bool CheckAdminPassword(const Settings& settings, const std::string& password);
bool HasAdminPassword(const Settings& settings);
