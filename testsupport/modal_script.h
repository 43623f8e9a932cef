// Drives the modal dialogs of a GUI test as a user would: each step runs
// once a modal dialog comes to the top (opened, or uncovered when the one
// above it closed), with that dialog.
#pragma once

#include <wx/string.h>
#include <wx/timer.h>

#include <functional>
#include <string>
#include <vector>

class wxDialog;
class wxWindow;

class ModalScript : public wxTimer {
public:
    using Step = std::function<void(wxDialog& dialog)>;
    explicit ModalScript(std::vector<Step> steps);
    ~ModalScript() override;
    std::size_t StepsRun() const { return m_next; }
    void Notify() override;

private:
    std::vector<Step> m_steps;
    std::size_t m_next = 0;
    wxDialog* m_pTop = nullptr;
    wxString m_title;
};

// The topmost modal dialog, or nullptr.
wxDialog* TopModalDialog();

// What a user does in a dialog; each sends the control's own event.
void ClickButton(wxWindow& dialog, int id);
void ClickCheckBox(wxWindow& dialog, int id);
void ChooseRadio(wxWindow& dialog, int id);
void ChooseEntry(wxWindow& dialog, int id, int index);
void TypeText(wxWindow& dialog, int id, const std::string& utf8);
// The text of a static, button or check box label (UTF-8).
std::string LabelOf(wxWindow& dialog, int id);
std::string ToolTipOf(wxWindow& dialog, int id);

// A control of a dialog with the string-table ids of its label and its
// tooltip (0: not checked).
struct ControlTexts {
    int id;
    unsigned label;
    unsigned tip;
};
// The dialog's title and controls carry their texts; OK and, when there is
// one, Cancel carry the shared tooltips.
void ExpectDialogTexts(wxDialog& dialog, unsigned title, const std::vector<ControlTexts>& controls);
// The text of the message box on top (UTF-8); the box is closed.
std::string TakeMessage(wxDialog& box);
