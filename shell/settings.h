// The program-wide settings: one file "Zolvanta.cfg" in the program folder,
// a fixed sequence of fields in the scrambled checked container, read once at
// start-up into these globals and written at exit when anything changed.
#pragma once

#include <functional>
#include <mutex>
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

extern LOGFONT g_logFont;
extern COLORREF g_crText;
extern BOOL g_bShowTemperatureBars;
extern BOOL g_bShowProgramGraph;
extern BOOL g_bShowProgramTable;
extern BOOL g_bShowPositionColumn;
extern int g_nGraphSize;
extern float g_afSetFramePane[3];
extern BOOL g_bJoinDays;
extern float g_afArchFramePane[2];
extern int g_nArchWindow;
extern BOOL g_bArchAutoRange;
extern BOOL g_bArchThickLines;
extern BOOL g_bArchSyncScroll;
extern int g_nArchGraph1Kind;
extern int g_nArchGraph2Kind;
extern int g_nArchConsumptionMode;
extern std::string g_strBackgroundFile;
extern int g_nBackgroundMode;
extern BOOL g_bArchiveBackground;
extern BOOL g_bUseOwnFont;
extern BOOL g_bUseTextColor;
extern BOOL g_bUseBackColor;
extern BOOL g_bShowParentProgramState;
extern WORD g_nDefaultProgramTemp;
// The salted hash of the administrator password (shell/password_hash.h);
// empty while no password is set.
extern std::string g_strAdminPassword;
extern BOOL g_bArchUnitNames;
extern BOOL g_bShowControlState;
extern BOOL g_bAutoSelect;
extern BOOL g_bGridLines;
extern int g_nAutoSelectTime;
extern double g_dNetClientLimit;
extern int g_nNetProtocol;
extern std::string g_strServerAddress;
extern WORD g_nNetPort;
extern int g_nNetFunction;
extern int g_anColumnWidth[kColumnWidthCount];
// Client addresses a server accepts: IPv4 addresses and address/prefix
// ranges separated by commas, semicolons or spaces.
extern std::string g_strPermittedClients;

extern bool g_bConfigDirty;
// Held while the fields are copied between the globals and a stream.
extern std::mutex g_hDataMutex;

// Outcome of ReadConfig.
enum class ConfigReadResult { Loaded, Missing };

// Reads the settings file of the program folder. A missing or damaged file
// leaves the defaults, marks the settings changed (so that a complete file is
// written at exit) and returns Missing: the caller shows 58033.
ConfigReadResult ReadConfig();
// Writes the file when anything changed; false when the write failed (the
// caller shows 58033), true otherwise.
bool WriteConfig();
// The font and colour defaults (fields 0 and 1).
void SetConfigDefaults();
// Every global back to its default (start of a run, tests).
void ResetSettingsToDefaults();

// The field sequence itself, for the file and for tests.
class CByteStream;
void StoreSettings(CByteStream& stream);
void LoadSettings(CByteStream& stream);

// Sets a new administrator password (stored as its hash) and marks the
// settings changed. An empty password clears it.
void SetAdminPassword(const std::string& password);
// True only for a non-empty password that matches the stored hash.
bool CheckAdminPassword(const std::string& password);
bool HasAdminPassword();
