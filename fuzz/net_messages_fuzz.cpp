// Every reader of the network messages over the same bytes, as a peer could
// send them: none may read outside the message or hand back data that does
// not lie in it.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "archive/data_files.h"
#include "foundation/byte_stream.h"
#include "network/net_messages.h"
#include "network/network.h"

namespace {

struct Message {
    Message(const uint8_t* data, size_t size)
        : bytes(data, data + size), stream(bytes.data(), static_cast<UINT>(bytes.size()), FALSE) {}
    std::vector<BYTE> bytes;
    CByteStream stream;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size >= kNetHeadSize) (void)ReadNetHead(data);
    {
        Message m(data, size);
        std::vector<netmsg::ConfigurationRecord> records;
        if (netmsg::ReadConfigurations(m.stream, &records))
            for (const auto& record : records)
                if (const BYTE* p = netmsg::ConfigurationData(m.stream, record))
                    for (UINT i = 0; i < record.dataLength; ++i) (void)*(volatile const BYTE*)(p + i);
    }
    {
        Message m(data, size);
        CDataFileLists lists;
        netmsg::ReadDataFileLists(m.stream, &lists);
    }
    {
        Message m(data, size);
        netmsg::FileRequest request;
        netmsg::ReadFileRequest(m.stream, &request);
    }
    {
        Message m(data, size);
        netmsg::FileReply reply;
        netmsg::ReadFileReply(m.stream, &reply);
    }
    {
        Message m(data, size);
        netmsg::DeleteRequest request;
        netmsg::ReadDeleteRequest(m.stream, &request);
    }
    {
        Message m(data, size);
        std::string path, kind;
        if (netmsg::ReadSectionHead(m.stream, &path, &kind)) (void)netmsg::PeekSectionNumber(m.stream);
    }
    {
        Message m(data, size);
        std::string hash;
        netmsg::ReadPassword(m.stream, &hash);
    }
    {
        Message m(data, size);
        netmsg::EventMessage event;
        netmsg::ReadEvent(m.stream, &event);
    }
    {
        Message m(data, size);
        netmsg::DocumentRef ref;
        netmsg::ReadOpenRequest(m.stream, &ref);
    }
    {
        Message m(data, size);
        netmsg::DocumentRef ref;
        netmsg::ReadWriteAll(m.stream, &ref);
    }
    return 0;
}
