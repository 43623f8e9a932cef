/*
 * These helpers move values between a dialog's controls and the program, finding each control by
 * id among the dialog's descendants and casting it to the class they can handle. A null dialog, a
 * missing id or a control of another class leads to a quiet no-op or a neutral result. For number
 * fields, ReadDlgItemNumber parses, GetDlgItemNumber adds the range check, and ShowRefusal reports
 * a bad entry and sends the user back to it. No state is kept between calls.
 */
#include "foundation/gui/dialog_helpers.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>
#include <wx/window.h>

#include "foundation/gui/message_box_timed.h"
#include "res/string_table.h"

BOOL EnableDlgItem(wxWindow* dialog, int id, BOOL enable) {
    wxWindow* control = dialog ? dialog->FindWindow(id) : nullptr;
    if (!control) return FALSE;
    control->Enable(enable != FALSE);
    return TRUE;
}

// TRUE means only that the control exists: one that is not a text control is left as it is and
// still gives TRUE.
BOOL SetDlgItemReadOnly(wxWindow* dialog, int id, BOOL readOnly) {
    wxWindow* control = dialog ? dialog->FindWindow(id) : nullptr;
    if (!control) return FALSE;
    if (auto* text = dynamic_cast<wxTextCtrl*>(control)) text->SetEditable(readOnly == FALSE);
    return TRUE;
}

void AddToolTipRect(wxWindow* control, UINT idText) {
    if (control) control->SetToolTip(wxString::FromUTF8(std::string(res::LoadString(idText))));
}

namespace {
// The range message of the dialogs' number fields.
constexpr UINT kIdsNumberRange = 61714;
constexpr UINT kIdsWarning = 58022;
}  // namespace

// Blanks around the number are accepted, but the rest must be a decimal number as a whole: " 42 "
// gives 42, while "42x" and an empty field give false. No message is shown, so the caller decides
// how to react.
bool ReadDlgItemNumber(wxWindow* dialog, int id, long* value) {
    auto* text = dialog ? dynamic_cast<wxTextCtrl*>(dialog->FindWindow(id)) : nullptr;
    if (!text) return false;
    wxString typed = text->GetValue();
    typed.Trim(true).Trim(false);
    return typed.ToLong(value);
}

// Both limits are allowed values: with 1..10, typing 10 passes and 11 is refused. *value is
// written only on success, so the caller's old number survives a refusal.
bool GetDlgItemNumber(wxWindow* dialog, int id, long min, long max, long* value) {
    long number = 0;
    if (ReadDlgItemNumber(dialog, id, &number) && number >= min && number <= max) {
        *value = number;
        return true;
    }
    // Text that is no number at all takes this path too and gets the same range message.
    ShowRefusal(dialog, DialogRefusal::Range(id, min, max));
    return false;
}

// ChangeValue, unlike SetValue, sends no text event, so filling a field does not look like typing
// to the dialog's handlers.
void SetDlgItemNumber(wxWindow* dialog, int id, long value) {
    if (auto* text = dialog ? dynamic_cast<wxTextCtrl*>(dialog->FindWindow(id)) : nullptr)
        text->ChangeValue(wxString::Format("%ld", value));
}

// A nonzero messageId selects the refusal's own message with its detail; zero selects the range
// message with min and max.
void ShowRefusal(wxWindow* dialog, const DialogRefusal& refusal) {
    const std::string text = refusal.messageId ? res::FormatString(refusal.messageId, refusal.detail.c_str())
                                               : res::FormatString(kIdsNumberRange, refusal.min, refusal.max);
    // The final 0 means no time-out, so the box waits for the user.
    MessageBoxTimedText(dialog, text.c_str(), std::string(res::LoadString(kIdsWarning)).c_str(), MB_ICONEXCLAMATION,
                        0);
    wxWindow* control = dialog ? dialog->FindWindow(refusal.controlId) : nullptr;
    if (!control) return;
    // The focus is set only after the modal box has closed. Selecting the whole text then lets the
    // next keystroke replace the refused entry.
    control->SetFocus();
    if (auto* text = dynamic_cast<wxTextCtrl*>(control)) text->SelectAll();
}

void SetDlgItemCheck(wxWindow* dialog, int id, BOOL on) {
    wxWindow* control = dialog ? dialog->FindWindow(id) : nullptr;
    if (auto* check = dynamic_cast<wxCheckBox*>(control)) check->SetValue(on != FALSE);
    // A radio button is only ever switched on here; the others in its group go off by themselves.
    // Passing FALSE for one changes nothing.
    if (auto* radio = dynamic_cast<wxRadioButton*>(control); radio && on) radio->SetValue(true);
}

BOOL GetDlgItemCheck(wxWindow* dialog, int id) {
    wxWindow* control = dialog ? dialog->FindWindow(id) : nullptr;
    if (auto* check = dynamic_cast<wxCheckBox*>(control)) return check->GetValue() ? TRUE : FALSE;
    if (auto* radio = dynamic_cast<wxRadioButton*>(control)) return radio->GetValue() ? TRUE : FALSE;
    return FALSE;
}

// The text goes into the value of a text control or combo box; any other control, such as a static
// text, gets it as its label.
void SetDlgItemString(wxWindow* dialog, int id, const std::string& text) {
    wxWindow* control = dialog ? dialog->FindWindow(id) : nullptr;
    const wxString value = wxString::FromUTF8(text.data(), text.size());
    if (auto* edit = dynamic_cast<wxTextCtrl*>(control))
        edit->ChangeValue(value);
    else if (auto* combo = dynamic_cast<wxComboBox*>(control))
        combo->SetValue(value);
    else if (control)
        control->SetLabel(value);
}

std::string GetDlgItemString(wxWindow* dialog, int id) {
    wxWindow* control = dialog ? dialog->FindWindow(id) : nullptr;
    if (auto* edit = dynamic_cast<wxTextCtrl*>(control)) return edit->GetValue().ToStdString(wxConvUTF8);
    if (auto* combo = dynamic_cast<wxComboBox*>(control)) return combo->GetValue().ToStdString(wxConvUTF8);
    return control ? control->GetLabel().ToStdString(wxConvUTF8) : std::string();
}

// An index outside the list, -1 included, leaves the current selection alone. With 3 entries, 0 to
// 2 are accepted.
void SetDlgItemIndex(wxWindow* dialog, int id, int index) {
    auto* list = dialog ? dynamic_cast<wxChoice*>(dialog->FindWindow(id)) : nullptr;
    if (list && index >= 0 && static_cast<unsigned>(index) < list->GetCount()) list->SetSelection(index);
}

int GetDlgItemIndex(wxWindow* dialog, int id) {
    auto* list = dialog ? dynamic_cast<wxChoice*>(dialog->FindWindow(id)) : nullptr;
    // GetSelection gives wxNOT_FOUND, which is -1, when nothing is selected, so a missing list and
    // an empty selection look alike to the caller.
    return list ? list->GetSelection() : -1;
}
