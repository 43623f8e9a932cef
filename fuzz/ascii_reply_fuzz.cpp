// What an older-family unit answers to a block read, checked and decoded as
// the '@' link does: the first two bytes give the block address asked for,
// the rest is what arrived on the line. Only a reply that passes the checks
// reaches the unit, and the unit stores it within its own memory image.
#include <cstddef>
#include <cstdint>
#include <string>

#include "links/ascii_protocol.h"
#include "links/ascii_unit_link.h"
#include "units/control_unit.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const WORD address = static_cast<WORD>((data[0] | data[1] << 8) & 0x7FF);
    const std::string arrived(reinterpret_cast<const char*>(data + 2), size - 2);
    const std::size_t at = ascii::FindReplyStart(arrived.data(), arrived.size());
    if (at == std::string::npos) return 0;
    const char* reply = arrived.data() + at;
    const std::size_t length = arrived.size() - at;
    if (!ascii::IsAcknowledgement(reply, length)) return 0;
    std::size_t offset = 0, count = 0;
    if (!ascii::ParseBlockReadReply(reply, length, &offset, &count)) return 0;
    if (offset > length || count > length - offset || count > 0xFFFF) __builtin_trap();
    CControlUnit unit;
    CAsciiUnitLinkAdapter view(unit);
    BOOL archive = FALSE;
    view.StoreReceivedData(address, reply + offset, static_cast<WORD>(count), &archive);
    WORD from = address, span = static_cast<WORD>(count / 2);
    view.FindBlockWithin(&from, &span);
    return 0;
}
