// The contents of an archive view-settings file of any bytes: what reads is
// written again and reads back the same, and a window that takes it keeps
// its colours inside the table and every Y range ordered.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "archive/arch_doc.h"
#include "archive/arch_view_file.h"
#include "foundation/byte_stream.h"
#include "monthly_fuzz_folder.h"

namespace {

void Check(bool ok) {
    if (!ok) __builtin_trap();
}

// A month with units 1 to 3, the last with all 28 points.
const std::string& MonthFile() {
    static const std::string path = [] {
        const std::string p = FuzzProgramFolder() + "/Data/V.0403.kaf";
        std::vector<BYTE> bytes;
        for (WORD unit = 1; unit <= 3; ++unit) {
            ARCHIVEREC r;
            r.unit = unit;
            r.day = 1;
            for (int c = 0; c < ARCHIVE_VALUE_COUNT; ++c)
                r.values[c] = static_cast<SHORT>(c < unit * 9 ? 200 : ARCHIVE_VALUE_END);
            bytes.resize(bytes.size() + ARCHIVEREC_SIZE);
            EncodeArchiveRec(r, bytes.data() + bytes.size() - ARCHIVEREC_SIZE);
        }
        WriteFuzzFile(p, bytes.data(), bytes.size());
        return p;
    }();
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& month = MonthFile();  // also makes the program folder
    ArchViewFile file;
    if (ParseArchViewFile(data, static_cast<UINT>(size), &file)) {
        const std::string again = FuzzProgramFolder() + "/Data/again.caf";
        Check(WriteArchViewFile(again, file));
        ArchViewFile back;
        Check(ReadArchViewFile(again, &back));
        Check(back.version == ARCHVIEWFILE_VERSION && back.entries.size() == file.entries.size());
        for (std::size_t i = 0; i < file.entries.size(); ++i)
            Check(back.entries[i].address == file.entries[i].address &&
                  back.entries[i].visibleMask == file.entries[i].visibleMask &&
                  back.entries[i].colors == file.entries[i].colors);
        if (file.hasLimits) Check(back.yMin == file.yMin && back.yMax == file.yMax);
    }

    CByteStream out(TRUE, FALSE, 1024);
    if (size) out.Write(data, 1, static_cast<UINT>(size));
    Check(out.SaveToFile(ArchViewFilePath("V").c_str(), FALSE));
    CArchDoc doc;
    Check(doc.Open(month));
    for (const auto& [address, item] : doc.Items())
        for (WORD color : item.colors) Check(color < kSeriesColorCount);
    for (int k = 0; k < kArchiveKindCount; ++k) Check(doc.YMin(k) < doc.YMax(k));
    return 0;
}
