// A monthly event file of any bytes: the events are in order with no two
// alike, every source is listed once, and the rows of every sort state and
// filter give their texts and export. The first byte sets the filters.
#include <cstddef>
#include <cstdint>
#include <set>

#include "archive/event_doc.h"
#include "monthly_fuzz_folder.h"

namespace {

void Check(bool ok) {
    if (!ok) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string path = FuzzProgramFolder() + "/Data/E.0403.kef";
    WriteFuzzFile(path, data + 1, size - 1);
    CUdalDoc doc;
    Check(doc.Open(path));
    const auto events = doc.Events();
    Check(events.size() <= (size - 1) / EVENTREC_SIZE);
    std::set<WORD> sources;
    for (const EVENTSOURCE& s : doc.Sources()) Check(sources.insert(s.address).second && !s.name.empty());
    for (std::size_t i = 0; i < events.size(); ++i) {
        Check(i == 0 || EventLess(events[i - 1], events[i]));
        Check(sources.count(events[i].source) == 1);
    }

    const uint8_t setting = data[0];
    doc.filter.timeOn = setting & 1;
    doc.filter.sourceOn = setting & 2;
    doc.filter.startDay = setting % 31;
    doc.filter.endDay = static_cast<BYTE>(setting % 29 + 3);
    if (!doc.Sources().empty()) doc.Sources().front().visible = false;
    for (int state : {2, 1, -1, -2, 3, -3, 4, -4}) {
        const auto rows = doc.Rows(state);
        Check(rows.size() <= events.size());
        for (DWORD r : rows) {
            Check(doc.PassesFilter(events[r]));
            for (int c = 0; c < kEventColumnCount; ++c) doc.CellText(r, c);
        }
        if (state == 2) Check(!doc.ExportText(rows).empty());
    }
    Check(!doc.FilterStatusText().empty());
    return 0;
}
