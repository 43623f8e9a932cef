// The application object.
#pragma once

#include <wx/app.h>

class CZolvantaApp : public wxApp {
public:
    bool OnInit() override;
    // An exception that escapes the main loop goes on to the thread guard of
    // the main loop instead of ending in wxWidgets' own message.
    void OnUnhandledException() override;
};

wxDECLARE_APP(CZolvantaApp);
