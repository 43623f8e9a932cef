// Each network message type's handler as the application runs it on its
// user-interface thread, as a server and as a client, decoded from a byte
// buffer: two open sets (one of each family, Data/Dům.gsf and Sklad.ksf)
// made through document templates, the data-file lists of one month of
// Dům, and the program folder /tmp/zolvanta-fuzz-handlers of the harness.
// Afterwards the whole-state messages and document sections the application
// then composes must read with the readers, and every open set must load
// back from the bytes that carry it.
//
// Input: byte 0 bit 0 the role (set: a client), bit 1 the connection the
// message came on (0 or 1); byte 1 the message type (its value modulo 11:
// 10 stands for a type no message has); the rest is the message's data.
#include <wx/docview.h>
#include <wx/init.h>
#include <wx/log.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "archive/data_files.h"
#include "config/g_kavrel_set_doc.h"
#include "config/gui/set_document.h"
#include "config/kavrel_set_doc.h"
#include "foundation/settings/settings.h"
#include "fuzz/net_message_readers.h"
#include "fuzz/fail.h"
#include "fuzz/set_doc_bytes.h"
#include "platform/program_folder.h"
#include "shell/app.h"
#include "shell/app_state.h"
#include "shell/document_lookup.h"
#include "shell/net_sharing.h"
#include "testsupport/fake_unit_host.h"

// The application object is linked with the sharing; it is never started
// here (the harness is its user-interface side).
wxIMPLEMENT_APP_NO_MAIN(CZolvantaApp);

namespace {

constexpr WORD kConnections = 2;
constexpr int kMostSections = 32;

using fuzzcheck::Fail;

// The set documents of the program, answering their message boxes at once
// as a user pressing the default button would.
template <typename Adapter>
class QuietSet : public Adapter {
public:
    int MessageBox(UINT, UINT, UINT flags, UINT, const std::string&) override {
        return (flags & MB_TYPEMASK) == MB_YESNO ? IDNO : IDOK;
    }
};

// A view without a window.
class QuietView : public wxView {
public:
    void OnDraw(wxDC*) override {}
};

template <typename Adapter>
class SetTemplate : public wxDocTemplate {
public:
    SetTemplate(wxDocManager* manager, const char* kind, const char* ext)
        : wxDocTemplate(manager, kind, wxString("*.") + ext, wxEmptyString, ext, kind, kind, nullptr, nullptr) {}
    wxDocument* DoCreateDocument() override { return new QuietSet<Adapter>; }
    wxView* DoCreateView() override { return new QuietView; }
};

// The program folder of the harness. Its name is fixed, so that inputs may
// name its files; every input lays out what it needs there anew.
const std::string& Folder() {
    static const std::string folder = [] {
        const std::string name = "/tmp/zolvanta-fuzz-handlers";
        mkdir(name.c_str(), 0700);
        mkdir((name + "/Data").c_str(), 0700);
        platform::SetProgramFolder(name);
        // The network log goes nowhere: a file stands where its folder would.
        if (FILE* f = std::fopen((name + "/LOG").c_str(), "w")) std::fclose(f);
        return name;
    }();
    return folder;
}

class Host : public INetSharingHost {
public:
    Host() : m_docs(0, false) {
        m_docs.Initialize();
        new SetTemplate<CGSetDocAdapter>(&m_docs, kKindGSet, "gsf");
        new SetTemplate<CKSetDocAdapter>(&m_docs, kKindSet, "ksf");
        for (auto* list : {&m_files.Archives(), &m_files.Events()}) list->push_back({"Dům", 1200, 2009, 3, 1236000000});
    }
    ~Host() override {
        // Nothing of a test set is written at its close.
        for (auto node = m_docs.GetDocuments().GetFirst(); node; node = node->GetNext())
            static_cast<wxDocument*>(node->GetData())->Modify(false);
        m_docs.CloseDocuments(true);
    }

    wxDocManager* GetDocManager() const override { return const_cast<wxDocManager*>(&m_docs); }
    Settings& GetSettings() override { return m_settings; }
    CDataFileLists& DataFiles() override { return m_files; }
    std::string DataFolder() const override { return Folder() + "/Data"; }
    wxDocument* OpenDocumentFile(const std::string& path) override {
        m_opened.push_back(path);
        return nullptr;
    }
    void BroadcastReload() override {}
    void UpdateAllDocuments(wxDocument*, unsigned) override {}

    // An open set of two units, as a file of the path would give it.
    template <typename Doc, typename Unit>
    void OpenSet(const char* kind, const std::string& path) {
        auto* set = dynamic_cast<CSetDocAdapter*>(
            TemplateOfKind(&m_docs, kind)->CreateDocument(wxString(), wxDOC_NEW | wxDOC_SILENT));
        if (!set) Fail("no set document");
        for (WORD address : {WORD{1}, WORD{2}}) {
            auto* unit = new Unit;
            unit->m_wAddress = address;
            static_cast<Doc&>(set->Core()).AddUnit(0xFFFF, unit);
        }
        set->Core().SetClientCount(kConnections);
        set->Core().SetPathName(path);
        set->SetFilename(wxString::FromUTF8(path), true);
    }

private:
    wxDocManager m_docs;
    Settings m_settings;
    CDataFileLists m_files;
    std::vector<std::string> m_opened;
};

std::vector<CSetDocAdapter*> OpenSets(wxDocManager* docs) {
    std::vector<CSetDocAdapter*> sets;
    for (auto node = docs->GetDocuments().GetFirst(); node; node = node->GetNext())
        if (auto* set = dynamic_cast<CSetDocAdapter*>(static_cast<wxDocument*>(node->GetData()))) sets.push_back(set);
    return sets;
}

// The configurations message carries each open set's file bytes: each must
// load into a fresh document of its family.
void CheckConfigurations(CByteStream& stream, size_t openSets) {
    stream.Seek(0, CByteStream::kFromStart);
    std::vector<netmsg::ConfigurationRecord> records;
    if (!netmsg::ReadConfigurations(stream, &records) || records.size() != openSets)
        Fail("composed configurations do not read");
    fuzzset::QuietHost host;
    for (const auto& record : records) {
        const BYTE* data = netmsg::ConfigurationData(stream, record);
        if (!data) Fail("a composed configuration lies outside its message");
        std::vector<BYTE> bytes(data, data + record.dataLength);
        CGKavrelSetDoc g(&host);
        CKavrelSetDoc older(&host);
        if (!fuzzset::Load(EqualsNoCase(record.kind, kKindGSet) ? static_cast<CUnitSetDocBase&>(g) : older, bytes))
            Fail("a composed configuration does not load");
    }
}

void CheckComposed(CNetSharing& sharing, size_t openSets) {
    {
        CByteStream stream(TRUE, FALSE, 8000);
        if (!sharing.ComposeNetMessage(0, NETMSG_CONFIGURATIONS, &stream)) Fail("no configurations");
        CByteStream loading(stream.GetBuffer(), stream.GetLength(), FALSE);
        CheckConfigurations(loading, openSets);
    }
    for (WORD c = 0; c < kConnections; ++c) {
        for (DWORD type : {NETMSG_FILE_LISTS, NETMSG_ADMIN_PASSWORD}) {
            CByteStream stream(TRUE, FALSE, 8000);
            if (!sharing.ComposeNetMessage(c, type, &stream)) Fail("a whole-state message was not composed");
            fuzznet::ReadMessageOfType(type, stream.GetBuffer(), stream.GetLength());
        }
        for (int i = 0; i < kMostSections; ++i) {
            CByteStream stream(TRUE, FALSE, 8000);
            if (!sharing.ComposeNetMessage(c, NETMSG_DOC_SECTION, &stream)) break;
            CByteStream loading(stream.GetBuffer(), stream.GetLength(), FALSE);
            std::string path, kind;
            if (!netmsg::ReadSectionHead(loading, &path, &kind) || netmsg::PeekSectionNumber(loading) < 0)
                Fail("a composed section does not read");
        }
    }
}

// wxWidgets with its application object, not started: the documents and
// their manager need the library's modules, and GTK a display.
void Prepare() {
    static bool done = [] {
        Folder();
        static char name[] = "net_handlers_fuzz";
        static char* argv[] = {name, nullptr};
        int argc = 1;
        if (!wxEntryStart(argc, argv)) Fail("wxWidgets does not start (no display?)");
        wxLog::EnableLogging(false);
        wxSetAssertHandler([](const wxString& file, int line, const wxString&, const wxString& cond,
                              const wxString& msg) {
            std::fprintf(stderr, "wx assertion %s:%d %s %s\n", static_cast<const char*>(file.utf8_str()), line,
                         static_cast<const char*>(cond.utf8_str()), static_cast<const char*>(msg.utf8_str()));
            std::abort();
        });
        return true;
    }();
    (void)done;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Prepare();
    static auto* units = [] {
        auto* host = new testsupport::FakeUnitHost;
        host->clients = kConnections;
        return host;
    }();
    if (size < 2) return 0;
    const bool client = data[0] & 1;
    const WORD connection = (data[0] >> 1) & 1;
    const DWORD type = data[1] % 11;
    g_bClientMode = client;
    units->client = client;

    // A monthly file of the lists, for a request or a deletion to find.
    const std::string monthly = Folder() + "/Data/Dům.0903.kaf";
    if (FILE* f = std::fopen(monthly.c_str(), "wb")) {
        std::fputs("archive", f);
        std::fclose(f);
    }
    Host host;
    host.OpenSet<CGKavrelSetDoc, CGControlUnit>(kKindGSet, Folder() + "/Data/Dům.gsf");
    host.OpenSet<CKavrelSetDoc, CControlUnit>(kKindSet, Folder() + "/Sklad.ksf");
    {
        CNetSharing sharing(host);
        std::vector<BYTE> message(data + 2, data + size);
        CByteStream stream(message.data(), static_cast<UINT>(message.size()), FALSE);
        sharing.HandleNetMessage(connection, type, &stream);

        CheckComposed(sharing, OpenSets(host.GetDocManager()).size());
    }
    // What the documents queued for the user-interface thread finds them
    // closed.
    wxTheApp->ProcessPendingEvents();
    return 0;
}
