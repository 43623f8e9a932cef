/*
 * Links the network object with the open documents: it fills outgoing messages from them and
 * applies incoming ones to them. The network calls in through INetHost, where ComposeNetMessage
 * writes the content for a message type and HandleNetMessage checks the type against this PC's
 * role before it picks a handler. A handler that cannot read its message calls RefuseMalformed,
 * and the flag set there becomes HandleNetMessage's result. Peers name a document by path and
 * kind, so most handlers first look for an open document that matches. Start creates the network
 * object and Stop frees it; in between, g_bClientMode decides which way a request goes.
 */
#include "shell/net_sharing.h"

#include <wx/docview.h>
#include <wx/filename.h>
#include <wx/wx.h>

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <new>

#include "archive/data_archiver.h"
#include "archive/data_files.h"
#include "config/g_kavrel_set_doc.h"
#include "config/gui/set_document.h"
#include "config/net_sections.h"
#include "foundation/archive.h"
#include "foundation/frame/app_message.h"
#include "foundation/frame/main_frame.h"
#include "foundation/memory_file.h"
#include "foundation/settings/password_hash.h"
#include "foundation/settings/settings.h"
#include "foundation/window_messages.h"
#include "network/net_log.h"
#include "network/net_messages.h"
#include "platform/program_folder.h"
#include "shell/app_state.h"
#include "shell/document_lookup.h"
#include "shell/net_start_settings.h"

namespace {

constexpr unsigned kIdsNetStartFailed = 58211;

// Brings a document received from the server to the front.
void Activate(wxDocument* doc) {
    ActivateDocument(doc);
    if (CMainFrame* frame = CMainFrame::Get()) frame->Raise();
}

// Only writes the log line. Whether the message also counts as malformed is a separate decision,
// made by calling RefuseMalformed instead.
void LogRefused(WORD connection, const std::string& what) {
    NetLogText(connection, ("Refused: " + what).c_str());
}

// Reads a whole file of at most `limit` bytes; false when it cannot be read.
bool ReadWholeFile(const std::string& path, std::size_t limit, std::vector<BYTE>* content) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st{};
    // Type and size are taken from the open descriptor, not from the path, so the file that is
    // measured is the file that is read. A folder or a pipe fails S_ISREG; a file of exactly the
    // limit still passes.
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && static_cast<std::size_t>(st.st_size) <= limit;
    if (ok) {
        content->resize(static_cast<std::size_t>(st.st_size));
        std::size_t done = 0;
        while (ok && done < content->size()) {
            const ssize_t n = read(fd, content->data() + done, content->size() - done);
            // A read of 0 bytes here means the file became shorter after fstat. That fails the
            // whole read, and the caller must then ignore the content, which already has its full
            // size.
            if (n <= 0) ok = false;
            else done += static_cast<std::size_t>(n);
        }
    }
    close(fd);
    return ok;
}

}  // namespace

// ---------------------------------------------------------------------------
// Start and end

void CNetSharing::Start() {
    NetSettings settings = NetStartSettings(m_host.GetSettings(), g_bClientMode);
    m_pNet = std::make_unique<CNetwork>(this);
    // Only a client installs a forwarder. The lambda captures this object, so Stop takes it out
    // again before the network object goes.
    if (g_bClientMode)
        g_dataArchiver.SetEventForwarder([this](const std::string& name, WORD source, WORD code, WORD param) {
            return ForwardEvent(name, source, code, param);
        });
    // The updater is given a core, but the host leaves out a wxDocument, so the open sets are
    // searched for the adapter holding that core. Without a match nothing is left out and every
    // document is told.
    SetOtherDocumentsUpdater([this](CUnitSetDocBase* source, DWORD hint) {
        wxDocument* except = nullptr;
        for (CSetDocAdapter* set : OpenSets())
            if (&set->Core() == source) except = set;
        m_host.UpdateAllDocuments(except, hint);
    });
    if (!m_pNet->Open(&settings)) {
        // The frame's warning message carries the text number less 1000, so 58211 is posted as
        // 57211; PostWarning does the same. After a failed open m_pNet stays set, and Stop still
        // closes and frees it.
        PostToMainFrame(WM_FRAME_WARNING, 0, kIdsNetStartFailed - 1000);
        return;
    }
    // Sets that are open already learn the slot count here; a set filled from a message gets it in
    // LoadSetFromBytes.
    const WORD count = GetClientCount();
    for (CSetDocAdapter* set : OpenSets()) set->Core().SetClientCount(count);
    PostToMainFrame(WM_NET_CLIENT_COUNT, count, 0);
}

// The forwarder is taken out first because it sends through the network object that is closed and
// freed next. A second call returns at once, so the destructor can call this after an explicit
// stop.
void CNetSharing::Stop() {
    if (!m_pNet) return;
    g_dataArchiver.SetEventForwarder({});
    m_pNet->Close();
    m_pNet.reset();
    SetOtherDocumentsUpdater({});
}

WORD CNetSharing::GetClientCount() const {
    return m_pNet ? static_cast<WORD>(m_pNet->GetSlotCount()) : 0;
}

BOOL CNetSharing::SendToServer(WORD type, CByteStream* stream) {
    return m_pNet ? m_pNet->SendToServer(type, stream) : FALSE;
}

CNetSharing::~CNetSharing() { Stop(); }

// Marks the message instead of sending it. The content is written when the network asks
// ComposeNetMessage for it, from the sets that are open at that moment.
void CNetSharing::NotifyConfigurationsChanged() {
    if (m_pNet && !g_bClientMode) m_pNet->NotifyAll(NETPEND_CONFIGURATIONS);
}

void CNetSharing::NotifyFileListsChanged() {
    if (m_pNet && !g_bClientMode) m_pNet->NotifyAll(NETPEND_FILE_LISTS);
}

// Unlike the two marks above there is no test of the role: a password changed on a client is
// marked for its peer as well.
void CNetSharing::NotifyAdminPasswordChanged() {
    if (m_pNet) m_pNet->NotifyAll(NETPEND_ADMIN_PASSWORD);
}

// A document counts only if it is a CSetDocAdapter and its kind is a set kind. The pointers belong
// to the document manager and end with their documents, so the list is fetched anew for each use
// and not kept.
std::vector<CSetDocAdapter*> CNetSharing::OpenSets() {
    std::vector<CSetDocAdapter*> sets;
    if (!Docs()) return sets;
    for (auto node = Docs()->GetDocuments().GetFirst(); node; node = node->GetNext())
        if (auto* set = dynamic_cast<CSetDocAdapter*>(static_cast<wxDocument*>(node->GetData())))
            if (IsSetKind(KindOf(set))) sets.push_back(set);
    return sets;
}

// Gives null for a kind without a template, for a kind that is not a set, and for a path that is
// not open. Callers pass on what a peer sent, so each of these can happen in normal running.
CSetDocAdapter* CNetSharing::FindOpenSet(const std::string& path, const std::string& kind) {
    wxDocTemplate* t = TemplateOfKind(Docs(), kind);
    if (!t || !IsSetKind(kind)) return nullptr;
    return dynamic_cast<CSetDocAdapter*>(FindOpenDocument(Docs(), t, path, true));
}

std::vector<std::string> CNetSharing::RecentFiles() const {
    std::vector<std::string> recent;
    // With no document manager or no history the pointer is null, the loop ends at once and the
    // list is empty. OnNetOpenFile uses the list when it judges a requested path.
    wxFileHistory* history = Docs() ? Docs()->GetFileHistory() : nullptr;
    for (size_t i = 0; history && i < history->GetCount(); ++i)
        recent.push_back(history->GetHistoryFile(i).ToStdString(wxConvUTF8));
    return recent;
}

// ---------------------------------------------------------------------------
// INetHost

void CNetSharing::QueueToUiThread(std::function<void()> task) { wxTheApp->CallAfter(std::move(task)); }

void CNetSharing::NotifyClientConnected(WORD index) {
    PostToMainFrame(WM_NET_CLIENT_CONNECTED, index, 0);
    // The sets are touched in a queued task because documents belong to the user-interface thread.
    // OpenSets runs inside the task, so it finds the sets open then, not those open when the
    // client connected.
    wxTheApp->CallAfter([this, index] {
        for (CSetDocAdapter* set : OpenSets()) set->Core().OnClientConnected(index);
    });
}

void CNetSharing::PostWarning(unsigned textId) { PostToMainFrame(WM_FRAME_WARNING, 0, static_cast<LPARAM>(textId) - 1000); }

void CNetSharing::CloseAllDocuments() {
    wxTheApp->CallAfter([this] {
        // The true forces the close, so a document with unsaved changes cannot stop it.
        if (Docs()) Docs()->CloseDocuments(true);
    });
}

// TRUE means the stream holds a message, FALSE that there is nothing to send. Of the known types
// only the document section can give FALSE, when no open set has a change for this connection.
int CNetSharing::ComposeNetMessage(WORD connection, DWORD type, CByteStream* stream) {
    switch (type) {
    case NETMSG_CONFIGURATIONS: WriteOpenConfigurations(stream); return TRUE;
    case NETMSG_FILE_LISTS: WriteDataFileLists(stream); return TRUE;
    case NETMSG_DOC_SECTION: return WriteDocumentChange(connection, stream);
    case NETMSG_ADMIN_PASSWORD: WriteAdminPassword(stream); return TRUE;
    default: return FALSE;
    }
}

int CNetSharing::HandleNetMessage(WORD connection, DWORD type, CByteStream* stream) {
    const bool server = !g_bClientMode;
    // A type this role does not take is logged and dropped with result 0, the same as a handled
    // message, so it does not count as malformed.
    if (!netmsg::AcceptedByRole(server, type)) {
        LogRefused(connection, "message type " + std::to_string(type) + (server ? " from a client" : " from the server"));
        return 0;
    }
    // Handlers return nothing and report through this member, so it is cleared before each
    // dispatch. A true left from the last message would make the next good one return
    // kNetMessageMalformed.
    m_bMalformed = false;
    try {
        switch (type) {
        case NETMSG_CONFIGURATIONS: ReadOpenConfigurations(stream); break;
        case NETMSG_FILE_LISTS: ReadDataFileLists(stream); break;
        case NETMSG_FILE_REQUEST: SendRequestedFile(connection, stream); break;
        case NETMSG_FILE_DATA: ReceiveFile(stream); break;
        case NETMSG_DELETE_FILE: OnNetDeleteFile(connection, stream); break;
        case NETMSG_DOC_SECTION: ReadDocumentChange(connection, stream); break;
        case NETMSG_ADMIN_PASSWORD: ReadAdminPassword(connection, stream); break;
        case NETMSG_EVENT: OnNetEvent(connection, stream); break;
        case NETMSG_OPEN_REQUEST: OnNetOpenFile(connection, stream); break;
        case NETMSG_WRITE_ALL: OnNetWriteAll(stream); break;
        default: break;
        }
    } catch (const CException&) {
        RefuseMalformed(connection, "malformed message type " + std::to_string(type));
    } catch (const std::bad_alloc&) {
        RefuseMalformed(connection, "message type " + std::to_string(type) + " too large");
    }
    return m_bMalformed ? kNetMessageMalformed : 0;
}

void CNetSharing::RefuseMalformed(WORD connection, const std::string& what) {
    LogRefused(connection, what);
    m_bMalformed = true;
}

// ---------------------------------------------------------------------------
// Composers

void CNetSharing::WriteOpenConfigurations(CByteStream* stream) {
    netmsg::ConfigurationsWriter writer(*stream);
    for (CSetDocAdapter* set : OpenSets()) {
        writer.BeginRecord(PathOf(set), KindOf(set));
        // The archive lies over the message stream itself, so the set is written straight into its
        // record between BeginRecord and EndRecord.
        CMemoryFile file(stream);
        CArchive ar(&file, CArchive::store);
        // Clients never dial: the access code of a modem line stays here.
        auto* g = dynamic_cast<CGKavrelSetDoc*>(&set->Core());
        std::string dial;
        if (g) {
            // The code is taken out of the live document for the length of Serialize, so the full
            // text is kept aside and put back whether Serialize returns or throws. Without that
            // the server's own configuration would lose it. For any other class of core g is null
            // and nothing is changed.
            dial = g->m_strModemDial;
            g->m_strModemDial = netmsg::WithoutAccessCode(dial);
        }
        try {
            set->Core().Serialize(ar);
        } catch (...) {
            if (g) g->m_strModemDial = dial;
            throw;
        }
        if (g) g->m_strModemDial = dial;
        writer.EndRecord();
    }
    // Runs with no open set too; the message then carries no records.
    writer.Finish();
}

void CNetSharing::WriteDataFileLists(CByteStream* stream) { netmsg::WriteDataFileLists(*stream, m_host.DataFiles()); }

// Puts at most one section into a message: the first open set with something for this connection
// ends the loop, and the sets after it are left for a later call.
BOOL CNetSharing::WriteDocumentChange(WORD connection, CByteStream* stream) {
    for (CSetDocAdapter* set : OpenSets()) {
        const UINT start = stream->GetPosition();
        netmsg::WriteSectionHead(*stream, PathOf(set), KindOf(set));
        CMemoryFile file(stream);
        CArchive ar(&file, CArchive::store);
        if (set->Core().WriteNetSection(connection, ar)) return TRUE;
        // The head with path and kind was written before it was known whether the set had a
        // change. Going back to the start position lets the next set's head take its place.
        stream->Seek(static_cast<LONG>(start), CByteStream::kFromStart, TRUE);
    }
    return FALSE;
}

void CNetSharing::WriteAdminPassword(CByteStream* stream) { netmsg::WritePassword(*stream, m_host.GetSettings().strAdminPassword); }

// On a client the result tells whether the request went out, not whether the file was deleted. The
// data-file lists are not consulted here; OnNetDeleteFile does that before it calls in for a peer.
BOOL CNetSharing::DeleteDataFile(int kind, const std::string& name, WORD year, WORD month) {
    if (g_bClientMode) {
        if (!m_pNet) return FALSE;
        CByteStream stream(TRUE, FALSE, 256);
        netmsg::WriteDeleteRequest(stream, {static_cast<WORD>(kind), name, year, month});
        return SendToServer(NETMSG_DELETE_FILE, &stream);
    }
    const std::string file = netmsg::MonthlyFileName(kind, name, year, month);
    // An empty name means that these values give no monthly file. Going on would hand unlink the
    // data folder's own path.
    if (file.empty()) return FALSE;
    return unlink((m_host.DataFolder() + "/" + file).c_str()) == 0;
}

// Sent directly instead of being marked as pending: an event is not kept anywhere from which
// ComposeNetMessage could write it later.
BOOL CNetSharing::ForwardEvent(const std::string& name, WORD source, WORD code, WORD param) {
    if (!m_pNet) return FALSE;
    CByteStream stream(TRUE, FALSE, 128);
    netmsg::WriteEvent(stream, {name, source, code, param});
    return m_pNet->SendToServer(NETMSG_EVENT, &stream);
}

// ---------------------------------------------------------------------------
// Handlers

bool CNetSharing::LoadSetFromBytes(CSetDocAdapter* set, const std::string& path, const BYTE* data, UINT length) {
    // The cast only fits the stream's constructor. The archive on top is opened for loading, so
    // the bytes are not written to.
    CByteStream bytes(const_cast<BYTE*>(data), length, FALSE);
    CMemoryFile file(&bytes);
    file.SetFileName(path);
    CArchive ar(&file, CArchive::load);
    CUnitSetDocBase& core = set->Core();
    // The old content goes before the new is read. After a failure the set therefore holds what
    // was read up to the error, not its former state, and the steps after the try block still run.
    core.DeleteContents();
    bool ok = true;
    try {
        core.Serialize(ar);
    } catch (const CException&) {
        ok = false;
    } catch (const std::bad_alloc&) {
        // A count or length that asks for more memory than there is: the
        // same refusal as any other damaged set.
        ok = false;
    }
    core.SetClientCount(GetClientCount());
    // The set takes the server's path as its own, so that later messages naming this path find it
    // again.
    core.SetPathName(path);
    set->SetFilename(wxString::FromUTF8(path), true);
    set->SetDocumentTitle(wxFileName(wxString::FromUTF8(path)).GetFullName());
    Docs()->AddFileToHistory(wxString::FromUTF8(path));
    set->Modify(false);
    // The qualified name calls the wxDocument version directly and passes by any override.
    set->wxDocument::UpdateAllViews();
    return ok;
}

void CNetSharing::ReadOpenConfigurations(CByteStream* stream) {
    std::vector<netmsg::ConfigurationRecord> records;
    // All records are parsed before the first is applied, so a bad one leaves the open documents
    // as they were.
    if (!netmsg::ReadConfigurations(*stream, &records)) {
        RefuseMalformed(0, "configurations message with a bad record");
        return;
    }
    for (const auto& record : records) {
        const BYTE* data = netmsg::ConfigurationData(*stream, record);
        // A record without data or with an unusable kind is passed over, and the ones after it are
        // still applied.
        if (!data) continue;
        wxDocTemplate* t = TemplateOfKind(Docs(), record.kind);
        if (!t || !IsSetKind(record.kind)) continue;
        bool created = false;
        auto* set = dynamic_cast<CSetDocAdapter*>(FindOpenDocument(Docs(), t, record.path, true));
        if (!set) {
            // An empty path with wxDOC_NEW gives an empty document without a file dialog; the
            // bytes of the record then fill it.
            set = dynamic_cast<CSetDocAdapter*>(t->CreateDocument(wxString(), wxDOC_NEW | wxDOC_SILENT));
            created = set != nullptr;
        }
        if (!set) continue;
        if (!LoadSetFromBytes(set, record.path, data, record.dataLength))
            NetLogText(0, ("Configuration not read whole: " + record.path).c_str());
        // Only a newly made set comes to the front. One that was open already is refreshed where
        // it is, so a change on the server does not pull the user away from another window.
        if (created) Activate(set);
    }
}

void CNetSharing::ReadDataFileLists(CByteStream* stream) {
    if (!netmsg::ReadDataFileLists(*stream, &m_host.DataFiles())) RefuseMalformed(0, "data-file lists with a bad count");
    // The lists are read straight into the host's object, so the windows are told to reload after
    // a failed read as well.
    m_host.BroadcastReload();
}

void CNetSharing::SendRequestedFile(WORD connection, CByteStream* stream) {
    netmsg::FileRequest request;
    if (!netmsg::ReadFileRequest(*stream, &request)) return RefuseMalformed(connection, "file request");
    std::vector<BYTE> content;
    std::string full;
    // A peer can fetch two sorts of path: one in the data-file lists, or a set that is open here
    // at this moment. The second test runs only when the first fails.
    bool allowed = netmsg::IsListedDataFile(m_host.DataFiles(), m_host.DataFolder(), request.path);
    if (!allowed)
        if (wxDocTemplate* t = TemplateOfKind(Docs(), request.kind))
            allowed = IsSetKind(request.kind) && FindOpenDocument(Docs(), t, request.path, true) != nullptr;
    bool found = false;
    if (allowed) {
        char buffer[PATH_MAX];
        // realpath resolves links and dots and fails for a missing file, which leaves the full
        // path empty and the file not found.
        if (realpath(request.path.c_str(), buffer)) full = buffer;
        // A file larger than half the largest message is treated like one that cannot be read.
        found = !full.empty() && ReadWholeFile(full, kMaxNetMessage / 2, &content);
    } else {
        LogRefused(connection, "file request for " + request.path);
    }
    CByteStream reply(TRUE, FALSE, static_cast<int>(content.size() + 1024));
    // A request that could be read is answered even when it is refused. The null content tells the
    // client that nothing came, and ReceiveFile then leaves its documents alone.
    netmsg::WriteFileReply(reply, request, full, found ? &content : nullptr);
    if (m_pNet) m_pNet->SendTo(connection, NETMSG_FILE_DATA, &reply);
}

void CNetSharing::ReceiveFile(CByteStream* stream) {
    netmsg::FileReply reply;
    if (!netmsg::ReadFileReply(*stream, &reply)) {
        return RefuseMalformed(0, "file reply with a bad length");
    }
    // Empty content is the answer for a refused or unreadable file; a file of zero length looks
    // the same.
    if (reply.content.empty()) return;
    wxDocTemplate* t = TemplateOfKind(Docs(), reply.request.kind);
    if (!t) return;
    wxDocument* doc = FindOpenDocument(Docs(), t, reply.serverPath, true);
    // If the server's resolved path is not open, the document the request named for refilling is
    // used, so it is filled again and not opened a second time.
    if (!doc && !reply.request.refillPath.empty()) doc = FindOpenDocument(Docs(), t, reply.request.refillPath, true);
    if (IsSetKind(reply.request.kind)) {
        if (!doc) doc = t->CreateDocument(wxString(), wxDOC_NEW | wxDOC_SILENT);
        if (auto* set = dynamic_cast<CSetDocAdapter*>(doc))
            LoadSetFromBytes(set, reply.serverPath, reply.content.data(), static_cast<UINT>(reply.content.size()));
    } else {
        // Data documents load from a file: a private copy under the server's
        // file name, removed once read.
        const std::string name = wxFileName(wxString::FromUTF8(reply.serverPath)).GetFullName().ToStdString(wxConvUTF8);
        // The copy takes only the last part of the server's path. A path ending in a slash or in
        // dots gives no usable file name.
        if (name.empty() || name == "." || name == "..") {
            LogRefused(0, "file reply named " + reply.serverPath);
            return;
        }
        std::string folderTemplate = platform::ProgramPath("Data/.netfile-XXXXXX");
        // mkdtemp replaces the six X in the string itself and makes a folder that only this user
        // can enter, so two copies with the same file name never meet.
        if (!mkdtemp(folderTemplate.data())) return;
        const std::string copy = folderTemplate + "/" + name;
        FILE* f = std::fopen(copy.c_str(), "wb");
        bool written = f && std::fwrite(reply.content.data(), 1, reply.content.size(), f) == reply.content.size();
        // Buffered bytes may reach the disk only at fclose, so a full disk can first show here and
        // has to count as a failed write.
        if (f && std::fclose(f) != 0) written = false;
        if (written) {
            if (doc)
                doc->OnOpenDocument(wxString::FromUTF8(copy));
            else
                doc = t->CreateDocument(wxString::FromUTF8(copy), wxDOC_SILENT);
        }
        // The file goes before the folder, because rmdir removes only an empty one.
        unlink(copy.c_str());
        rmdir(folderTemplate.c_str());
        if (!doc) return;
        // The document was opened under the temporary path, which is gone by now. It takes the
        // server's path, under which the next reply looks for it.
        doc->SetFilename(wxString::FromUTF8(reply.serverPath), true);
        doc->Modify(false);
        doc->UpdateAllViews();
    }
    if (doc && !reply.request.noActivate) Activate(doc);
}

void CNetSharing::OnNetDeleteFile(WORD connection, CByteStream* stream) {
    netmsg::DeleteRequest request;
    if (!netmsg::ReadDeleteRequest(*stream, &request)) return RefuseMalformed(connection, "delete request");
    // The name must be fit for a file name and the file must be in the lists, since DeleteDataFile
    // tests neither. The outcome of the deletion is not sent back.
    if (!netmsg::IsSafeConfigName(request.name) ||
        !netmsg::FindListedFile(m_host.DataFiles(), request.kind, request.name, request.year, request.month)) {
        LogRefused(connection, "delete request for " + request.name);
        return;
    }
    DeleteDataFile(request.kind, request.name, request.year, request.month);
}

void CNetSharing::ReadDocumentChange(WORD connection, CByteStream* stream) {
    std::string path, kind;
    if (!netmsg::ReadSectionHead(*stream, &path, &kind)) return RefuseMalformed(connection, "section head");
    CSetDocAdapter* set = FindOpenSet(path, kind);
    // A set that is not open here is no error: the change is dropped without a log line.
    if (!set) return;
    CMemoryFile file(stream);
    file.SetFileName(path);
    CArchive ar(&file, CArchive::load);
    // Peeked before ReadNetSection reads past it, because the number is needed afterwards: a
    // negative result is logged only for a unit list that reached the server.
    const int section = netmsg::PeekSectionNumber(*stream);
    if (set->Core().ReadNetSection(connection, ar) < 0 && section == DOCSECT_UNITS && !g_bClientMode)
        LogRefused(connection, "unit list from a client for " + path);
}

void CNetSharing::ReadAdminPassword(WORD connection, CByteStream* stream) {
    std::string hash;
    if (!netmsg::ReadPassword(*stream, &hash)) return RefuseMalformed(connection, "administrator password");
    // Only a salted hash is ever taken: a peer that sent a password in the
    // clear would otherwise have it stored and passed on.
    if (!hash.empty() && !settings::IsPasswordHash(hash)) {
        LogRefused(connection, "administrator password that is not a hash");
        return;
    }
    // An empty string passes the test above and so removes the password.
    m_host.GetSettings().strAdminPassword = hash;
    m_host.GetSettings().bConfigDirty = true;
    if (m_pNet) m_pNet->SetPending(connection, NETPEND_ADMIN_PASSWORD, TRUE, TRUE);
}

void CNetSharing::OnNetEvent(WORD connection, CByteStream* stream) {
    netmsg::EventMessage event;
    if (!netmsg::ReadEvent(*stream, &event)) return RefuseMalformed(connection, "event");
    // An event is logged only for a configuration that is open here. The loop just sets a flag, so
    // the event is logged once even if several open sets match the name.
    bool open = false;
    if (netmsg::IsSafeConfigName(event.name))
        for (CSetDocAdapter* set : OpenSets())
            if (SameConfigurationName(set->ConfigurationName(), event.name)) open = true;
    if (!open) {
        LogRefused(connection, "event for " + event.name);
        return;
    }
    g_dataArchiver.LogEvent(event.name.c_str(), event.source, event.code, event.param);
}

void CNetSharing::OnNetOpenFile(WORD connection, CByteStream* stream) {
    netmsg::DocumentRef ref;
    if (!netmsg::ReadOpenRequest(*stream, &ref)) return RefuseMalformed(connection, "open request");
    // A refusal here is logged but not counted as malformed, as the message itself was read
    // correctly.
    if (!IsSetKind(ref.kind) ||
        !netmsg::IsOpenableConfiguration(ref.path, platform::ProgramFolder(), m_host.DataFolder(), RecentFiles())) {
        LogRefused(connection, "open request for " + ref.path);
        return;
    }
    m_host.OpenDocumentFile(ref.path);
}

void CNetSharing::OnNetWriteAll(CByteStream* stream) {
    netmsg::DocumentRef ref;
    if (!netmsg::ReadWriteAll(*stream, &ref)) return RefuseMalformed(0, "write-all request");
    CSetDocAdapter* set = FindOpenSet(ref.path, ref.kind);
    // Only a set whose core is a CGKavrelSetDoc is written to its units. For another kind, or a
    // set that is not open, the request ends without an answer.
    if (set && dynamic_cast<CGKavrelSetDoc*>(&set->Core())) set->Core().WriteAllUnits();
}
