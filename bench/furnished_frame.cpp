// A plain wxWidgets frame with the parts the program's main window has, and
// nothing of the program: menus, a toolbar, a status bar of several panes, a
// scrolled area and a splash window over it. tools/startup_bench.sh measures
// the program against it beside the bare frame, to tell the program's own
// start-up cost from that of the window parts. Ends once shown, as the
// program does, with ZOLVANTA_END_WHEN_SHOWN set.
#include <wx/scrolwin.h>
#include <wx/wx.h>

#include "platform/end_when_shown.h"

namespace {

constexpr int kMenus = 6;
constexpr int kItemsPerMenu = 14;
constexpr int kToolButtons = 25;
constexpr int kStatusPanes = 8;

wxBitmap Filled(int width, int height, unsigned char r, unsigned char g, unsigned char b) {
    wxImage image(width, height);
    image.SetRGB(wxRect(0, 0, width, height), r, g, b);
    return wxBitmap(image);
}

}  // namespace

class FurnishedFrameApp : public wxApp {
public:
    bool OnInit() override {
        auto* frame = new wxFrame(nullptr, wxID_ANY, "Zolvanta");
        auto* menus = new wxMenuBar;
        int id = wxID_HIGHEST + 1;
        for (int m = 0; m < kMenus; ++m) {
            auto* menu = new wxMenu;
            for (int i = 0; i < kItemsPerMenu; ++i)
                menu->Append(id++, wxString::FromUTF8("Položka ") + wxString::Format("%d\tCtrl+", i) +
                                       wxString(wxUniChar('A' + i)));
            menus->Append(menu, wxString::FromUTF8("Nabídka ") + wxString::Format("%d", m + 1));
        }
        frame->SetMenuBar(menus);

        auto* splash = new wxFrame(frame, wxID_ANY, wxString(), wxDefaultPosition, wxSize(420, 260),
                                   wxFRAME_NO_TASKBAR | wxBORDER_NONE | wxSTAY_ON_TOP | wxFRAME_FLOAT_ON_PARENT);
        const wxBitmap picture = Filled(420, 260, 200, 100, 50);
        splash->Bind(wxEVT_PAINT, [splash, picture](wxPaintEvent&) {
            wxPaintDC dc(splash);
            dc.DrawBitmap(picture, 0, 0);
        });
        splash->CentreOnScreen();
        splash->ShowWithoutActivating();

        wxToolBar* tools = frame->CreateToolBar(wxTB_FLAT | wxTB_HORIZONTAL | wxTB_NODIVIDER);
        const wxBitmap button = Filled(16, 15, 10, 120, 200);
        for (int i = 0; i < kToolButtons; ++i) tools->AddTool(id++, "", button, "Tlačítko");
        tools->Realize();

        frame->CreateStatusBar(kStatusPanes);
        int widths[kStatusPanes];
        for (int i = 0; i < kStatusPanes; ++i) widths[i] = i == 0 ? -1 : 70;
        frame->SetStatusWidths(kStatusPanes, widths);
        for (int i = 1; i < kStatusPanes; ++i) frame->SetStatusText("Text", i);

        auto* area = new wxScrolledWindow(frame, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                          wxHSCROLL | wxVSCROLL | wxBORDER_SUNKEN);
        area->SetScrollRate(10, 10);

        frame->Maximize();
        frame->Show();
        if (platform::EndWhenShownRequested()) CallAfter([] { platform::EndNowShown(); });
        return true;
    }
};

wxIMPLEMENT_APP(FurnishedFrameApp);
