/*
 * Keeps the settings as a plain sequence of fields in a byte stream. FieldTable lists them in file
 * order, and loading and storing both walk that table, so the two cannot drift apart. Loading
 * fills an object that already holds defaults, then replaces values outside their range, and last
 * hashes a password found in the clear. ReadConfig and WriteConfig connect this to the file, and
 * bConfigDirty decides whether anything is written.
 */
#include "foundation/settings/settings.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "foundation/byte_stream.h"
#include "platform/cp1250.h"
#include "platform/program_folder.h"
#include "foundation/settings/password_hash.h"

namespace {

// The kind fixes how many bytes a field takes and how it is converted. String goes through the
// stream's own text operators, while RawString keeps its bytes exactly as they are.
enum class Kind { Raw, Bool, Int, Float, Double, Word, String, RawString };

// The target points into the Settings object that the table was built from, so a table must not be
// used after that object is gone.
struct Field {
    Kind kind;
    void* target;
    UINT size;  // bytes of a Raw field
};

// The order of the entries is the file format: there are no names or tags in the stream, so
// moving, removing or resizing one shifts everything after it. The reserved members are listed as
// well, so their bytes survive a load followed by a store.
std::vector<Field> FieldTable(Settings& s) {
    auto& r = s.reserved;
    std::vector<Field> f = {
        {Kind::Raw, &s.logFont, sizeof s.logFont},
        {Kind::Int, &s.crText, 4},
        {Kind::Bool, &s.bShowTemperatureBars, 4},
        {Kind::Bool, &s.bShowProgramGraph, 4},
        {Kind::Bool, &s.bShowProgramTable, 4},
        {Kind::Bool, &s.bShowPositionColumn, 4},
        {Kind::Int, &s.nGraphSize, 4},
        {Kind::Float, &s.afSetFramePane[0], 4},
        {Kind::Float, &s.afSetFramePane[1], 4},
        {Kind::Float, &s.afSetFramePane[2], 4},
        {Kind::Bool, &s.bJoinDays, 4},
        {Kind::Raw, r.f11, 8},
    };
    for (auto& v : r.f12to16) f.push_back({Kind::Raw, v, 4});
    f.push_back({Kind::RawString, &r.f17, 0});
    for (auto& v : r.f18to19) f.push_back({Kind::Raw, v, 8});
    const std::vector<Field> middle = {
        {Kind::Float, &s.afArchFramePane[0], 4},
        {Kind::Float, &s.afArchFramePane[1], 4},
        {Kind::Int, &s.nArchWindow, 4},
        {Kind::Bool, &s.bArchAutoRange, 4},
        {Kind::Bool, &s.bArchThickLines, 4},
        {Kind::Bool, &s.bArchSyncScroll, 4},
        {Kind::Int, &s.nArchGraph1Kind, 4},
        {Kind::Int, &s.nArchGraph2Kind, 4},
        {Kind::Int, &s.nArchConsumptionMode, 4},
        {Kind::String, &s.strBackgroundFile, 0},
        {Kind::Int, &s.nBackgroundMode, 4},
        {Kind::Bool, &s.bArchiveBackground, 4},
        {Kind::Bool, &s.bUseOwnFont, 4},
        {Kind::Raw, r.f33, 4},
        {Kind::Raw, r.f34, 8},
    };
    f.insert(f.end(), middle.begin(), middle.end());
    for (auto& v : r.f35to38) f.push_back({Kind::RawString, &v, 0});
    for (auto& v : r.f39to41) f.push_back({Kind::Raw, v, 4});
    const std::vector<Field> tail = {
        {Kind::Bool, &s.bUseTextColor, 4},
        {Kind::Bool, &s.bUseBackColor, 4},
        {Kind::Bool, &s.bShowParentProgramState, 4},
        {Kind::Word, &s.nDefaultProgramTemp, 2},
        {Kind::RawString, &s.strAdminPassword, 0},
        {Kind::RawString, &r.f47to48[0], 0},
        {Kind::RawString, &r.f47to48[1], 0},
        {Kind::Bool, &s.bArchUnitNames, 4},
        {Kind::Bool, &s.bShowControlState, 4},
        {Kind::Raw, r.f51, 8},
        {Kind::Bool, &s.bAutoSelect, 4},
        {Kind::Bool, &s.bGridLines, 4},
        {Kind::Int, &s.nAutoSelectTime, 4},
        {Kind::Double, &s.dNetClientLimit, 8},
        {Kind::Int, &s.nNetProtocol, 4},
        {Kind::String, &s.strServerAddress, 0},
        {Kind::Word, &s.nNetPort, 2},
        {Kind::Int, &s.nNetFunction, 4},
    };
    f.insert(f.end(), tail.begin(), tail.end());
    for (int& w : s.anColumnWidth) f.push_back({Kind::Int, &w, 4});
    // This must stay the last entry, because LoadSettings takes a stream that ends exactly here as
    // an older file.
    f.push_back({Kind::String, &s.strPermittedClients, 0});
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
    // A number that is cut short is not read at all, so its target never ends up half overwritten.
    auto fixed = [&](UINT size) {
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
            if (s.GetRemaining() < n) {
                text.clear();
                // The count promises more bytes than are left. Moving to the end makes the
                // following fields see an empty stream instead of reading pieces of this text as
                // numbers.
                s.Seek(0, CByteStream::kFromEnd);
                break;
            }
            std::string bytes(reinterpret_cast<const char*>(s.GetBuffer() + s.GetPosition()), n);
            s.Seek(n, CByteStream::kFromPosition);
            if (f.kind == Kind::String) {
                // The bytes, now known to be complete, are put into a small stream of their own so
                // that the text operator can convert them just as it would from the file.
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
    // Both limits belong to the range: with 3 to 15 and fallback 7, a size of 15 stays and 16
    // becomes 7, not the nearest limit.
    if (!(value >= low && value <= high)) value = fallback;
}

void CheckBool(BOOL& value, BOOL fallback) {
    // BOOL is an integer, so a file can hold a 2 here. Such a value gives the fallback; it is not
    // taken as true.
    if (value != 0 && value != 1) value = fallback;
}

void CheckPane(float& value, float fallback) {
    // NaN makes both comparisons false and would slip through without the isfinite test. Zero is
    // refused, 1000 is still accepted.
    if (!std::isfinite(value) || value <= 0.0f || value > 1000.0f) value = fallback;
}

// Values outside what the program can use are replaced by their defaults.
void CheckRanges(Settings& s) {
    // The font is loaded as raw bytes, so its face name may come without a terminator; later
    // string functions would read past the array.
    s.logFont.lfFaceName[sizeof s.logFont.lfFaceName - 1] = '\0';
    // The flags are grouped by their default. These groups and the fallbacks below repeat the
    // values in ResetSettingsToDefaults, so a changed default must be changed in both places.
    for (BOOL* b : {&s.bShowTemperatureBars, &s.bShowProgramGraph, &s.bShowProgramTable, &s.bShowPositionColumn,
                    &s.bJoinDays, &s.bArchAutoRange, &s.bArchSyncScroll, &s.bShowParentProgramState,
                    &s.bShowControlState})
        CheckBool(*b, TRUE);
    for (BOOL* b : {&s.bArchThickLines, &s.bArchiveBackground, &s.bUseOwnFont, &s.bUseTextColor, &s.bUseBackColor,
                    &s.bArchUnitNames, &s.bAutoSelect, &s.bGridLines})
        CheckBool(*b, FALSE);
    Check(s.nGraphSize, 3, 15, 7);
    CheckPane(s.afSetFramePane[0], 3.0f);
    CheckPane(s.afSetFramePane[1], 5.0f);
    CheckPane(s.afSetFramePane[2], 2.0f);
    CheckPane(s.afArchFramePane[0], 4.0f);
    CheckPane(s.afArchFramePane[1], 2.0f);
    // The upper limit is 31 days in minutes, 44640.
    Check(s.nArchWindow, 1, 31 * 24 * 60, 480);
    Check(s.nArchGraph1Kind, 0, 4, 0);
    Check(s.nArchGraph2Kind, 0, 4, 1);
    Check(s.nArchConsumptionMode, 0, 2, 1);
    Check(s.nBackgroundMode, 0, 2, 0);
    // The type is named because the literals are int and the value is a WORD, so the compiler
    // could not deduce one common T.
    Check<WORD>(s.nDefaultProgramTemp, 0, 99, 18);
    Check(s.nAutoSelectTime, 0, 60000, 330);
    if (!std::isfinite(s.dNetClientLimit) || s.dNetClientLimit < 1.0 || s.dNetClientLimit > 64.0)
        s.dNetClientLimit = 1.0;
    // Both limits are zero, so any other value is reset to zero.
    Check(s.nNetProtocol, 0, 0, 0);
    Check<WORD>(s.nNetPort, 1, 65535, 34567);
    Check(s.nNetFunction, 0, 1, 0);
    for (int& w : s.anColumnWidth) Check(w, -1, 10000, -1);
}

std::string SettingsPath() { return platform::ProgramPath(kSettingsFileName); }

}  // namespace

// Sets only the font and the text colour. ReadConfig calls it by itself when no file could be
// loaded, and the other members then keep what they held.
void SetConfigDefaults(Settings& s) {
    // The structure is stored byte for byte, so it is cleared first to give the members not set
    // below a defined value.
    std::memset(&s.logFont, 0, sizeof s.logFont);
    s.logFont.lfHeight = -12;
    s.logFont.lfWeight = 400;
    s.logFont.lfCharSet = 238;
    s.logFont.lfPitchAndFamily = 0x30;
    std::strcpy(s.logFont.lfFaceName, "Arial");
    s.crText = 0;
}

// Gives every stored field a value, which LoadSettings relies on for fields that the stream does
// not reach. It ends with the changed flag cleared, so an object with plain defaults is not
// written until something sets the flag.
void ResetSettingsToDefaults(Settings& s) {
    SetConfigDefaults(s);
    s.bShowTemperatureBars = s.bShowProgramGraph = s.bShowProgramTable = s.bShowPositionColumn = TRUE;
    s.nGraphSize = 7;
    s.afSetFramePane[0] = 3.0f;
    s.afSetFramePane[1] = 5.0f;
    s.afSetFramePane[2] = 2.0f;
    s.bJoinDays = TRUE;
    s.afArchFramePane[0] = 4.0f;
    s.afArchFramePane[1] = 2.0f;
    s.nArchWindow = 480;
    s.bArchAutoRange = TRUE;
    s.bArchThickLines = FALSE;
    s.bArchSyncScroll = TRUE;
    s.nArchGraph1Kind = 0;
    s.nArchGraph2Kind = 1;
    s.nArchConsumptionMode = 1;
    s.strBackgroundFile.clear();
    s.nBackgroundMode = 0;
    s.bArchiveBackground = s.bUseOwnFont = s.bUseTextColor = s.bUseBackColor = FALSE;
    s.bShowParentProgramState = TRUE;
    s.nDefaultProgramTemp = 18;
    s.strAdminPassword.clear();
    s.bArchUnitNames = FALSE;
    s.bShowControlState = TRUE;
    s.bAutoSelect = s.bGridLines = FALSE;
    s.nAutoSelectTime = 330;
    s.dNetClientLimit = 1.0;
    s.nNetProtocol = 0;
    s.strServerAddress.clear();
    s.nNetPort = 34567;
    s.nNetFunction = 0;
    for (int& w : s.anColumnWidth) w = -1;
    s.strPermittedClients = kDefaultPermittedClients;
    s.reserved = SettingsReserved{};
    s.bConfigDirty = false;
}

Settings::Settings() { ResetSettingsToDefaults(*this); }

void StoreSettings(const Settings& settings, CByteStream& stream) {
    // The table only reads through its pointers when storing.
    for (const Field& f : FieldTable(const_cast<Settings&>(settings))) StoreField(stream, f);
}

// The range check has to wait until all fields are read, as it works on the whole object. An
// object that was already in use keeps its present values, not the defaults, for numbers missing
// from the stream.
void LoadSettings(Settings& s, CByteStream& stream) {
    const auto fields = FieldTable(s);
    for (const Field& f : fields) {
        // A file of the original 76 fields has no list of permitted clients:
        // it keeps the default rather than refusing every client.
        if (f.target == &s.strPermittedClients && stream.GetRemaining() == 0) break;
        LoadField(stream, f);
    }
    CheckRanges(s);
    // A password found in the clear (an older file) is taken as the password
    // and hashed; the settings are then written again at exit.
    if (!s.strAdminPassword.empty() && !settings::IsPasswordHash(s.strAdminPassword)) {
        // The bytes from the file are in code page 1250, while entered passwords arrive as UTF-8.
        // Without the conversion a password with accented letters would never match its hash.
        s.strAdminPassword = settings::HashPassword(platform::Cp1250ToUtf8(s.strAdminPassword));
        s.bConfigDirty = true;
    }
}

ConfigReadResult ReadConfig(Settings& s) {
    CByteStream stream(FALSE, FALSE, 1024);
    // Any failed load counts as Missing, not just an absent file. The flag is set so that the next
    // WriteConfig creates the file.
    if (!stream.LoadFromFile(SettingsPath().c_str(), TRUE)) {
        SetConfigDefaults(s);
        s.bConfigDirty = true;
        return ConfigReadResult::Missing;
    }
    LoadSettings(s, stream);
    return ConfigReadResult::Loaded;
}

// Returns true when there is nothing to write, so false means a failed save. The settings are
// const here: the flag stays set afterwards, and clearing it is left to the caller.
bool WriteConfig(const Settings& s) {
    if (!s.bConfigDirty) return true;
    CByteStream stream(TRUE, FALSE, 1024);
    StoreSettings(s, stream);
    return stream.SaveToFile(SettingsPath().c_str(), TRUE) != FALSE;
}

// An empty password gives an empty hash and so removes the password; the flag makes sure that this
// is saved too.
void SetAdminPassword(Settings& s, const std::string& password) {
    s.strAdminPassword = settings::HashPassword(password);
    s.bConfigDirty = true;
}

// Returns false when no password is set, whatever was entered, because an empty text does not
// parse as a hash.
bool CheckAdminPassword(const Settings& s, const std::string& password) {
    return settings::CheckPassword(password, s.strAdminPassword);
}

bool HasAdminPassword(const Settings& s) { return !s.strAdminPassword.empty(); }
