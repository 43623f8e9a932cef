/*
 * Turns the fields of each network message into bytes of a CByteStream and back, and checks names
 * and paths that come from a peer. Each writer has a reader that takes the same fields in the same
 * order, since the bytes carry no field names. Counts and lengths known only at the end are
 * written as zero and patched afterwards through PatchDword. Readers test the stream's error state
 * after extracting, and compare counts and lengths with the bytes left before they loop or
 * allocate. The checks at the end resolve paths on disk first and compare the results with
 * folders, lists and recent files.
 */
#include "network/net_messages.h"

#include <limits.h>
#include <stdlib.h>

#include <cctype>
#include <cstdio>
#include <cstring>

namespace netmsg {

namespace {

// Overwrites four bytes already written at the given position. The write position goes back to the
// old end afterwards; without that the next field would land right behind the patched number and
// destroy what follows it.
void PatchDword(CByteStream& stream, UINT at, DWORD value) {
    const UINT end = stream.GetPosition();
    stream.Seek(static_cast<LONG>(at), CByteStream::kFromStart);
    stream << value;
    stream.Seek(static_cast<LONG>(end), CByteStream::kFromStart);
}

bool Good(const CByteStream& stream) { return !stream.IsError(); }

bool EqualsNoCaseAscii(std::string a, std::string b) {
    // Equal lengths let the loop below index both strings with one counter.
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// Resolves links, "." and ".." through the file system. A path that does not exist gives an empty
// string, so callers must test for empty before they treat two results as equal.
std::string RealPath(const std::string& path) {
    char buffer[PATH_MAX];
    return realpath(path.c_str(), buffer) ? std::string(buffer) : std::string();
}

std::string FolderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    // A slash at position 0 is kept, so "/a.kaf" gives "/" and not an empty folder; "/data/a.kaf"
    // gives "/data".
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash ? slash : 1);
}

std::string NameOf(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Smallest entry of a data-file list: empty name, year, month, size, time.
constexpr UINT kMinFileInfoBytes = 2 + 2 + 2 + 4 + 4;

void WriteList(CByteStream& stream, const std::vector<DATAFILEINFO>& list) {
    const UINT countPos = stream.GetPosition();
    stream << static_cast<DWORD>(0);
    DWORD count = 0;
    for (const DATAFILEINFO& info : list) {
        stream << info.name << info.year << info.month << info.size << info.time;
        ++count;
    }
    PatchDword(stream, countPos, count);
}

bool ReadList(CByteStream& stream, std::vector<DATAFILEINFO>* list) {
    DWORD count = 0;
    stream >> count;
    // The product is taken in 64 bits, because a count such as 0x20000000 times 14 would wrap in
    // 32 bits and pass. A count of 3 needs at least 42 bytes left. This bounds the loop before any
    // entry is stored.
    if (!Good(stream) || static_cast<unsigned long long>(count) * kMinFileInfoBytes > stream.GetRemaining())
        return false;
    list->clear();
    for (DWORD i = 0; i < count; ++i) {
        DATAFILEINFO info;
        stream >> info.name >> info.year >> info.month >> info.size >> info.time;
        if (!Good(stream)) return false;
        list->push_back(std::move(info));
    }
    return true;
}

}  // namespace

// Types 5 and 6 are in both sets, since either side may send them. A type above 9 is in neither,
// so AcceptedByRole refuses it for both roles.
bool IsServerMessage(DWORD type) { return type <= 1 || type == 3 || type == 5 || type == 6; }
bool IsClientMessage(DWORD type) { return type == 2 || (type >= 4 && type <= 9); }

bool AcceptedByRole(bool receiverIsServer, DWORD type) {
    return receiverIsServer ? IsClientMessage(type) : IsServerMessage(type);
}

// ---- type 0 -------------------------------------------------------------------

ConfigurationsWriter::ConfigurationsWriter(CByteStream& stream) : m_stream(stream) {
    // The position of the count is kept for Finish(). Until that call the message announces zero
    // records, whatever has been written behind it.
    m_nCountPos = stream.GetPosition();
    stream << static_cast<DWORD>(0);
}

// Only one record can be open at a time: the start position is a single field, so EndRecord() must
// come before the next BeginRecord().
void ConfigurationsWriter::BeginRecord(const std::string& path, const std::string& kind) {
    m_nRecordPos = m_stream.GetPosition();
    m_stream << static_cast<DWORD>(0) << path << kind;
}

void ConfigurationsWriter::EndRecord() {
    // The length runs from the start of its own field, so it includes those four bytes. A record
    // that starts at 4 and ends at 34 gets length 30, the form that ReadConfigurationRecords
    // expects.
    PatchDword(m_stream, m_nRecordPos, m_stream.GetPosition() - m_nRecordPos);
    ++m_nCount;
}

void ConfigurationsWriter::Finish() { PatchDword(m_stream, m_nCountPos, m_nCount); }

namespace {

bool ReadConfigurationRecords(CByteStream& stream, std::vector<ConfigurationRecord>* records) {
    DWORD count = 0;
    stream >> count;
    if (!Good(stream)) return false;
    for (DWORD i = 0; i < count; ++i) {
        const UINT start = stream.GetPosition();
        DWORD length = 0;
        stream >> length;
        // The length counts its own field, so every record moves on by at
        // least four bytes; one that reaches past the message ends it.
        if (!Good(stream) || length < 4 || length - 4 > stream.GetRemaining()) return false;
        // Cannot run past the message, because the length was just checked against the bytes left.
        const UINT end = start + length;
        ConfigurationRecord record;
        stream >> record.path >> record.kind;
        // The strings may still fit the message yet reach into the next record. Refusing that here
        // also keeps the subtraction for dataLength from wrapping below zero.
        if (!Good(stream) || stream.GetPosition() > end) return false;
        record.dataOffset = stream.GetPosition();
        // Whatever the head leaves of the record is document data. With start 4, length 30 and a
        // head that ends at 20, the data lies at offset 20 and is 14 bytes long.
        record.dataLength = end - record.dataOffset;
        records->push_back(std::move(record));
        // Skips the document bytes, which are only located here; ConfigurationData fetches them
        // later from the same stream.
        stream.Seek(static_cast<LONG>(end), CByteStream::kFromStart);
    }
    return true;
}

}  // namespace

bool ReadConfigurations(CByteStream& stream, std::vector<ConfigurationRecord>* records) {
    records->clear();
    // A message that does not read whole is refused whole: the records read
    // before a cut would point into a stream that is no longer readable.
    if (ReadConfigurationRecords(stream, records)) return true;
    records->clear();
    return false;
}

const BYTE* ConfigurationData(const CByteStream& stream, const ConfigurationRecord& record) {
    const BYTE* buffer = stream.GetBuffer();
    // The length is compared with what remains behind the offset, not added to it, as the sum
    // could wrap. The result points into the stream's own buffer and is of use only as long as
    // that buffer stays as it is.
    if (!buffer || record.dataOffset > stream.GetLength() ||
        record.dataLength > stream.GetLength() - record.dataOffset)
        return nullptr;
    return buffer + record.dataOffset;
}

// ---- type 1 -------------------------------------------------------------------

void WriteDataFileLists(CByteStream& stream, const CDataFileLists& lists) {
    WriteList(stream, lists.Archives());
    WriteList(stream, lists.Events());
}

bool ReadDataFileLists(CByteStream& stream, CDataFileLists* lists) {
    lists->Clear();
    // Both lists are read into a local object, so a message that breaks off in the second one
    // leaves the caller with empty lists and not with half of them.
    CDataFileLists read;
    if (!ReadList(stream, &read.Archives()) || !ReadList(stream, &read.Events())) return false;
    *lists = std::move(read);
    return true;
}

// ---- type 2 and 3 ---------------------------------------------------------------

void WriteFileRequest(CByteStream& stream, const FileRequest& request) {
    stream << request.path << request.kind << request.refillPath << request.noActivate;
}

bool ReadFileRequest(CByteStream& stream, FileRequest* request) {
    stream >> request->path >> request->kind >> request->refillPath >> request->noActivate;
    return Good(stream);
}

void WriteFileReply(CByteStream& stream, const FileRequest& request, const std::string& serverPath,
                    const std::vector<BYTE>* content) {
    WriteFileRequest(stream, request);
    // A null pointer and an empty vector give the same reply: a zero length with no server path
    // behind it. ReadFileReply stops at that zero in the same way.
    if (!content || content->empty()) {
        stream << static_cast<DWORD>(0);
        return;
    }
    stream << static_cast<DWORD>(content->size()) << serverPath;
    stream.Write(content->data(), 1, static_cast<UINT>(content->size()));
}

bool ReadFileReply(CByteStream& stream, FileReply* reply) {
    DWORD length = 0;
    if (!ReadFileRequest(stream, &reply->request)) return false;
    stream >> length;
    if (!Good(stream)) return false;
    reply->content.clear();
    reply->serverPath.clear();
    if (length == 0) return true;
    stream >> reply->serverPath;
    // The length comes from the peer, so it is held against the bytes that really arrived before
    // the vector grows to it.
    if (!Good(stream) || length > stream.GetRemaining()) return false;
    reply->content.resize(length);
    stream.Read(reply->content.data(), 1, length);
    return Good(stream);
}

// ---- type 4 -------------------------------------------------------------------

void WriteDeleteRequest(CByteStream& stream, const DeleteRequest& request) {
    stream << request.kind << request.name << request.year << request.month;
}

bool ReadDeleteRequest(CByteStream& stream, DeleteRequest* request) {
    stream >> request->kind >> request->name >> request->year >> request->month;
    return Good(stream);
}

// ---- type 5, 6 ------------------------------------------------------------------

void WriteSectionHead(CByteStream& stream, const std::string& path, const std::string& kind) {
    stream << path << kind;
}

int PeekSectionNumber(const CByteStream& stream) {
    const BYTE* buffer = stream.GetBuffer();
    if (!buffer || stream.GetRemaining() < 2) return -1;
    const UINT at = stream.GetPosition();
    // The low byte comes first: bytes 05 01 give 0x0105, which is 261. The position does not move,
    // so the section's own reader still finds the number. Call it after ReadSectionHead, when the
    // position stands behind the two strings.
    return buffer[at] | buffer[at + 1] << 8;
}

bool ReadSectionHead(CByteStream& stream, std::string* path, std::string* kind) {
    stream >> *path >> *kind;
    return Good(stream);
}

void WritePassword(CByteStream& stream, const std::string& hash) { stream << hash; }

bool ReadPassword(CByteStream& stream, std::string* hash) {
    stream >> *hash;
    return Good(stream);
}

// ---- type 7, 8, 9 ---------------------------------------------------------------

void WriteEvent(CByteStream& stream, const EventMessage& event) {
    stream << event.name << event.source << event.code << event.param;
}

bool ReadEvent(CByteStream& stream, EventMessage* event) {
    stream >> event->name >> event->source >> event->code >> event->param;
    return Good(stream);
}

void WriteOpenRequest(CByteStream& stream, const DocumentRef& ref) { stream << ref.path << ref.kind; }

bool ReadOpenRequest(CByteStream& stream, DocumentRef* ref) {
    stream >> ref->path >> ref->kind;
    return Good(stream);
}

void WriteWriteAll(CByteStream& stream, const DocumentRef& ref) {
    stream << static_cast<BYTE>(1) << ref.path << ref.kind;
}

bool ReadWriteAll(CByteStream& stream, DocumentRef* ref) {
    BYTE one = 0;
    stream >> one;
    if (!Good(stream) || one != 1) return false;
    // Behind the leading byte the layout is that of an open request.
    return ReadOpenRequest(stream, ref);
}

// ---- confinement -------------------------------------------------------------------

bool IsSafeConfigName(const std::string& name) {
    // Two dots are refused anywhere in the name, so "a..b" fails as well as "..".
    if (name.empty() || name.find("..") != std::string::npos) return false;
    // Taken as unsigned, so that bytes from 0x80 up, as in accented letters, do not turn negative
    // and count as control characters.
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7F || c == '/' || c == '\\') return false;
    return true;
}

std::string MonthlyFileName(int kind, const std::string& name, WORD year, WORD month) {
    if ((kind != CDataFileLists::kArchive && kind != CDataFileLists::kEvent) || !IsSafeConfigName(name)) return {};
    char suffix[32];
    // Year and month take two digits each: 2009 and 3 give ".0903.kaf" for an archive.
    std::snprintf(suffix, sizeof suffix, ".%02d%02d.%s", year % 100, month % 100,
                  kind == CDataFileLists::kArchive ? "kaf" : "kef");
    return name + suffix;
}

const DATAFILEINFO* FindListedFile(const CDataFileLists& lists, int kind, const std::string& name, WORD year,
                                   WORD month) {
    if (kind != CDataFileLists::kArchive && kind != CDataFileLists::kEvent) return nullptr;
    const auto& list = kind == CDataFileLists::kArchive ? lists.Archives() : lists.Events();
    // Years are compared by their last two digits, because a file name carries no more: an entry
    // of 2009 matches a request for 2009 or for 9. The month must match in full. The pointer leads
    // into the caller's lists and does not outlive their entries.
    for (const DATAFILEINFO& info : list)
        if (info.name == name && info.year % 100 == year % 100 && info.month == month) return &info;
    return nullptr;
}

bool IsListedDataFile(const CDataFileLists& lists, const std::string& dataFolder, const std::string& path) {
    const std::string real = RealPath(path);
    const std::string folder = RealPath(dataFolder);
    // Both sides are resolved, so a link or ".." that leads elsewhere shows its true folder. The
    // file must lie directly in the folder; a subfolder does not match.
    if (real.empty() || folder.empty() || FolderOf(real) != folder) return false;
    const DataFileName parsed = ParseDataFileName(NameOf(real));
    int kind = -1;
    if (EqualsNoCaseAscii(parsed.extension, "kaf")) kind = CDataFileLists::kArchive;
    if (EqualsNoCaseAscii(parsed.extension, "kef")) kind = CDataFileLists::kEvent;
    return kind >= 0 && FindListedFile(lists, kind, parsed.configuration, parsed.year, parsed.month) != nullptr;
}

bool IsOpenableConfiguration(const std::string& path, const std::string& programFolder,
                             const std::string& dataFolder, const std::vector<std::string>& recentFiles) {
    const std::string name = NameOf(path);
    const auto dot = name.rfind('.');
    if (dot == std::string::npos) return false;
    const std::string ext = name.substr(dot + 1);
    if (!EqualsNoCaseAscii(ext, "gsf") && !EqualsNoCaseAscii(ext, "ksf")) return false;
    const std::string real = RealPath(path);
    if (real.empty()) return false;
    const std::string folder = FolderOf(real);
    // A folder that does not exist resolves to an empty string, which cannot equal the folder of
    // an existing file.
    if (folder == RealPath(programFolder) || folder == RealPath(dataFolder)) return true;
    for (const std::string& recent : recentFiles)
        if (RealPath(recent) == real) return true;
    return false;
}

// Without an at sign find() gives npos and the whole string is kept; "123@45" becomes "123".
std::string WithoutAccessCode(const std::string& dial) { return dial.substr(0, dial.find('@')); }

}  // namespace netmsg
