// Every reader of the network messages over the same bytes, as a peer could
// send them: none may read outside the message or hand back data that does
// not lie in it.
#include <cstddef>
#include <cstdint>

#include "fuzz/net_message_readers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size >= kNetHeadSize) (void)ReadNetHead(data);
    for (DWORD type = NETMSG_CONFIGURATIONS; type <= NETMSG_WRITE_ALL; ++type)
        fuzznet::ReadMessageOfType(type, data, size);
    return 0;
}
