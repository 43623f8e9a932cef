/*
 * Formats a status snapshot as the lines of the text export and supplies the wording helpers for
 * it. Text is assembled in UTF-8 and converted to Windows-1250 once, at each return of
 * ExportStatusText, so the helpers must not convert it themselves. ExportText goes through
 * ExportUnit, which takes the snapshot first and formats it after the unit's lock is released.
 */
#include "units/status_text.h"

#include "platform/cp1250.h"
#include "platform/number_format.h"
#include "res/string_table.h"
#include "units/program_text.h"

namespace status_text {

std::string Text(unsigned id) { return std::string(res::LoadString(id)); }

// Whole degrees get no decimals: 200 gives "20".
std::string Tenths(int tenths) { return platform::FormatNumberG(tenths * 0.1); }

// The three texts must keep consecutive ids, as the state is added to the first; a state above
// running reads as off.
std::string LevelState(BYTE state) { return Text(kLevelOff + (state <= LEVELSTATE_RUNNING ? state : 0)); }

std::string SwitchShort(int value) { return program_text::SwitchState(value); }

std::string SlotLabel(const StatusSlot& slot, const StatusRecord* record) {
    std::string label = std::to_string(slot.slot) + " - ";
    // The caller names the program it found in force; a slot of another
    // level or day carries another program, whose name it did not give.
    if (record && slot.slotId != 0 && record->key == slot.slotId) return label + record->name;
    // Slot 12 with id 7 and a record of key 9 ends here, as "12 - " and the common text.
    return label + Text(slot.slotId == 0 ? kOwn : kCommon);
}

}  // namespace status_text

namespace {

using namespace status_text;

void DeviceLines(const DeviceStatus& d, const StatusRecord* record, std::string* out) {
    auto line = [out](const std::string& text) { *out += text + "\r\n"; };
    line(d.name);
    line("");
    // The error text must replace the number, because actual then holds only the unit's error
    // marker.
    line(Text(kActual) + "\t" + (d.error ? Text(kError) : Tenths(d.actual) + "°C"));
    line(Text(kRequired) + "\t" + Tenths(d.required) + "°C");
    line(Text(kConsumption) + "\t" + std::to_string(d.consumption));
    line(Text(kOverlayProgram) + "\t" + LevelState(d.overlayState));
    const StatusSlot& slot = d.exported;
    // Without a valid slot the program line is left out altogether.
    if (slot.IsValid()) {
        const std::string head = slot.kind == StatusSlot::OVERLAY
                                     ? Text(kOverlayProgram) + " " + std::to_string(slot.level)
                                     : Text(kActiveProgram);
        line(head + "\t" + SlotLabel(slot, record));
    }
}

}  // namespace

std::string ExportStatusText(const UnitStatusSnapshot& unit, int sel, bool consumption, const StatusRecord* record) {
    std::string out;
    if (sel > 0) {
        // sel counts devices from 1, so sel 1 is index 0; sel > 0 keeps the subtraction from
        // wrapping.
        const std::size_t d = static_cast<std::size_t>(sel - 1);
        if (d >= unit.devices.size())
            out = Text(kUndefinedHead) + "\r\n";
        else
            DeviceLines(unit.devices[d], record, &out);
        // A single device lists temperatures and consumption together, so the consumption flag has
        // no effect on this path.
        return platform::Utf8ToCp1250(out);
    }
    // A group selection without a record leaves the first header cell empty, and the line starts
    // with a tab.
    if (sel == 0)
        out = unit.name;
    else if (record)
        out = Text(kGroup) + " - " + record->name;
    out += consumption ? "\t" + Text(kConsumption) : "\t" + Text(kActual) + "\t" + Text(kRequired);
    out += "\r\n";
    for (const DeviceStatus& d : unit.devices) {
        if (!IsInStatusSelection(d, sel)) continue;
        out += d.name;
        // A device in error fills both temperature columns, so its row keeps as many cells as the
        // header.
        if (consumption)
            out += "\t" + std::to_string(d.consumption);
        else if (d.error)
            out += "\t" + Text(kError) + "\t" + Text(kError);
        else
            out += "\t" + Tenths(d.actual) + "\t" + Tenths(d.required);
        out += "\r\n";
    }
    return platform::Utf8ToCp1250(out);
}

namespace {

template <typename Unit>
bool ExportUnit(Unit& unit, int sel, bool consumption, const StatusRecord* record, std::string* out) {
    const std::optional<UnitStatusSnapshot> s = TakeStatusSnapshot(unit);
    // Leaves before *out is touched, so text the caller has already gathered stays as it was.
    if (!s) return false;
    *out += ExportStatusText(*s, sel, consumption, record);
    return true;
}

}  // namespace

// ExportUnit is local to this source, so these two overloads are how other code reaches it.
bool ExportText(CGControlUnit& unit, int sel, bool consumption, const StatusRecord* record, std::string* out) {
    return ExportUnit(unit, sel, consumption, record, out);
}

bool ExportText(CControlUnit& unit, int sel, bool consumption, const StatusRecord* record, std::string* out) {
    return ExportUnit(unit, sel, consumption, record, out);
}
