// The application's own commands of the main menu (the About dialog, the
// program font) and the files that reach the running program from outside:
// dropped on the main window or named to a second start.
#include <wx/docview.h>
#include <wx/filename.h>
#include <wx/fontdlg.h>
#include <wx/wx.h>

#include "foundation/frame/frame_ids.h"
#include "foundation/frame/main_frame.h"
#include "shell/about_dlg.h"
#include "shell/app.h"
#include "foundation/gui/program_font.h"
#include "units/unit_common.h"

namespace {

wxColour ColourOf(COLORREF c) { return wxColour(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

COLORREF ColorRefOf(const wxColour& c) {
    return static_cast<COLORREF>(c.Red() | c.Green() << 8 | c.Blue() << 16);
}

}  // namespace

void CZolvantaApp::BindApplicationCommands() {
    CMainFrame* frame = m_pMainFrame;
    frame->Bind(wxEVT_MENU, [this](wxCommandEvent&) { OnAppAbout(); }, WxId(ID_APP_ABOUT));
    frame->Bind(wxEVT_MENU, [this](wxCommandEvent&) { OnSettingsFont(); }, WxId(ID_SETTINGS_FONT));
    for (int id : {ID_APP_ABOUT, ID_SETTINGS_FONT})
        frame->Bind(wxEVT_UPDATE_UI, [](wxUpdateUIEvent& e) { e.Enable(true); }, WxId(id));
    // Files dropped from a file manager open as if chosen in File Open.
    frame->DragAcceptFiles(true);
    frame->Bind(wxEVT_DROP_FILES, [this](wxDropFilesEvent& e) {
        std::vector<std::string> files;
        for (int i = 0; i < e.GetNumberOfFiles(); ++i) files.push_back(e.GetFiles()[i].ToStdString(wxConvUTF8));
        OpenRequestedFiles(files);
    });
}

void CZolvantaApp::OnAppAbout() {
    CAboutDlg dialog(m_pMainFrame);
    dialog.ShowModal();
}

void CZolvantaApp::OnSettingsFont() {
    wxFontData data;
    data.SetInitialFont(m_programFont);
    data.SetColour(ColourOf(m_settings.crText));
    data.EnableEffects(true);
    data.SetRange(4, 50);
    wxFontDialog dialog(m_pMainFrame, data);
    if (dialog.ShowModal() != wxID_OK) return;
    const wxFontData& chosen = dialog.GetFontData();
    m_settings.crText = ColorRefOf(chosen.GetColour());
    StoreFontInLogFont(chosen.GetChosenFont(), &m_settings.logFont);
    m_programFont = FontFromLogFont(m_settings.logFont);
    m_settings.bConfigDirty = true;
    UpdateAllDocuments(nullptr, HINT_DISPLAY);
}

void CZolvantaApp::OpenRequestedFiles(const std::vector<std::string>& files) {
    if (!m_pDocManager) return;
    for (const std::string& file : files) {
        // Only what a kind of document claims: anything else is not ours.
        if (!m_pDocManager->FindTemplateForPath(wxString::FromUTF8(file))) continue;
        OpenDocumentFile(file);
    }
}
