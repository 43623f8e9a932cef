// The test program of the main window: the program's own application object
// starts in a program folder, home and runtime folder of the test's own,
// with a settings file naming a background picture and a free network port.
#include <gtest/gtest.h>
#include <wx/init.h>
#include <wx/uiaction.h>

#include <cstdlib>
#include <fstream>

#include "foundation/frame/mdi_client.h"
#include "foundation/frame/tests/frame_test_support.h"
#include "foundation/frame/splash_wnd.h"
#include "foundation/settings/settings.h"
#include "platform/program_folder.h"
#include "shell/app.h"
#include "shell/command_line.h"
#include "shell/tests/app_window_support.h"
#include "shell/tests/program_installation.h"

wxIMPLEMENT_APP_NO_MAIN(CZolvantaApp);

namespace app_test {

Folders& RunFolders() {
    static Folders folders;
    return folders;
}

wxString& FirstStartBox() {
    static wxString box;
    return box;
}

DialogAnswers& Answers() {
    static DialogAnswers answers;
    return answers;
}

int FindMenuItem(const wxString& popup, const wxString& text) { return frame_test::FindMenuItem(Frame(), popup, text); }

bool ChooseMenuItem(int wxId) {
    if (!frame_test::SendMenuItem(Frame(), wxId)) return false;
    Pump(50);
    return true;
}

bool ClickTool(int command) {
    if (!frame_test::SendToolClick(Frame(), command)) return false;
    Pump(50);
    return true;
}

void TypeKey(int keyCode, int modifiers) {
    CMainFrame* frame = Frame();
    frame->Raise();
    frame->GetClientWindow()->SetFocus();
    wxUIActionSimulator sim;
    sim.MouseMove(frame->GetScreenRect().GetLeftTop() + wxPoint(300, 300));
    Pump(100);
    sim.Char(keyCode, modifiers);
    Pump(200);
}

std::vector<wxDocument*> Documents() {
    std::vector<wxDocument*> docs;
    for (auto node = wxGetApp().GetDocManager()->GetDocuments().GetFirst(); node; node = node->GetNext())
        docs.push_back(static_cast<wxDocument*>(node->GetData()));
    return docs;
}

void CloseAllDocuments() {
    wxGetApp().GetDocManager()->CloseDocuments(true);
    Pump(100);
}

}  // namespace app_test

namespace {

void FailOnAssert(const wxString& file, int line, const wxString& func, const wxString& cond, const wxString& msg) {
    ADD_FAILURE() << "wx assertion " << cond.ToStdString(wxConvUTF8) << " in " << func.ToStdString(wxConvUTF8)
                  << " at " << file.ToStdString(wxConvUTF8) << ":" << line << ": " << msg.ToStdString(wxConvUTF8);
}

// A 2 x 2 picture of 24 bits per pixel.
void WriteBackgroundPicture(const std::string& path) {
    const unsigned char bmp[] = {
        'B', 'M', 70, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,  // file header
        40, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 1, 0, 24, 0, 0, 0, 0, 0, 16, 0, 0, 0,
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // info header
        0, 0, 255, 0, 255, 0, 0, 0,                      // two pixels and padding
        255, 0, 0, 255, 255, 255, 0, 0,
    };
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bmp), sizeof bmp);
}

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    app_test::Folders& folders = app_test::RunFolders();
    folders.program = program_test::MakeTemp("zolvanta-window");
    folders.home = program_test::MakeTemp("zolvanta-window-home");
    folders.runtime = program_test::MakeTemp("zolvanta-window-run");
    setenv("HOME", folders.home.c_str(), 1);
    setenv("XDG_RUNTIME_DIR", folders.runtime.c_str(), 1);
    platform::SetProgramFolder(folders.program);
    const std::string background = folders.program + "/pozadí.bmp";
    WriteBackgroundPicture(background);
    SetProgramArguments(1, argv);

    wxApp::SetInstance(new CZolvantaApp);
    if (!wxEntryStart(argc, argv)) {
        std::fprintf(stderr, "cannot start wxWidgets (no display?)\n");
        return 1;
    }
    wxSetAssertHandler(FailOnAssert);
    app_test::Answers().Register();
    // A first start: there is no settings file, and start-up says so in its
    // error box. The run's settings are then filled in as the user would set
    // them: a network port of this test's own and a background picture.
    app_test::Answers().Expect([&](wxDialog* dialog) {
        app_test::FirstStartBox() = dialog->GetTitle();
        for (wxWindow* w : dialog->GetChildren())
            if (auto* text = dynamic_cast<wxStaticText*>(w)) app_test::FirstStartBox() += "\n" + text->GetLabel();
        Settings& settings = wxGetApp().GetSettings();
        settings.nNetPort = program_test::FreePort();
        settings.strBackgroundFile = background;
        return int(wxID_OK);
    });
    if (!wxTheApp->CallOnInit()) return 1;
    CSplashWnd::HideSplashScreen();
    // A bare X server maximises nothing.
    app_test::Frame()->SetSize(0, 0, 1000, 700);
    app_test::Pump(200);

    // The tests run inside the program's main loop, as its commands do.
    int result = 1;
    wxTheApp->CallAfter([&] {
        result = RUN_ALL_TESTS();
        if (CMainFrame* frame = app_test::Frame()) frame->Close(true);
    });
    wxTheApp->OnRun();
    wxTheApp->OnExit();
    wxEntryCleanup();
    std::system(("rm -rf '" + folders.program + "' '" + folders.home + "' '" + folders.runtime + "'").c_str());
    return result;
}
