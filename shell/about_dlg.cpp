/*
 * Stacks picture, version line, purpose and OK button in one vertical sizer, with UTF-8 texts from
 * the string table converted for wxWidgets.
 */
#include "shell/about_dlg.h"

#include <wx/button.h>
#include <wx/image.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include "foundation/frame/frame_ids.h"
#include "foundation/gui/resource_bitmap.h"
#include "res/string_table.h"

namespace {

// Texts of dialog 100: caption, version line, purpose.
constexpr unsigned kIdsAboutCaption = 100000;
constexpr unsigned kIdsAboutVersion = 100001;
constexpr unsigned kIdsAboutPurpose = 100002;
// The start picture, at this width.
constexpr int kPictureWidth = 320;

wxString Text(unsigned id) {
    const std::string_view s = res::LoadString(id);
    // The length goes along, as a string_view need not end in a zero.
    return wxString::FromUTF8(s.data(), s.size());
}

}  // namespace

wxString CAboutDlg::VersionText() {
    // A variadic call: the version's type must match the placeholder in the text.
    const std::string line = res::FormatString(kIdsAboutVersion, ZOLVANTA_VERSION);
    return wxString::FromUTF8(line);
}

CAboutDlg::CAboutDlg(wxWindow* parent) : wxDialog(parent, 100, Text(kIdsAboutCaption)) {
    auto* top = new wxBoxSizer(wxVERTICAL);
    wxBitmap picture = LoadResourceBitmap(IDB_SPLASH);
    if (picture.IsOk() && picture.GetWidth() > kPictureWidth) {
        // Multiplied before dividing, as 320 / 640 alone would be 0 in integers: a 640 x 400
        // picture gets 400 * 320 / 640 = 200.
        const int height = picture.GetHeight() * kPictureWidth / picture.GetWidth();
        picture = wxBitmap(picture.ConvertToImage().Scale(kPictureWidth, height, wxIMAGE_QUALITY_HIGH));
    }
    // Without a picture the dialog still shows its texts.
    if (picture.IsOk()) top->Add(new wxStaticBitmap(this, wxID_ANY, picture), 0, wxALL | wxALIGN_CENTER, 10);
    top->Add(new wxStaticText(this, wxID_ANY, VersionText()), 0, wxLEFT | wxRIGHT | wxTOP, 10);
    top->Add(new wxStaticText(this, wxID_ANY, Text(kIdsAboutPurpose)), 0, wxALL, 10);
    auto* ok = new wxButton(this, wxID_OK, "OK");
    ok->SetDefault();
    top->Add(ok, 0, wxALL | wxALIGN_CENTER, 10);
    // Fitted once everything is added; centring needs the final size.
    SetSizerAndFit(top);
    CentreOnParent();
}
