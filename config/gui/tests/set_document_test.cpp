/*
 * Runs the two registered set templates through creating, saving, reopening and closing sets,
 * using a real main frame, a document manager and a temporary program folder. The fixture creates
 * the folder, then the frame, then the manager, and takes them down in the opposite order. No main
 * event loop runs between the steps, so the tests pump events wherever a result arrives through
 * the queue.
 */
#include <gtest/gtest.h>
#include <unistd.h>
#include <wx/docview.h>
#include <wx/wx.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "config/g_kavrel_set_doc.h"
#include "config/gui/set_document.h"
#include "config/gui/set_view.h"
#include "platform/program_folder.h"
#include "foundation/frame/main_frame.h"
#include "foundation/frame/mdi_child.h"

namespace {

// Runs until the deadline instead of stopping at an empty queue, so events posted late by a
// handler or another thread still get delivered. With the 5 ms sleep, Pump(50) makes at most ten
// rounds.
void Pump(int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
        wxTheApp->ProcessPendingEvents();
        wxYield();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

class SetDocuments : public testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/zolvanta-setdoc-XXXXXX";
        // mkdtemp fills in the X letters in place, so the template has to be a writable array.
        folder = mkdtemp(tmpl);
        platform::SetProgramFolder(folder);
        frame = new CMainFrame;
        ASSERT_TRUE(frame->Create("Zolvanta"));
        frame->Show();
        manager = new wxDocManager(0, false);
        manager->Initialize();
        frame->SetCommandHandler(manager);
        RegisterSetDocumentTemplates(*manager);
    }
    void TearDown() override {
        manager->CloseDocuments(true);
        Pump(50);
        // The frame lives longer than the manager, so it must let go of the pointer before the
        // manager is deleted.
        frame->SetCommandHandler(nullptr);
        delete manager;
        frame->Destroy();
        // Destroy only queues a top-level window for deletion; the pump carries it out.
        Pump(50);
        std::system(("rm -rf '" + folder + "'").c_str());
    }
    wxDocTemplate* Template(int i) {
        return static_cast<wxDocTemplate*>(manager->GetTemplates().Item(i)->GetData());
    }

    std::string folder;
    CMainFrame* frame = nullptr;
    wxDocManager* manager = nullptr;
};

}  // namespace

TEST_F(SetDocuments, TemplatesNameTheKindsInOrder) {
    ASSERT_EQ(manager->GetTemplates().GetCount(), 2u);
    EXPECT_EQ(Template(0)->GetDocumentName(), "GKavrelSet");
    EXPECT_EQ(Template(0)->GetDefaultExtension(), "gsf");
    EXPECT_EQ(Template(1)->GetDocumentName(), "KavrelSet");
    EXPECT_EQ(Template(1)->GetDefaultExtension(), "ksf");
}

TEST_F(SetDocuments, ANewSetOpensAWindowWithItsToolbarAndTheBasicProgram) {
    wxDocument* doc = Template(0)->CreateDocument(wxEmptyString, wxDOC_NEW);
    ASSERT_NE(doc, nullptr);
    // The template builds the document and its view but does not start a new set; that second step
    // is called here by hand.
    ASSERT_TRUE(doc->OnNewDocument());
    Pump(50);
    auto* set = dynamic_cast<CGSetDocAdapter*>(doc);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->Set().m_programs.GetCount(), 1u);
    EXPECT_EQ(set->ConfigurationName(), "GKavrelSet1");
    ASSERT_NE(frame->GetActiveChild(), nullptr);
    EXPECT_EQ(frame->GetToolBarId(), 129u);

    wxDocument* older = Template(1)->CreateDocument(wxEmptyString, wxDOC_NEW);
    ASSERT_NE(older, nullptr);
    older->OnNewDocument();
    Pump(50);
    EXPECT_EQ(frame->GetToolBarId(), 130u);
}

TEST_F(SetDocuments, ASavedSetReopensAndAThreadsMessageForAClosedSetIsDropped) {
    const std::string path = folder + "/Dům.gsf";
    {
        wxDocument* doc = Template(0)->CreateDocument(wxEmptyString, wxDOC_NEW);
        doc->OnNewDocument();
        ASSERT_TRUE(doc->OnSaveDocument(wxString::FromUTF8(path)));
        doc->GetFirstView()->GetFrame()->Close();
        Pump(50);
    }
    // The document must be gone, so that the next call reads the file and does not meet a set that
    // is still open.
    ASSERT_EQ(manager->GetDocuments().GetCount(), 0u);
    wxDocument* doc = manager->CreateDocument(wxString::FromUTF8(path), wxDOC_SILENT);
    ASSERT_NE(doc, nullptr);
    auto* set = dynamic_cast<CGSetDocAdapter*>(doc);
    EXPECT_EQ(set->ConfigurationName(), "Dům");
    auto* view = dynamic_cast<CSetView*>(doc->GetFirstView());
    ASSERT_NE(view, nullptr);
    auto* window = dynamic_cast<CMDIChildFrame*>(view->GetFrame());
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->GetTabTitle().StartsWith(wxString::FromUTF8("Dům")));

    // A link thread reports a change: the view hears of it on the
    // user-interface thread.
    IDocHost& host = *set;
    std::thread([&] { host.PostDocChanged(0); }).join();
    Pump(50);
    EXPECT_EQ(view->GetDocChangedCount(), 1);

    // The same after the window closed: nothing reaches freed memory.
    const unsigned id = set->GetDocId();
    host.PostDocChanged(0);
    host.PostLinkDown(0, 1);
    doc->GetFirstView()->GetFrame()->Close();
    EXPECT_EQ(CSetDocAdapter::FromId(id), nullptr);
    Pump(50);  // the queued messages find no document and are dropped
}
