// The texts of a unit's status block, shared by its drawing and its text
// export, and the export itself: tab-separated lines ending in CR LF, in
// Windows-1250, numbers with the decimal comma.
#pragma once

#include <string>
#include <string_view>

#include "platform/win_types.h"
#include "units/draw_pass.h"
#include "units/status_snapshot.h"

namespace status_text {

// String ids of the status texts.
inline constexpr unsigned kError = 58023;
inline constexpr unsigned kActual = 58024;
inline constexpr unsigned kRequired = 58025;
inline constexpr unsigned kConsumption = 58026;
inline constexpr unsigned kUndefinedHead = 58028;
inline constexpr unsigned kActiveProgram = 58030;
inline constexpr unsigned kGroup = 58036;
inline constexpr unsigned kMonday = 58040;
inline constexpr unsigned kCommon = 58048;
inline constexpr unsigned kOwn = 58049;
inline constexpr unsigned kOverlayProgram = 58077;
inline constexpr unsigned kBarsLegend = 58139;
inline constexpr unsigned kLevelOff = 58154;  // + the level state 0-2
inline constexpr unsigned kSwitchedOn = 58169;
inline constexpr unsigned kSwitchedOff = 58170;
inline constexpr unsigned kActualState = 58171;
inline constexpr unsigned kRequiredState = 58172;
inline constexpr unsigned kExchangeProgram = 58178;
inline constexpr unsigned kTelephoneProgram = 58179;
inline constexpr unsigned kAverage = 58183;

std::string Text(unsigned id);
// "%g" of tenths x 0.1 with the decimal comma: 205 -> "20,5".
std::string Tenths(int tenths);
// The text of a level state 0-2 ("vypnut", "inicializován", "aktivní").
std::string LevelState(BYTE state);
// "Zap"/"Vyp" of a switch value.
std::string SwitchShort(int value);
// "%d - " with the slot, then the name of the record when it is the slot's
// program, else "Vlastní" for the unit's own program and "Společný"
// otherwise.
std::string SlotLabel(const StatusSlot& slot, const StatusRecord* record);

}  // namespace status_text

// The status block of a snapshot as text (Windows-1250 bytes): sel > 0 the
// device sel - 1, 0 the whole unit, -k the devices of group k. record: the
// group (group selection) or the document program in force (device
// selection), or nullptr.
std::string ExportStatusText(const UnitStatusSnapshot& unit, int sel, bool consumption, const StatusRecord* record);

// The same of a unit, appended to *out. False (and nothing appended) when
// the unit's lock cannot be taken within its wait.
bool ExportText(CGControlUnit& unit, int sel, bool consumption, const StatusRecord* record, std::string* out);
bool ExportText(CControlUnit& unit, int sel, bool consumption, const StatusRecord* record, std::string* out);
