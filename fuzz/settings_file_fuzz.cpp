// The settings fields read from any bytes: every value read is in range, and
// what is stored again reads back the same.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "foundation/byte_stream.h"
#include "foundation/settings/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<BYTE> bytes(data, data + size);
    CByteStream in(bytes.data(), static_cast<UINT>(bytes.size()), FALSE);
    Settings read;
    LoadSettings(read, in);
    if (read.nGraphSize < 3 || read.nGraphSize > 15 || read.nNetPort == 0) __builtin_trap();
    if (read.logFont.lfFaceName[sizeof read.logFont.lfFaceName - 1] != '\0') __builtin_trap();

    CByteStream out(TRUE, FALSE, 1024);
    StoreSettings(read, out);
    std::vector<BYTE> stored(out.GetBuffer(), out.GetBuffer() + out.GetLength());
    CByteStream again(stored.data(), static_cast<UINT>(stored.size()), FALSE);
    Settings back;
    LoadSettings(back, again);
    CByteStream out2(TRUE, FALSE, 1024);
    StoreSettings(back, out2);
    if (out2.GetLength() != stored.size() || std::memcmp(out2.GetBuffer(), stored.data(), stored.size()) != 0)
        __builtin_trap();
    return 0;
}
