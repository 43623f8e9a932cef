/*
 * Covers the way from a registered description of bars to what the main frame shows. The first two
 * tests use the registry alone: lookup by toolbar id, replacement, and the main frame's own set
 * staying outside it. The last one goes through a document template, whose constructor registers
 * the bars and whose ApplyBars hands them to an open child frame.
 */
#include <gtest/gtest.h>
#include <wx/docview.h>
#include <wx/menu.h>

#include "foundation/frame/tests/frame_test_support.h"
#include "foundation/frame/window_doc_template.h"

using namespace frame_test;
using namespace tool_buttons;

TEST(WindowBars, AKindIsFoundByItsToolbarIdAndALaterRegistrationReplacesIt) {
    // Registrations last as long as the process, so the tests here take separate ids, 150 and 152,
    // and 151 stays unregistered for the failed lookup.
    EXPECT_EQ(FindWindowBars(150), nullptr);
    RegisterWindowBars({150, {kNew, kSeparator, kHelp}, {ID_SEPARATOR, ID_INDICATOR_DATE}, nullptr});
    const CWindowBars* bars = FindWindowBars(150);
    ASSERT_NE(bars, nullptr);
    EXPECT_EQ(bars->Commands(), (std::vector<int>{ID_FILE_NEW, 0, ID_CONTEXT_HELP}));
    EXPECT_STREQ(bars->buttons[2].picture, "frame_tb_help.png");

    RegisterWindowBars({150, {kOpen}, {}, nullptr});
    // The same address has to come back: replacing assigns into the existing entry, so a pointer
    // fetched earlier now shows the new buttons.
    EXPECT_EQ(FindWindowBars(150), bars);
    EXPECT_EQ(bars->Commands(), (std::vector<int>{ID_FILE_OPEN}));
    EXPECT_EQ(FindWindowBars(151), nullptr);
}

TEST(WindowBars, TheMainFrameKeepsItsOwnBarsOutOfTheRegistry) {
    EXPECT_EQ(CMainFrame::Bars().toolBarId, 128u);
    EXPECT_EQ(CMainFrame::Bars().Commands(), (std::vector<int>{ID_FILE_NEW, ID_FILE_OPEN, 0, ID_CONTEXT_HELP}));
    EXPECT_EQ(CMainFrame::Bars().indicators, kShortSet);
    EXPECT_EQ(FindWindowBars(128), nullptr);
}

namespace {

class CPlainDoc : public wxDocument {
    wxDECLARE_DYNAMIC_CLASS(CPlainDoc);
};
wxIMPLEMENT_DYNAMIC_CLASS(CPlainDoc, wxDocument);

}  // namespace

TEST_F(FrameTest, ADocumentTemplateRegistersTheBarsOfItsWindowAndHandsThemToItsFrames) {
    wxDocManager manager(0, false);
    // The document manager owns its templates and deletes them with itself, so t is not deleted
    // here.
    auto* t =
        new CWindowDocTemplate(&manager, "Test", "*.tst", wxEmptyString, "tst", "Test", "Test", CLASSINFO(CPlainDoc),
                               nullptr, {152, {kNew, kPrint}, {ID_SEPARATOR, ID_INDICATOR_OPERATION}, nullptr});
    ASSERT_NE(FindWindowBars(152), nullptr);
    EXPECT_EQ(&t->GetBars(), FindWindowBars(152));

    CPlainDoc doc;
    CMDIChildFrame* child = OpenChild(frame, 0, "Test.tst");
    // Without a template on the document ApplyBars changes nothing, and the frame stays with its
    // own toolbar, 128.
    EXPECT_FALSE(CWindowDocTemplate::ApplyBars(&doc, child));
    EXPECT_EQ(frame->GetToolBarId(), 128u);
    doc.SetDocumentTemplate(t);
    EXPECT_TRUE(CWindowDocTemplate::ApplyBars(&doc, child));
    EXPECT_EQ(frame->GetToolBarId(), 152u);
    EXPECT_EQ(frame->GetToolBarCommands(), (std::vector<int>{ID_FILE_NEW, ID_FILE_PRINT}));
    EXPECT_EQ(PaneIds(frame), (std::vector<int>{ID_SEPARATOR, ID_INDICATOR_OPERATION}));
    // The template was attached by hand and the manager did not open this document, so the link is
    // cut before doc and then manager go out of scope.
    doc.SetDocumentTemplate(nullptr);
    child->Close();
    Pump(20);
}
