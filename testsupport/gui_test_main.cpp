/*
 * Starts wxWidgets once around the whole GoogleTest run and turns wx assertions into test
 * failures, without ever entering the application's main loop.
 */
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/wx.h>

#include <cstdio>

namespace {

class GuiTestApp : public wxApp {
public:
    bool OnInit() override { return true; }
};

void FailOnAssert(const wxString& file, int line, const wxString& func, const wxString& cond, const wxString& msg) {
    ADD_FAILURE() << "wx assertion " << cond.ToStdString(wxConvUTF8) << " in " << func.ToStdString(wxConvUTF8)
                  << " at " << file.ToStdString(wxConvUTF8) << ":" << line << ": " << msg.ToStdString(wxConvUTF8);
}

}  // namespace

wxIMPLEMENT_APP_NO_MAIN(GuiTestApp);

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    // Has to come before wxEntryStart, which otherwise creates an application object itself;
    // wxEntryCleanup deletes it.
    wxApp::SetInstance(new GuiTestApp);
    if (!wxEntryStart(argc, argv)) {
        std::fprintf(stderr, "cannot start wxWidgets (no display?)\n");
        return 1;
    }
    wxSetAssertHandler(FailOnAssert);
    // Called by hand, as is OnExit, because wxEntry, which normally does so, is not used.
    wxTheApp->CallOnInit();
    wxInitAllImageHandlers();
    const int result = RUN_ALL_TESTS();
    wxTheApp->OnExit();
    wxEntryCleanup();
    return result;
}
