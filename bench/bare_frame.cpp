// A bare wxWidgets frame, maximised and shown as the program shows its main
// window: what the start-up and idle measurements in tools/ hold the program
// against. With ZOLVANTA_END_WHEN_SHOWN set it ends once its window is shown,
// as the program does.
#include <wx/wx.h>

#include "platform/end_when_shown.h"

class BareFrameApp : public wxApp {
public:
    bool OnInit() override {
        auto* frame = new wxFrame(nullptr, wxID_ANY, "Zolvanta");
        frame->Maximize();
        frame->Show();
        if (platform::EndWhenShownRequested()) CallAfter([] { platform::EndNowShown(); });
        return true;
    }
};

wxIMPLEMENT_APP(BareFrameApp);
