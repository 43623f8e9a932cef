// The main frame's own bars: what it shows while no child window is active.
#include <wx/menu.h>

#include "foundation/frame/frame_ids.h"
#include "foundation/frame/main_frame.h"
#include "foundation/frame/tool_buttons.h"
#include "foundation/frame/window_bars.h"
#include "res/string_table.h"

namespace {

// Menu text n of the main menu.
wxString MenuText(unsigned n) {
    const std::string_view s = res::LoadString(128000 + n);
    return wxString::FromUTF8(s.data(), s.size());
}

wxMenuBar* BuildMainMenu() {
    auto* bar = new wxMenuBar;
    auto* file = new wxMenu;
    file->Append(WxId(ID_FILE_NEW), MenuText(1));
    file->Append(WxId(ID_FILE_OPEN), MenuText(2));
    file->AppendSeparator();
    file->Append(WxId(ID_FILE_OPEN_ARCHIVE), MenuText(3));
    file->Append(WxId(ID_FILE_OPEN_EVENTS), MenuText(4));
    file->AppendSeparator();
    file->Append(WxId(ID_FILE_PRINT_SETUP), MenuText(5));
    file->AppendSeparator();
    file->Append(WxId(ID_FILE_MRU_FILE1), MenuText(6));
    file->AppendSeparator();
    file->Append(WxId(ID_APP_EXIT), MenuText(7));
    bar->Append(file, MenuText(0));

    auto* settings = new wxMenu;
    settings->Append(WxId(ID_SETTINGS_DISPLAY), MenuText(101));
    settings->Append(WxId(ID_SETTINGS_GENERAL), MenuText(102));
    settings->Append(WxId(ID_SETTINGS_FONT), MenuText(103));
    settings->AppendSeparator();
    settings->Append(WxId(ID_SETTINGS_NETWORK), MenuText(104));
    settings->AppendSeparator();
    settings->Append(WxId(ID_SETTINGS_ADMIN), MenuText(105));
    bar->Append(settings, MenuText(100));

    auto* panels = new wxMenu;
    panels->AppendCheckItem(WxId(ID_VIEW_TOOLBAR), MenuText(201));
    panels->AppendCheckItem(WxId(ID_VIEW_STATUS_BAR), MenuText(202));
    bar->Append(panels, MenuText(200));

    auto* help = new wxMenu;
    help->Append(WxId(ID_HELP_FINDER), MenuText(301));
    help->AppendSeparator();
    help->Append(WxId(ID_APP_ABOUT), MenuText(302));
    bar->Append(help, MenuText(300));
    return bar;
}

}  // namespace

const CWindowBars& CMainFrame::Bars() {
    using namespace tool_buttons;
    static const CWindowBars bars{IDR_MAINFRAME,
                                  {kNew, kOpen, kSeparator, kHelp},
                                  {ID_SEPARATOR, ID_INDICATOR_TIME, ID_INDICATOR_DATE},
                                  BuildMainMenu};
    return bars;
}
