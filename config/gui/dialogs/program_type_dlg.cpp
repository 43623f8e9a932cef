/*
 * Two radio-button dialogs share one helper, which turns a stored type into the radio at that
 * position in a list of control ids and, on OK, turns the radio that is on back into its position.
 * The order of the ids therefore defines the stored numbers.
 */
#include "config/gui/dialogs/program_type_dlg.h"

#include <initializer_list>
#include <vector>

#include "foundation/gui/dialog_helpers.h"
#include "foundation/gui/dialog_layouts.h"

namespace {

// Shows the radio of index chosen and, on OK, stores the index of the one
// that is on.
void BindRadioGroup(wxDialog* dialog, std::vector<int> radios, int chosen, int* result) {
    for (size_t i = 0; i < radios.size(); ++i) SetDlgItemCheck(dialog, radios[i], static_cast<int>(i) == chosen);
    dialog->Bind(wxEVT_BUTTON, [dialog, radios, result](wxCommandEvent&) {
        // With no radio on, the earlier value stays.
        for (size_t i = 0; i < radios.size(); ++i)
            if (GetDlgItemCheck(dialog, radios[i])) *result = static_cast<int>(i);
        dialog->EndModal(wxID_OK);
    }, wxID_OK);
}

}  // namespace

CProgramTypeDlg::CProgramTypeDlg(wxWindow* parent) {
    LoadDialogLayout(this, parent, "161");
    BindRadioGroup(this, {1114, 1022, 1023, 1059}, m_nType, &m_nType);
    Fit();
}

CDeviceTypeDlg::CDeviceTypeDlg(wxWindow* parent, int deviceType) : m_nDeviceType(deviceType) {
    LoadDialogLayout(this, parent, "30728");
    // A device type of 2 turns on radio 1023.
    BindRadioGroup(this, {1114, 1022, 1023}, m_nDeviceType, &m_nDeviceType);
    Fit();
}
