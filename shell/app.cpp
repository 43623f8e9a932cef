#include "shell/app.h"

#include <wx/wx.h>

bool CZolvantaApp::OnInit() {
    auto* frame = new wxFrame(nullptr, wxID_ANY, "Zolvanta", wxDefaultPosition, wxSize(1024, 768));
    frame->Show();
    return true;
}

void CZolvantaApp::OnUnhandledException() { throw; }
