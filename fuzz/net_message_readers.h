// The reader of each network message type over a message's bytes, as the
// application runs them: shared by the fuzz targets that reach the readers
// from a byte buffer and from a socket.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "archive/data_files.h"
#include "foundation/byte_stream.h"
#include "network/net_messages.h"
#include "network/network.h"

namespace fuzznet {

// Runs a reader over a fresh stream of the bytes.
template <typename Value, typename Reader>
void ReadAs(const uint8_t* data, size_t size, Reader read) {
    std::vector<BYTE> bytes(data, data + size);
    CByteStream stream(bytes.data(), static_cast<UINT>(bytes.size()), FALSE);
    Value value{};
    read(stream, &value);
}

// The configurations reader, and every byte of each record's document data
// that it hands out (the sanitizer sees a read outside the message).
inline void ReadConfigurationsAndTheirData(const uint8_t* data, size_t size) {
    std::vector<BYTE> bytes(data, data + size);
    CByteStream stream(bytes.data(), static_cast<UINT>(bytes.size()), FALSE);
    std::vector<netmsg::ConfigurationRecord> records;
    if (netmsg::ReadConfigurations(stream, &records))
        for (const auto& record : records)
            if (const BYTE* p = netmsg::ConfigurationData(stream, record))
                for (UINT i = 0; i < record.dataLength; ++i) (void)*(volatile const BYTE*)(p + i);
}

// The reader of one message type; other types have none.
inline void ReadMessageOfType(DWORD type, const uint8_t* data, size_t size) {
    switch (type) {
    case NETMSG_CONFIGURATIONS: ReadConfigurationsAndTheirData(data, size); break;
    case NETMSG_FILE_LISTS: ReadAs<CDataFileLists>(data, size, netmsg::ReadDataFileLists); break;
    case NETMSG_FILE_REQUEST: ReadAs<netmsg::FileRequest>(data, size, netmsg::ReadFileRequest); break;
    case NETMSG_FILE_DATA: ReadAs<netmsg::FileReply>(data, size, netmsg::ReadFileReply); break;
    case NETMSG_DELETE_FILE: ReadAs<netmsg::DeleteRequest>(data, size, netmsg::ReadDeleteRequest); break;
    case NETMSG_DOC_SECTION:
        ReadAs<std::pair<std::string, std::string>>(data, size, [](CByteStream& s, auto* names) {
            if (netmsg::ReadSectionHead(s, &names->first, &names->second)) (void)netmsg::PeekSectionNumber(s);
        });
        break;
    case NETMSG_ADMIN_PASSWORD: ReadAs<std::string>(data, size, netmsg::ReadPassword); break;
    case NETMSG_EVENT: ReadAs<netmsg::EventMessage>(data, size, netmsg::ReadEvent); break;
    case NETMSG_OPEN_REQUEST: ReadAs<netmsg::DocumentRef>(data, size, netmsg::ReadOpenRequest); break;
    case NETMSG_WRITE_ALL: ReadAs<netmsg::DocumentRef>(data, size, netmsg::ReadWriteAll); break;
    default: break;
    }
}

}  // namespace fuzznet
