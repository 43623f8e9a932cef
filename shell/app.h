// The application object.
#pragma once

#include <wx/app.h>

class CZolvantaApp : public wxApp {
public:
    bool OnInit() override;
};

wxDECLARE_APP(CZolvantaApp);
