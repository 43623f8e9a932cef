/*
 * A modal message box is assembled from Windows-style type flags, with its own buttons and an
 * optional timer. Button clicks, Escape, closing the window and the timer all go through Finish,
 * which ends the modal loop with the result code. MessageBoxTimedText runs the dialog and then
 * checks the elapsed time itself; MessageBoxTimed only looks up the two texts first.
 */
#include "foundation/gui/message_box_timed.h"

#include <wx/artprov.h>
#include <wx/statbmp.h>
#include <wx/timer.h>
#include <wx/wx.h>

#include <vector>

#include "platform/clock.h"
#include "res/string_table.h"

namespace {

// The offset keeps the button ids clear of the stock ones such as wxID_OK and wxID_CANCEL, so
// wxDialog's built-in handling of those does not end the box in place of Finish.
constexpr int kButtonIdBase = wxID_HIGHEST + 1000;

struct ButtonSpec {
    int result;
    const wchar_t* label;
};

// The order matters: it is the order on screen and also what the default-button flag counts. Types
// not listed get a single OK button.
std::vector<ButtonSpec> ButtonsOf(UINT type) {
    switch (type & MB_TYPEMASK) {
        case MB_OKCANCEL: return {{IDOK, L"OK"}, {IDCANCEL, L"Storno"}};
        case MB_ABORTRETRYIGNORE: return {{IDABORT, L"&Přerušit"}, {IDRETRY, L"&Opakovat"}, {IDIGNORE, L"Př&eskočit"}};
        case MB_YESNOCANCEL: return {{IDYES, L"&Ano"}, {IDNO, L"&Ne"}, {IDCANCEL, L"Storno"}};
        case MB_YESNO: return {{IDYES, L"&Ano"}, {IDNO, L"&Ne"}};
        case MB_RETRYCANCEL: return {{IDRETRY, L"&Opakovat"}, {IDCANCEL, L"Storno"}};
        default: return {{IDOK, L"OK"}};
    }
}

wxArtID IconOf(UINT type) {
    switch (type & MB_ICONMASK) {
        case MB_ICONHAND: return wxART_ERROR;
        case MB_ICONQUESTION: return wxART_QUESTION;
        case MB_ICONEXCLAMATION: return wxART_WARNING;
        case MB_ICONASTERISK: return wxART_INFORMATION;
        default: return wxArtID();
    }
}

class TimedMessageDialog : public wxDialog {
public:
    TimedMessageDialog(wxWindow* owner, const wxString& text, const wxString& caption, UINT type, UINT timeoutMs)
        : wxDialog(owner, wxID_ANY, caption, wxDefaultPosition, wxDefaultSize, wxCAPTION | wxSYSTEM_MENU),
          timer_(this) {
        auto* top = new wxBoxSizer(wxVERTICAL);
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        const wxArtID icon = IconOf(type);
        if (!icon.empty())
            row->Add(new wxStaticBitmap(this, wxID_ANY, wxArtProvider::GetBitmap(icon, wxART_MESSAGE_BOX)), 0,
                     wxALL, 10);
        row->Add(new wxStaticText(this, wxID_ANY, text), 1, wxALL | wxALIGN_CENTER_VERTICAL, 10);
        top->Add(row, 1, wxEXPAND);

        auto* buttons = new wxBoxSizer(wxHORIZONTAL);
        const auto specs = ButtonsOf(type);
        // The flag's bits shifted down by 8 give a zero-based index: MB_DEFBUTTON2 is 0x100, hence
        // 1. An index beyond the buttons falls back to the first, as MB_DEFBUTTON3 does in a
        // Yes/No box.
        const unsigned defaultIndex = ((type & MB_DEFMASK) >> 8) < specs.size() ? (type & MB_DEFMASK) >> 8 : 0;
        escapeResult_ = -1;
        for (unsigned i = 0; i < specs.size(); ++i) {
            auto* b = new wxButton(this, kButtonIdBase + specs[i].result, specs[i].label);
            buttons->Add(b, 0, wxALL, 5);
            if (i == defaultIndex) {
                b->SetDefault();
                b->SetFocus();
            }
            if (specs[i].result == IDCANCEL) escapeResult_ = IDCANCEL;
            // The result is captured by value because specs is gone by the time a button is
            // clicked.
            Bind(wxEVT_BUTTON, [this, r = specs[i].result](wxCommandEvent&) { Finish(r); }, b->GetId());
        }
        // A box with a single OK button closes with OK on Escape, as Windows does.
        if (escapeResult_ < 0 && specs.size() == 1) escapeResult_ = IDOK;
        // This turns off wxDialog's own Escape handling, leaving the key to the hook below.
        SetEscapeId(wxID_NONE);
        Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& e) {
            if (e.GetKeyCode() == WXK_ESCAPE && escapeResult_ >= 0)
                Finish(escapeResult_);
            else
                e.Skip();
        });
        // With no Cancel button and more than one choice, as in a Yes/No box, closing is vetoed:
        // only a button or the time-out ends it.
        Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent& e) {
            if (escapeResult_ >= 0)
                Finish(escapeResult_);
            else
                e.Veto();
        });
        top->Add(buttons, 0, wxALIGN_CENTER | wxALL, 5);
        SetSizerAndFit(top);
        CentreOnParent();

        if (timeoutMs != 0 && timeoutMs != kNoTimeout) {
            Bind(wxEVT_TIMER, [this](wxTimerEvent&) { Finish(IDTIMEOUT); });
            // The timer takes a signed int, so longer times are capped at 0x7FFFFFFF ms; without
            // the cap they would turn negative.
            timer_.StartOnce(static_cast<int>(std::min<UINT>(timeoutMs, 0x7FFFFFFF)));
        }
    }

    ~TimedMessageDialog() override { timer_.Stop(); }

private:
    void Finish(int result) {
        timer_.Stop();
        // EndModal is valid only while the modal loop runs, so a late event finds nothing to end.
        if (IsModal()) EndModal(result);
    }

    wxTimer timer_;
    // The result for Escape and for closing the window; -1 while neither may end the box.
    int escapeResult_;
};

}  // namespace

int MessageBoxTimedText(wxWindow* owner, const char* text, const char* caption, UINT type, UINT timeoutMs) {
    TimedMessageDialog dialog(owner, wxString::FromUTF8(text), wxString::FromUTF8(caption), type, timeoutMs);
    const DWORD start = platform::GetTickCount();
    int result = dialog.ShowModal();
    const bool timed = timeoutMs != 0 && timeoutMs != kNoTimeout;
    // The elapsed time has the last word over the button: with a time-out of 5000 ms, an answer
    // that comes through after 5200 ms still returns IDTIMEOUT.
    if (timed && platform::GetTickCount() - start > timeoutMs) result = IDTIMEOUT;
    return result;
}

int MessageBoxTimed(wxWindow* owner, UINT idText, UINT idCaption, UINT type, UINT timeoutMs) {
    // The copies own zero-terminated text for c_str() and outlive the modal call.
    const std::string text(res::LoadString(idText));
    const std::string caption(res::LoadString(idCaption));
    return MessageBoxTimedText(owner, text.c_str(), caption.c_str(), type, timeoutMs);
}
