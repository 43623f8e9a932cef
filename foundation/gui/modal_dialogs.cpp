#include "foundation/gui/modal_dialogs.h"

#include <wx/dialog.h>
#include <wx/modalhook.h>
#include <wx/weakref.h>

#include <vector>

namespace {

class ModalDialogStack : public wxModalDialogHook {
public:
    int Enter(wxDialog* dialog) override {
        dialogs_.emplace_back(dialog);
        return wxID_NONE;
    }
    void Exit(wxDialog* dialog) override {
        for (auto it = dialogs_.rbegin(); it != dialogs_.rend(); ++it)
            if (it->get() == dialog) {
                dialogs_.erase(std::next(it).base());
                break;
            }
    }

    // The innermost dialog still in its ShowModal(); a dialog that is gone
    // (another hook kept it from being shown, so no Exit came) is dropped.
    wxDialog* Innermost() {
        while (!dialogs_.empty() && !dialogs_.back()) dialogs_.pop_back();
        return dialogs_.empty() ? nullptr : dialogs_.back().get();
    }

private:
    std::vector<wxWeakRef<wxDialog>> dialogs_;
};

ModalDialogStack* g_pStack = nullptr;

}  // namespace

void TrackModalDialogs() {
    if (g_pStack) return;
    g_pStack = new ModalDialogStack;  // lives as long as the program
    g_pStack->Register();
}

bool EndInnermostModalDialog(int result) {
    wxDialog* dialog = g_pStack ? g_pStack->Innermost() : nullptr;
    if (!dialog) return false;
    // A dialog already ended has only to give control back.
    if (dialog->IsModal()) dialog->EndModal(result);
    return true;
}
