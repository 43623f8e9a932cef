// Small helpers for dialog controls found by id.
#pragma once

#include "platform/win_types.h"

class wxWindow;

// FALSE when the dialog has no control with that id.
BOOL EnableDlgItem(wxWindow* dialog, int id, BOOL enable);
BOOL SetDlgItemReadOnly(wxWindow* dialog, int id, BOOL readOnly);
// Gives a control (static texts included) the tooltip of string idText.
void AddToolTipRect(wxWindow* control, UINT idText);
