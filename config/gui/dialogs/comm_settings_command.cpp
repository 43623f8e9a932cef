/*
 * Reads the document's values, shows the dialog that fits its family and passes the result to
 * OnCommDialogOk only after OK, so a cancelled dialog stores nothing it was given.
 */
#include "config/gui/dialogs/comm_settings_command.h"

#include "config/gui/dialogs/comm_dlg.h"
#include "config/gui/set_document.h"
#include "config/kavrel_set_doc.h"

bool RunCommunicationSettings(wxWindow* parent, CSetDocAdapter& document) {
    CUnitSetDocBase& core = document.Core();
    auto* older = dynamic_cast<CKavrelSetDoc*>(&core);
    // The first settings of an older-family set offer the newer model's presets.
    if (older) older->PrepareCommunicationSettings();
    // Must follow the preparation above, or the dialog would miss the presets.
    const CommDialogValues values = core.GetCommDialogValues();
    CommDialogValues taken;
    if (older) {
        CCommDlg dialog(parent, values);
        if (dialog.ShowModal() != wxID_OK) return false;
        taken = dialog.Values();
    } else {
        CGCommDlg dialog(parent, values);
        if (dialog.ShowModal() != wxID_OK) return false;
        taken = dialog.Values();
    }
    core.OnCommDialogOk(taken);
    return true;
}
