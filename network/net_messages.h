// The byte layouts of the application's network messages, and the checks
// that confine what a peer may name. No windows here: the application object
// composes and handles the messages on the user-interface thread with these.
//
// Every reader returns false when the message ends before its fields do or
// a count or length does not fit what is left; the caller then drops the
// message.
#pragma once

#include <string>
#include <vector>

#include "foundation/byte_stream.h"
#include "platform/win_types.h"
#include "archive/data_files.h"

namespace netmsg {

// Which role may send a message type: true for the types that only a
// server sends (0, 1, 3), false for those only a client sends (2, 4, 7, 8,
// 9); both for 5 and 6.
bool IsServerMessage(DWORD type);
bool IsClientMessage(DWORD type);
// Whether a peer may send the type to a receiver of the role.
bool AcceptedByRole(bool receiverIsServer, DWORD type);

// ---- type 0: the open configurations ---------------------------------------
// The count is patched when all records are written.
class ConfigurationsWriter {
public:
    explicit ConfigurationsWriter(CByteStream& stream);
    // Starts a record: placeholder length, path, kind; the caller then
    // writes the document's own bytes and ends the record.
    void BeginRecord(const std::string& path, const std::string& kind);
    void EndRecord();
    void Finish();

private:
    CByteStream& m_stream;
    UINT m_nCountPos;
    UINT m_nRecordPos = 0;
    DWORD m_nCount = 0;
};

struct ConfigurationRecord {
    std::string path;
    std::string kind;
    UINT dataOffset = 0;  // where the document's bytes start in the stream
    UINT dataLength = 0;
};
// Reads all records' heads; the document bytes stay in the stream. A
// message that does not read whole gives false and no records.
bool ReadConfigurations(CByteStream& stream, std::vector<ConfigurationRecord>* records);
// The document bytes of a record read from the stream; nullptr when the
// stream cannot be read or the record does not lie inside it.
const BYTE* ConfigurationData(const CByteStream& stream, const ConfigurationRecord& record);

// ---- type 1: the data-file lists -------------------------------------------
void WriteDataFileLists(CByteStream& stream, const CDataFileLists& lists);
bool ReadDataFileLists(CByteStream& stream, CDataFileLists* lists);

// ---- type 2 and 3: a file request and its reply -----------------------------
struct FileRequest {
    std::string path;
    std::string kind;
    std::string refillPath;
    BYTE noActivate = 0;
};
void WriteFileRequest(CByteStream& stream, const FileRequest& request);
bool ReadFileRequest(CByteStream& stream, FileRequest* request);
// The reply: the request, the number of file bytes, and when there are any
// the server's full path and the bytes.
void WriteFileReply(CByteStream& stream, const FileRequest& request, const std::string& serverPath,
                    const std::vector<BYTE>* content);
struct FileReply {
    FileRequest request;
    std::string serverPath;
    std::vector<BYTE> content;  // empty: the server had no such file
};
bool ReadFileReply(CByteStream& stream, FileReply* reply);

// ---- type 4: delete a monthly file -------------------------------------------
struct DeleteRequest {
    WORD kind = 0;  // 0 archive, 1 event file
    std::string name;
    WORD year = 0;
    WORD month = 0;
};
void WriteDeleteRequest(CByteStream& stream, const DeleteRequest& request);
bool ReadDeleteRequest(CByteStream& stream, DeleteRequest* request);

// ---- type 5: one document section ---------------------------------------------
// Path and kind; the section follows in the document's archive format.
void WriteSectionHead(CByteStream& stream, const std::string& path, const std::string& kind);
// The section number that follows the head, without reading it; -1 when
// the stream cannot be read or ends first.
int PeekSectionNumber(const CByteStream& stream);
bool ReadSectionHead(CByteStream& stream, std::string* path, std::string* kind);

// ---- type 6: the administrator password (its salted hash) --------------------
void WritePassword(CByteStream& stream, const std::string& hash);
bool ReadPassword(CByteStream& stream, std::string* hash);

// ---- type 7: an event of a client ---------------------------------------------
struct EventMessage {
    std::string name;
    WORD source = 0, code = 0, param = 0;
};
void WriteEvent(CByteStream& stream, const EventMessage& event);
bool ReadEvent(CByteStream& stream, EventMessage* event);

// ---- type 8 and 9: open a configuration, write all data -----------------------
struct DocumentRef {
    std::string path;
    std::string kind;
};
void WriteOpenRequest(CByteStream& stream, const DocumentRef& ref);
bool ReadOpenRequest(CByteStream& stream, DocumentRef* ref);
void WriteWriteAll(CByteStream& stream, const DocumentRef& ref);
// False also when the leading byte is not 1 (nothing to do).
bool ReadWriteAll(CByteStream& stream, DocumentRef* ref);

// ---- confinement ----------------------------------------------------------------
// A configuration name that may become part of a file name: not empty, no
// path separator, no "..", no control character.
bool IsSafeConfigName(const std::string& name);
// The file name of a monthly file ("Dům.0903.kaf"); empty for another kind
// or an unsafe name.
std::string MonthlyFileName(int kind, const std::string& name, WORD year, WORD month);
// The entry of the lists that the request names, or nullptr.
const DATAFILEINFO* FindListedFile(const CDataFileLists& lists, int kind, const std::string& name, WORD year,
                                   WORD month);
// A path names a listed monthly file of the Data folder: its folder is the
// Data folder and its name is that of an entry of the lists.
bool IsListedDataFile(const CDataFileLists& lists, const std::string& dataFolder, const std::string& path);
// A configuration that a client may have opened on the server: a .gsf or
// .ksf file (any case) in the program folder or its Data folder, or one of
// the recent files.
bool IsOpenableConfiguration(const std::string& path, const std::string& programFolder,
                             const std::string& dataFolder, const std::vector<std::string>& recentFiles);
// The dial string as clients see it: the phone number without the numeric
// access code that may follow an at sign.
std::string WithoutAccessCode(const std::string& dial);

}  // namespace netmsg
