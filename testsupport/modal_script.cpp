/*
 * Plays a list of steps while the test itself is held inside a modal dialog: the timer ticks in
 * the dialog's event loop, and each new topmost modal dialog is handed to the next step. The steps
 * work through the helper functions, which find a control by id, set its value and, where setting
 * sends no event, pass one straight to the control's handler. A missing control is recorded as a
 * test failure, and the helper then gives up.
 */
#include "testsupport/modal_script.h"

#include <wx/combobox.h>

#include <gtest/gtest.h>
#include <wx/wx.h>

#include "res/string_table.h"

ModalScript::ModalScript(std::vector<Step> steps) : m_steps(std::move(steps)) { Start(50); }

ModalScript::~ModalScript() { Stop(); }

wxDialog* TopModalDialog() {
    wxDialog* top = nullptr;
    // wxTopLevelWindows is in order of creation, so the last match is the newest modal dialog on
    // show.
    for (wxWindow* w : wxTopLevelWindows)
        if (auto* d = dynamic_cast<wxDialog*>(w); d && d->IsModal() && d->IsShown()) top = d;
    return top;
}

void ModalScript::Notify() {
    wxDialog* top = TopModalDialog();
    // A dialog that opens between two ticks where the one before it lived
    // can have its address: the title tells them apart.
    const wxString title = top ? top->GetTitle() : wxString();
    // A step runs per change, not per tick. Dialog A, a box above it and A again make three
    // changes and use three steps, however long each stays open.
    if (top == m_pTop && title == m_title) return;
    m_pTop = top;
    m_title = title;
    // The change is recorded before this return, so a dialog that closes and later opens again
    // counts as new even at the same address and with the same title.
    if (!top || m_next >= m_steps.size()) return;
    // A new timer source first: a step that opens a nested dialog runs its
    // loop inside this call, and the next step must still come.
    Start(50);
    // Raised before the step runs, because a nested dialog's loop calls Notify again from inside
    // it and must get the following step. StepsRun therefore counts steps begun, not finished.
    const std::size_t step = m_next++;
    m_steps[step](*top);
}

namespace {
template <class T>
T* Find(wxWindow& dialog, int id) {
    auto* control = dynamic_cast<T*>(dialog.FindWindow(id));
    // EXPECT records the failure and carries on, so callers still have to test for nullptr.
    EXPECT_NE(control, nullptr) << "control " << id;
    return control;
}
}  // namespace

void ClickButton(wxWindow& dialog, int id) {
    auto* button = Find<wxButton>(dialog, id);
    // An event passed to the handler directly would get through even to a disabled button, which a
    // user cannot press.
    if (!button || !button->IsEnabled()) return;
    wxCommandEvent click(wxEVT_BUTTON, id);
    click.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(click);
}

void ClickCheckBox(wxWindow& dialog, int id) {
    auto* check = Find<wxCheckBox>(dialog, id);
    if (!check || !check->IsEnabled()) return;
    // SetValue sends no event, so the box is toggled first and the event then carries the new
    // state.
    check->SetValue(!check->GetValue());
    wxCommandEvent click(wxEVT_CHECKBOX, id);
    click.SetEventObject(check);
    click.SetInt(check->GetValue());
    check->GetEventHandler()->ProcessEvent(click);
}

void ChooseRadio(wxWindow& dialog, int id) {
    auto* radio = Find<wxRadioButton>(dialog, id);
    if (!radio || !radio->IsEnabled()) return;
    // This also clears the other buttons of the group, but sends no event for any of them.
    radio->SetValue(true);
    wxCommandEvent click(wxEVT_RADIOBUTTON, id);
    click.SetEventObject(radio);
    click.SetInt(1);
    radio->GetEventHandler()->ProcessEvent(click);
}

void ChooseEntry(wxWindow& dialog, int id, int index) {
    // Tried without Find, so that a wxChoice with this id is not reported as a missing control;
    // the two classes need different event types.
    if (auto* combo = dynamic_cast<wxComboBox*>(dialog.FindWindow(id))) {
        if (!combo->IsEnabled()) return;
        combo->SetSelection(index);
        wxCommandEvent choice(wxEVT_COMBOBOX, id);
        choice.SetEventObject(combo);
        choice.SetInt(index);
        combo->GetEventHandler()->ProcessEvent(choice);
        return;
    }
    auto* list = Find<wxChoice>(dialog, id);
    if (!list || !list->IsEnabled()) return;
    list->SetSelection(index);
    wxCommandEvent choice(wxEVT_CHOICE, id);
    choice.SetEventObject(list);
    choice.SetInt(index);
    list->GetEventHandler()->ProcessEvent(choice);
}

// Replaces the whole text. The text control's SetValue sends wxEVT_TEXT by itself, so no event is
// built here.
void TypeText(wxWindow& dialog, int id, const std::string& utf8) {
    wxWindow* control = dialog.FindWindow(id);
    if (auto* combo = dynamic_cast<wxComboBox*>(control))
        combo->SetValue(wxString::FromUTF8(utf8));
    else if (auto* text = dynamic_cast<wxTextCtrl*>(control))
        text->SetValue(wxString::FromUTF8(utf8));
    else
        ADD_FAILURE() << "no text control " << id;
}

std::string LabelOf(wxWindow& dialog, int id) {
    wxWindow* control = dialog.FindWindow(id);
    EXPECT_NE(control, nullptr) << "control " << id;
    return control ? control->GetLabel().ToStdString(wxConvUTF8) : std::string();
}

std::string ToolTipOf(wxWindow& dialog, int id) {
    wxWindow* control = dialog.FindWindow(id);
    EXPECT_NE(control, nullptr) << "control " << id;
    return control ? control->GetToolTipText().ToStdString(wxConvUTF8) : std::string();
}

void ExpectDialogTexts(wxDialog& dialog, unsigned title, const std::vector<ControlTexts>& controls) {
    auto text = [](unsigned id) { return std::string(res::LoadString(id)); };
    EXPECT_EQ(dialog.GetTitle().ToStdString(wxConvUTF8), text(title));
    for (const ControlTexts& c : controls) {
        // ASSERT returns from this function only: the remaining controls go unchecked, but the
        // calling step continues.
        ASSERT_NE(dialog.FindWindow(c.id), nullptr) << "dialog " << dialog.GetId() << ": control " << c.id;
        if (c.label) EXPECT_EQ(LabelOf(dialog, c.id), text(c.label)) << dialog.GetId() << ": " << c.id;
        if (c.tip) EXPECT_EQ(ToolTipOf(dialog, c.id), text(c.tip)) << dialog.GetId() << ": " << c.id;
    }
    EXPECT_EQ(ToolTipOf(dialog, wxID_OK), text(10005)) << dialog.GetId();
    if (dialog.FindWindow(wxID_CANCEL)) EXPECT_EQ(ToolTipOf(dialog, wxID_CANCEL), text(10006)) << dialog.GetId();
}

std::string TakeMessage(wxDialog& box) {
    // Text spread over several static controls is joined in child order with nothing between the
    // parts.
    std::string text;
    for (wxWindow* child : box.GetChildren())
        if (auto* s = dynamic_cast<wxStaticText*>(child)) text += s->GetLabel().ToStdString(wxConvUTF8);
    box.EndModal(wxID_OK);
    return text;
}
