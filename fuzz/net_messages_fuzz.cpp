// Every reader of the network messages over the same bytes, as a peer could
// send them: none may read outside the message or hand back data that does
// not lie in it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "archive/data_files.h"
#include "foundation/byte_stream.h"
#include "network/net_messages.h"
#include "network/network.h"

namespace {

// Runs a reader over a fresh stream of the bytes.
template <typename Value, typename Reader>
void ReadAs(const uint8_t* data, size_t size, Reader read) {
    std::vector<BYTE> bytes(data, data + size);
    CByteStream stream(bytes.data(), static_cast<UINT>(bytes.size()), FALSE);
    Value value{};
    read(stream, &value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size >= kNetHeadSize) (void)ReadNetHead(data);
    {
        std::vector<BYTE> bytes(data, data + size);
        CByteStream stream(bytes.data(), static_cast<UINT>(bytes.size()), FALSE);
        std::vector<netmsg::ConfigurationRecord> records;
        if (netmsg::ReadConfigurations(stream, &records))
            for (const auto& record : records)
                if (const BYTE* p = netmsg::ConfigurationData(stream, record))
                    for (UINT i = 0; i < record.dataLength; ++i) (void)*(volatile const BYTE*)(p + i);
    }
    ReadAs<CDataFileLists>(data, size, netmsg::ReadDataFileLists);
    ReadAs<netmsg::FileRequest>(data, size, netmsg::ReadFileRequest);
    ReadAs<netmsg::FileReply>(data, size, netmsg::ReadFileReply);
    ReadAs<netmsg::DeleteRequest>(data, size, netmsg::ReadDeleteRequest);
    ReadAs<std::string>(data, size, netmsg::ReadPassword);
    ReadAs<netmsg::EventMessage>(data, size, netmsg::ReadEvent);
    ReadAs<netmsg::DocumentRef>(data, size, netmsg::ReadOpenRequest);
    ReadAs<netmsg::DocumentRef>(data, size, netmsg::ReadWriteAll);
    ReadAs<std::pair<std::string, std::string>>(data, size, [](CByteStream& s, auto* names) {
        if (netmsg::ReadSectionHead(s, &names->first, &names->second)) (void)netmsg::PeekSectionNumber(s);
    });
    return 0;
}
