/*
 * Holds the program's settings in globals and moves them to and from a file as one sequence of
 * values without names. FieldTable lists them in file order, and storing and loading both walk
 * that list, so the list is the file format. After a load, CheckRanges replaces values that cannot
 * be used, and a password in the clear is hashed. ReadConfig and WriteConfig add the file itself
 * and hold g_hDataMutex while the globals are copied. The defaults are set before anything is
 * loaded, since a short file leaves the numbers it lacks untouched.
 */
#include "shell/settings.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "foundation/byte_stream.h"
#include "platform/cp1250.h"
#include "platform/program_folder.h"
#include "shell/password_hash.h"

LOGFONT g_logFont;
COLORREF g_crText;
BOOL g_bShowTemperatureBars;
BOOL g_bShowProgramGraph;
BOOL g_bShowProgramTable;
BOOL g_bShowPositionColumn;
int g_nGraphSize;
float g_afSetFramePane[3];
BOOL g_bJoinDays;
float g_afArchFramePane[2];
int g_nArchWindow;
BOOL g_bArchAutoRange;
BOOL g_bArchThickLines;
BOOL g_bArchSyncScroll;
int g_nArchGraph1Kind;
int g_nArchGraph2Kind;
int g_nArchConsumptionMode;
std::string g_strBackgroundFile;
int g_nBackgroundMode;
BOOL g_bArchiveBackground;
BOOL g_bUseOwnFont;
BOOL g_bUseTextColor;
BOOL g_bUseBackColor;
BOOL g_bShowParentProgramState;
WORD g_nDefaultProgramTemp;
std::string g_strAdminPassword;
BOOL g_bArchUnitNames;
BOOL g_bShowControlState;
BOOL g_bAutoSelect;
BOOL g_bGridLines;
int g_nAutoSelectTime;
double g_dNetClientLimit;
int g_nNetProtocol;
std::string g_strServerAddress;
WORD g_nNetPort;
int g_nNetFunction;
int g_anColumnWidth[kColumnWidthCount];
std::string g_strPermittedClients;
bool g_bConfigDirty;
// Taken by ReadConfig and WriteConfig, not by LoadSettings or StoreSettings. It is not recursive,
// so code that holds it must not call the first two.
std::mutex g_hDataMutex;

namespace {

// Fields that carry no meaning for this program, kept byte for byte.
struct ReservedFields {
    // The numbers in these names are places in FieldTable counted from 0: g_logFont is 0,
    // g_bJoinDays is 10 and this field is 11.
    BYTE f11[8];
    BYTE f12to16[5][4];
    std::string f17;
    BYTE f18to19[2][8];
    BYTE f33[4];
    BYTE f34[8];
    std::string f35to38[4];
    BYTE f39to41[3][4];
    std::string f47to48[2];
    BYTE f51[8];
};
ReservedFields g_reserved;

// String goes through the stream's own string operators, while RawString keeps the bytes as they
// stand in the file. That is why LoadSettings has to convert an old password itself.
enum class Kind { Raw, Bool, Int, Float, Double, Word, String, RawString };

struct Field {
    Kind kind;
    // Points at the global itself, so one entry serves for storing and loading. It must fit the
    // kind, because StoreField and LoadField cast it without a check.
    void* target;
    UINT size;  // bytes of a Raw field
};

// Nothing in the file names a field, so the order here must not change. An entry put in the middle
// would make every later field of an existing file load from the wrong place.
std::vector<Field> FieldTable() {
    auto& r = g_reserved;
    std::vector<Field> f = {
        {Kind::Raw, &g_logFont, sizeof g_logFont},
        {Kind::Int, &g_crText, 4},
        {Kind::Bool, &g_bShowTemperatureBars, 4},
        {Kind::Bool, &g_bShowProgramGraph, 4},
        {Kind::Bool, &g_bShowProgramTable, 4},
        {Kind::Bool, &g_bShowPositionColumn, 4},
        {Kind::Int, &g_nGraphSize, 4},
        {Kind::Float, &g_afSetFramePane[0], 4},
        {Kind::Float, &g_afSetFramePane[1], 4},
        {Kind::Float, &g_afSetFramePane[2], 4},
        {Kind::Bool, &g_bJoinDays, 4},
        {Kind::Raw, r.f11, 8},
    };
    for (auto& v : r.f12to16) f.push_back({Kind::Raw, v, 4});
    f.push_back({Kind::RawString, &r.f17, 0});
    for (auto& v : r.f18to19) f.push_back({Kind::Raw, v, 8});
    const std::vector<Field> middle = {
        {Kind::Float, &g_afArchFramePane[0], 4},
        {Kind::Float, &g_afArchFramePane[1], 4},
        {Kind::Int, &g_nArchWindow, 4},
        {Kind::Bool, &g_bArchAutoRange, 4},
        {Kind::Bool, &g_bArchThickLines, 4},
        {Kind::Bool, &g_bArchSyncScroll, 4},
        {Kind::Int, &g_nArchGraph1Kind, 4},
        {Kind::Int, &g_nArchGraph2Kind, 4},
        {Kind::Int, &g_nArchConsumptionMode, 4},
        {Kind::String, &g_strBackgroundFile, 0},
        {Kind::Int, &g_nBackgroundMode, 4},
        {Kind::Bool, &g_bArchiveBackground, 4},
        {Kind::Bool, &g_bUseOwnFont, 4},
        {Kind::Raw, r.f33, 4},
        {Kind::Raw, r.f34, 8},
    };
    f.insert(f.end(), middle.begin(), middle.end());
    for (auto& v : r.f35to38) f.push_back({Kind::RawString, &v, 0});
    for (auto& v : r.f39to41) f.push_back({Kind::Raw, v, 4});
    const std::vector<Field> tail = {
        {Kind::Bool, &g_bUseTextColor, 4},
        {Kind::Bool, &g_bUseBackColor, 4},
        {Kind::Bool, &g_bShowParentProgramState, 4},
        {Kind::Word, &g_nDefaultProgramTemp, 2},
        {Kind::RawString, &g_strAdminPassword, 0},
        {Kind::RawString, &r.f47to48[0], 0},
        {Kind::RawString, &r.f47to48[1], 0},
        {Kind::Bool, &g_bArchUnitNames, 4},
        {Kind::Bool, &g_bShowControlState, 4},
        {Kind::Raw, r.f51, 8},
        {Kind::Bool, &g_bAutoSelect, 4},
        {Kind::Bool, &g_bGridLines, 4},
        {Kind::Int, &g_nAutoSelectTime, 4},
        {Kind::Double, &g_dNetClientLimit, 8},
        {Kind::Int, &g_nNetProtocol, 4},
        {Kind::String, &g_strServerAddress, 0},
        {Kind::Word, &g_nNetPort, 2},
        {Kind::Int, &g_nNetFunction, 4},
    };
    f.insert(f.end(), tail.begin(), tail.end());
    for (int& w : g_anColumnWidth) f.push_back({Kind::Int, &w, 4});
    f.push_back({Kind::String, &g_strPermittedClients, 0});
    return f;
}

void StoreField(CByteStream& s, const Field& f) {
    switch (f.kind) {
        case Kind::Raw: s.Write(f.target, 1, f.size); break;
        case Kind::Bool:
        case Kind::Int: s.Write(f.target, 4, 1); break;
        case Kind::Float: s.Write(f.target, 4, 1); break;
        case Kind::Double: s.Write(f.target, 8, 1); break;
        case Kind::Word: s.Write(f.target, 2, 1); break;
        case Kind::String: s << *static_cast<std::string*>(f.target); break;
        case Kind::RawString: {
            const auto& bytes = *static_cast<std::string*>(f.target);
            s.WriteCounted(bytes.data(), static_cast<UINT>(bytes.size()));
            break;
        }
    }
}

// Reads one field when the stream still holds it whole; a number past the
// end keeps its default, a string past the end becomes empty.
void LoadField(CByteStream& s, const Field& f) {
    auto fixed = [&](UINT size) {
        // A number is read whole or not at all: with 3 bytes left, a 4-byte field keeps its value
        // and does not end up with a mixture of old and new bytes.
        if (s.GetRemaining() >= size) s.Read(f.target, size, 1);
    };
    switch (f.kind) {
        case Kind::Raw: fixed(f.size); break;
        case Kind::Bool:
        case Kind::Int:
        case Kind::Float: fixed(4); break;
        case Kind::Double: fixed(8); break;
        case Kind::Word: fixed(2); break;
        case Kind::String:
        case Kind::RawString: {
            auto& text = *static_cast<std::string*>(f.target);
            WORD n = 0;
            if (s.GetRemaining() < 2) {
                text.clear();
                break;
            }
            s.Read(&n, 2, 1);
            // A count larger than the rest, such as 500 with 20 bytes left, means the field
            // borders are lost. Moving to the end keeps the later fields from being read out of
            // the middle of this text.
            if (s.GetRemaining() < n) {
                text.clear();
                s.Seek(0, CByteStream::kFromEnd);
                break;
            }
            std::string bytes(reinterpret_cast<const char*>(s.GetBuffer() + s.GetPosition()), n);
            s.Seek(n, CByteStream::kFromPosition);
            if (f.kind == Kind::String) {
                // The bytes are counted into a small stream of their own so that its >> operator
                // can read them, the counterpart of << in StoreField. The length has been checked
                // by then, so the operator finds the text complete.
                CByteStream tmp;
                tmp.WriteCounted(bytes.data(), n);
                tmp.Flip();
                tmp >> text;
            } else {
                text = bytes;
            }
            break;
        }
    }
}

template <typename T>
void Check(T& value, T low, T high, T fallback) {
    // Both ends belong to the range: a graph size of 15 stays, 16 becomes 7. The negated form
    // would also catch a NaN, for which both comparisons are false.
    if (!(value >= low && value <= high)) value = fallback;
}

// A BOOL takes four bytes in the file and can hold any number after damage. A 2 becomes the
// fallback, not TRUE.
void CheckBool(BOOL& value, BOOL fallback) {
    if (value != 0 && value != 1) value = fallback;
}

void CheckPane(float& value, float fallback) {
    // Zero is refused and 1000 is still accepted. The test for a finite value is needed for NaN,
    // which would pass the two comparisons.
    if (!std::isfinite(value) || value <= 0.0f || value > 1000.0f) value = fallback;
}

// Values outside what the program can use are replaced by their defaults.
void CheckRanges() {
    // The font is loaded as raw bytes, so the name may fill its field without a final zero.
    // Setting the last byte makes string functions stop inside the field.
    g_logFont.lfFaceName[sizeof g_logFont.lfFaceName - 1] = '\0';
    // The fallbacks in this function repeat the values of ResetSettingsToDefaults, so a changed
    // default has to be changed in both. The first group of switches falls back to TRUE, the
    // second to FALSE.
    for (BOOL* b : {&g_bShowTemperatureBars, &g_bShowProgramGraph, &g_bShowProgramTable, &g_bShowPositionColumn,
                    &g_bJoinDays, &g_bArchAutoRange, &g_bArchSyncScroll, &g_bShowParentProgramState,
                    &g_bShowControlState})
        CheckBool(*b, TRUE);
    for (BOOL* b : {&g_bArchThickLines, &g_bArchiveBackground, &g_bUseOwnFont, &g_bUseTextColor, &g_bUseBackColor,
                    &g_bArchUnitNames, &g_bAutoSelect, &g_bGridLines})
        CheckBool(*b, FALSE);
    Check(g_nGraphSize, 3, 15, 7);
    CheckPane(g_afSetFramePane[0], 3.0f);
    CheckPane(g_afSetFramePane[1], 5.0f);
    CheckPane(g_afSetFramePane[2], 2.0f);
    CheckPane(g_afArchFramePane[0], 4.0f);
    CheckPane(g_afArchFramePane[1], 2.0f);
    // The upper end is 44640, the minutes in 31 days; the fallback of 480 is eight hours.
    Check(g_nArchWindow, 1, 31 * 24 * 60, 480);
    Check(g_nArchGraph1Kind, 0, 4, 0);
    Check(g_nArchGraph2Kind, 0, 4, 1);
    Check(g_nArchConsumptionMode, 0, 2, 1);
    Check(g_nBackgroundMode, 0, 2, 0);
    Check<WORD>(g_nDefaultProgramTemp, 0, 99, 18);
    Check(g_nAutoSelectTime, 0, 60000, 330);
    if (!std::isfinite(g_dNetClientLimit) || g_dNetClientLimit < 1.0 || g_dNetClientLimit > 64.0)
        g_dNetClientLimit = 1.0;
    // Both ends are 0, so any other stored protocol goes back to 0.
    Check(g_nNetProtocol, 0, 0, 0);
    Check<WORD>(g_nNetPort, 1, 65535, 34567);
    Check(g_nNetFunction, 0, 1, 0);
    for (int& w : g_anColumnWidth) Check(w, -1, 10000, -1);
}

std::string SettingsPath() { return platform::ProgramPath(kSettingsFileName); }

}  // namespace

// Sets only the font and the text colour. ReadConfig calls it alone when there is no file, and the
// other globals then keep what they hold, which at program start is their defaults.
void SetConfigDefaults() {
    std::memset(&g_logFont, 0, sizeof g_logFont);
    g_logFont.lfHeight = -12;
    g_logFont.lfWeight = 400;
    g_logFont.lfCharSet = 238;
    g_logFont.lfPitchAndFamily = 0x30;
    std::strcpy(g_logFont.lfFaceName, "Arial");
    g_crText = 0;
}

// Runs during static initialization through g_defaultsSet below. The strings and g_reserved are
// defined higher up in the same file and so are constructed by then; moving them below that
// constant would break this.
void ResetSettingsToDefaults() {
    SetConfigDefaults();
    g_bShowTemperatureBars = g_bShowProgramGraph = g_bShowProgramTable = g_bShowPositionColumn = TRUE;
    g_nGraphSize = 7;
    g_afSetFramePane[0] = 3.0f;
    g_afSetFramePane[1] = 5.0f;
    g_afSetFramePane[2] = 2.0f;
    g_bJoinDays = TRUE;
    g_afArchFramePane[0] = 4.0f;
    g_afArchFramePane[1] = 2.0f;
    g_nArchWindow = 480;
    g_bArchAutoRange = TRUE;
    g_bArchThickLines = FALSE;
    g_bArchSyncScroll = TRUE;
    g_nArchGraph1Kind = 0;
    g_nArchGraph2Kind = 1;
    g_nArchConsumptionMode = 1;
    g_strBackgroundFile.clear();
    g_nBackgroundMode = 0;
    g_bArchiveBackground = g_bUseOwnFont = g_bUseTextColor = g_bUseBackColor = FALSE;
    g_bShowParentProgramState = TRUE;
    g_nDefaultProgramTemp = 18;
    g_strAdminPassword.clear();
    g_bArchUnitNames = FALSE;
    g_bShowControlState = TRUE;
    g_bAutoSelect = g_bGridLines = FALSE;
    g_nAutoSelectTime = 330;
    g_dNetClientLimit = 1.0;
    g_nNetProtocol = 0;
    g_strServerAddress.clear();
    g_nNetPort = 34567;
    g_nNetFunction = 0;
    for (int& w : g_anColumnWidth) w = -1;
    g_strPermittedClients = kDefaultPermittedClients;
    // Also empties the reserved fields, so a file written after a reset carries nothing over from
    // one loaded before.
    g_reserved = ReservedFields{};
    g_bConfigDirty = false;
}

namespace {
// The globals hold their defaults from program start.
const bool g_defaultsSet = (ResetSettingsToDefaults(), true);
}  // namespace

void StoreSettings(CByteStream& stream) {
    for (const Field& f : FieldTable()) StoreField(stream, f);
}

// Changes only what the stream supplies, so the globals should hold their defaults beforehand. The
// function takes no lock; ReadConfig holds the mutex around it.
void LoadSettings(CByteStream& stream) {
    const std::string permittedDefault = g_strPermittedClients;
    const auto fields = FieldTable();
    for (const Field& f : fields) {
        // A file of the original 76 fields has no list of permitted clients:
        // it keeps the default rather than refusing every client.
        if (f.target == &g_strPermittedClients && stream.GetRemaining() == 0) break;
        LoadField(stream, f);
    }
    // Runs after the last field, so values from a damaged or shortened file are put right before
    // anything else uses them.
    CheckRanges();
    // A password found in the clear (an older file) is taken as the password
    // and hashed; the settings are then written again at exit.
    if (!g_strAdminPassword.empty() && !shell::IsPasswordHash(g_strAdminPassword)) {
        // The old bytes are in code page 1250, and the hash is made from UTF-8. Hashed as they
        // stand, a password with an accented letter would not match the same text in UTF-8.
        g_strAdminPassword = shell::HashPassword(platform::Cp1250ToUtf8(g_strAdminPassword));
        g_bConfigDirty = true;
    }
}

ConfigReadResult ReadConfig() {
    CByteStream stream(FALSE, FALSE, 1024);
    // The file is read into memory before the lock is taken. Any failure to load it is reported as
    // Missing, and the dirty mark then lets WriteConfig create a file.
    if (!stream.LoadFromFile(SettingsPath().c_str(), TRUE)) {
        SetConfigDefaults();
        g_bConfigDirty = true;
        return ConfigReadResult::Missing;
    }
    std::lock_guard lock(g_hDataMutex);
    LoadSettings(stream);
    return ConfigReadResult::Loaded;
}

// Copies the globals under the lock and writes to disk after releasing it, so a slow disk does not
// hold up other threads. With nothing changed it returns true and leaves the file alone.
bool WriteConfig() {
    if (!g_bConfigDirty) return true;
    CByteStream stream(TRUE, FALSE, 1024);
    {
        std::lock_guard lock(g_hDataMutex);
        StoreSettings(stream);
    }
    return stream.SaveToFile(SettingsPath().c_str(), TRUE) != FALSE;
}

void SetAdminPassword(const std::string& password) {
    g_strAdminPassword = shell::HashPassword(password);
    g_bConfigDirty = true;
}

bool CheckAdminPassword(const std::string& password) { return shell::CheckPassword(password, g_strAdminPassword); }

// An empty string stands for no password. LoadSettings leaves it unhashed for that reason, as a
// hash of nothing would look like a password here.
bool HasAdminPassword() { return !g_strAdminPassword.empty(); }
