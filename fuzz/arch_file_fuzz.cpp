// A monthly archive file of any bytes: the runs are sorted and of their own
// kind, every item has points, the series and the export of every kind can
// be computed, and a file read in two steps (the second an append) gives
// what a whole load gives. The first byte chooses where the file is split.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "archive/arch_doc.h"
#include "archive/arch_export.h"
#include "archive/arch_series.h"
#include "monthly_fuzz_folder.h"

namespace {

void Check(bool ok) {
    if (!ok) __builtin_trap();
}

void CheckSame(const CArchDoc& a, const CArchDoc& b) {
    Check(a.RecordCount() == b.RecordCount());
    for (int k = 0; k < kArchiveKindCount; ++k) {
        const auto x = a.Run(k), y = b.Run(k);
        Check(x.size() == y.size() && (x.empty() || std::memcmp(x.data(), y.data(), x.size_bytes()) == 0));
    }
    Check(a.Items().size() == b.Items().size());
    for (const auto& [address, item] : a.Items()) {
        const CArchItem* other = b.FindItem(address);
        Check(other && other->channelCount == item.channelCount);
        for (int k = 0; k < kArchiveKindCount; ++k) {
            const auto x = a.UnitRecords(k, address), y = b.UnitRecords(k, address);
            Check(x.size() == y.size() && (x.empty() || std::memcmp(x.data(), y.data(), x.size_bytes()) == 0));
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string path = FuzzProgramFolder() + "/Data/F.0402.kaf";
    const uint8_t* file = data + 1;
    const std::size_t length = size - 1;
    WriteFuzzFile(path, file, length);
    CArchDoc whole;
    Check(whole.Open(path));
    Check(whole.RecordCount() == length / ARCHIVEREC_SIZE);
    for (int k = 0; k < kArchiveKindCount; ++k) {
        const auto run = whole.Run(k);
        for (std::size_t i = 0; i < run.size(); ++i) {
            Check(run[i].kind == k);
            Check(i == 0 || ArchiveSortKey(run[i - 1]) <= ArchiveSortKey(run[i]));
        }
    }
    for (auto& [address, item] : whole.Items()) {
        Check(item.channelCount >= 1 && item.channelCount <= ARCHIVE_VALUE_COUNT);
        whole.SetSeriesVisible(address, 0, true, address);
    }
    const GraphMapping mapping{data[0] * 17, 40, 640, (data[0] % 7 + 1) * 0.05};
    for (int k = 0; k < kArchiveKindCount; ++k) {
        for (const auto& [address, item] : whole.Items())
            for (int c = 0; c < item.channelCount; ++c) {
                const auto columns = ReduceToColumns(SeriesVertices(whole, k, data[0] % 3, address, c, mapping));
                for (const ColumnPiece& p : columns) Check(p.x >= mapping.left && p.x <= mapping.right);
            }
        int lo = -300, hi = 1000;
        AutoValueRange(whole, k, 0, &lo, &hi);
        Check(lo <= hi);
        ArchExportRequest request;
        request.kind = k;
        request.windowStart = data[0] * 100;
        request.window = 29 * 1440;
        request.step = data[0] % 60 + 1;
        request.allPoints = data[0] & 1;
        Check(!ArchiveExportText(whole, request).empty());
    }

    const std::size_t split = length * data[0] / 255;
    WriteFuzzFile(path, file, split);
    CArchDoc stepwise;
    Check(stepwise.Open(path));
    stepwise.UnitRecords(0, 1);  // an index that the append must extend
    WriteFuzzFile(path, file + split, length - split, "ab");
    Check(stepwise.Refresh());
    CheckSame(stepwise, whole);
    return 0;
}
