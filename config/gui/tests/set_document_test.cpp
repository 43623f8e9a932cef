// The set documents' adapters: their templates, new and reopened sets, and
// the messages of threads for sets that have closed.
#include <thread>

#include "config/gui/tests/set_window_test_support.h"

using namespace set_window_test;

using SetDocuments = SetWindowTest;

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
    const int layouts = view->GetSetFrame()->GetDrawingPane()->GetLayoutCount();
    std::thread([&] { host.PostDocChanged(0); }).join();
    Pump(50);
    EXPECT_EQ(view->GetDocChangedCount(), 1);
    // The drawing pane lays itself out again; the lists do not hear it.
    EXPECT_EQ(view->GetSetFrame()->GetDrawingPane()->GetLayoutCount(), layouts + 1);

    // The same after the window closed: nothing reaches freed memory.
    const unsigned id = set->GetDocId();
    host.PostDocChanged(0);
    host.PostLinkDown(0, 1);
    doc->GetFirstView()->GetFrame()->Close();
    EXPECT_EQ(CSetDocAdapter::FromId(id), nullptr);
    Pump(50);  // the queued messages find no document and are dropped
}
