// The File commands of the menus, toolbars and keys reach the document
// manager under wx's stock ids, and the recent files stand in the File menu
// of whichever menu bar the frame shows.
#include <wx/menu.h>

#include "foundation/frame/document_commands.h"
#include "foundation/frame/recent_file_list.h"
#include "foundation/frame/tests/frame_test_support.h"

using namespace frame_test;

namespace {

// Stands in for the document manager: it answers stock ids only.
class StockHandler : public wxEvtHandler {
public:
    StockHandler() {
        Bind(wxEVT_MENU, [this](wxCommandEvent& e) { ids.push_back(e.GetId()); }, wxID_OPEN, wxID_FILE9);
        Bind(wxEVT_UPDATE_UI, [](wxUpdateUIEvent& e) { e.Enable(e.GetId() != wxID_SAVEAS); }, wxID_OPEN, wxID_FILE9);
    }
    std::vector<int> ids;
};

std::vector<wxString> FileMenuLabels(wxMenuBar* bar) {
    std::vector<wxString> labels;
    for (wxMenuItem* item : bar->GetMenu(0)->GetMenuItems()) labels.push_back(item->IsSeparator() ? "-" : item->GetItemLabel());
    return labels;
}

}  // namespace

TEST_F(FrameTest, FileCommandsReachTheDocumentManagerUnderTheirStockIds) {
    StockHandler handler;
    frame->SetCommandHandler(&handler);
    struct Case {
        int command;
        int stockId;
    };
    const Case cases[] = {
        {ID_FILE_NEW, wxID_NEW},           {ID_FILE_OPEN, wxID_OPEN},     {ID_FILE_CLOSE, wxID_CLOSE},
        {ID_FILE_SAVE, wxID_SAVE},         {ID_FILE_SAVE_AS, wxID_SAVEAS}, {ID_FILE_PRINT_SETUP, wxID_PRINT_SETUP},
        {ID_FILE_MRU_FILE1, wxID_FILE1},   {ID_FILE_MRU_FILE1 + 5, wxID_FILE6},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(document_commands::StockIdOf(c.command), c.stockId) << c.command;
        EXPECT_EQ(document_commands::CommandOf(c.stockId), c.command) << c.command;
        wxCommandEvent event(wxEVT_MENU, WxId(c.command));
        event.SetEventObject(frame);
        frame->ProcessWindowEvent(event);
        ASSERT_FALSE(handler.ids.empty()) << c.command;
        EXPECT_EQ(handler.ids.back(), c.stockId) << c.command;
        // The handler's enabling comes back to the program's command.
        wxUpdateUIEvent update(WxId(c.command));
        update.SetEventObject(frame);
        frame->ProcessWindowEvent(update);
        EXPECT_EQ(update.GetEnabled(), c.stockId != wxID_SAVEAS) << c.command;
    }
    // Commands of other numbers pass unchanged: printing belongs to the views.
    EXPECT_EQ(document_commands::StockIdOf(ID_FILE_PRINT), 0);
    handler.ids.clear();
    wxCommandEvent print(wxEVT_MENU, WxId(ID_FILE_PRINT));
    frame->ProcessWindowEvent(print);
    EXPECT_TRUE(handler.ids.empty());
    frame->SetCommandHandler(nullptr);
}

TEST_F(FrameTest, RecentFilesStandInTheFileMenuOfTheShownMenuBar) {
    CRecentFileList recent(6);
    frame->SetRecentFileList(&recent);
    wxMenuBar* main = frame->GetMainMenu();
    const std::vector<wxString> empty = FileMenuLabels(main);
    ASSERT_EQ(empty[8], U("Poslední nastavení"));
    wxUpdateUIEvent placeholder(WxId(ID_FILE_MRU_FILE1));
    frame->ProcessWindowEvent(placeholder);
    EXPECT_FALSE(placeholder.GetEnabled());

    for (int i = 1; i <= 8; ++i) recent.AddFileToHistory(wxString::Format(U("/data/Dům %d & spol.gsf"), i));
    std::vector<wxString> labels = FileMenuLabels(main);
    ASSERT_EQ(labels.size(), empty.size() + 5) << "six entries in place of the placeholder";
    EXPECT_EQ(labels[7], "-");
    EXPECT_EQ(labels[8], U("&1 /data/Dům 8 && spol.gsf"));
    EXPECT_EQ(labels[13], U("&6 /data/Dům 3 && spol.gsf"));
    EXPECT_EQ(labels[14], "-");
    wxUpdateUIEvent entry(WxId(ID_FILE_MRU_FILE1) + 5);
    frame->ProcessWindowEvent(entry);
    EXPECT_TRUE(entry.GetEnabled());

    // A child window with a File menu of its own shows the list there, also
    // as it changes; the main menu has it again when the child goes.
    CMDIChildFrame* child = OpenChild(frame, 999, "Dum.gsf");
    auto* bar = new wxMenuBar;
    auto* file = new wxMenu;
    file->Append(WxId(ID_FILE_CLOSE), U("&Zavřít"));
    file->AppendSeparator();
    file->Append(WxId(ID_FILE_MRU_FILE1), U("Poslední nastavení"));
    file->AppendSeparator();
    file->Append(WxId(ID_APP_EXIT), "&Konec");
    bar->Append(file, "&Soubor");
    child->SetMenuBar(bar);
    Pump(50);
    ASSERT_EQ(frame->GetMenuBar(), bar);
    recent.AddFileToHistory(U("/data/Nový.gsf"));
    labels = FileMenuLabels(bar);
    ASSERT_EQ(labels.size(), 10u);
    EXPECT_EQ(labels[2], U("&1 /data/Nový.gsf"));
    EXPECT_EQ(labels[8], "-");
    child->Close();
    Pump(50);
    ASSERT_EQ(frame->GetMenuBar(), main);
    EXPECT_EQ(FileMenuLabels(main)[8], U("&1 /data/Nový.gsf"));
    frame->SetRecentFileList(nullptr);
}
