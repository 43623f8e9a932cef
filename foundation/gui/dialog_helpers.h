// Small helpers for dialog controls found by id.
#pragma once

#include <string>

#include "foundation/dialog_refusal.h"
#include "platform/win_types.h"

class wxWindow;

// FALSE when the dialog has no control with that id.
BOOL EnableDlgItem(wxWindow* dialog, int id, BOOL enable);
BOOL SetDlgItemReadOnly(wxWindow* dialog, int id, BOOL readOnly);
// Gives a control (static texts included) the tooltip of string idText.
void AddToolTipRect(wxWindow* control, UINT idText);

// The whole number typed into the text control id; false when it is not one.
bool ReadDlgItemNumber(wxWindow* dialog, int id, long* value);
// The same, refused (as below) unless it lies in min..max: the dialog stays open.
bool GetDlgItemNumber(wxWindow* dialog, int id, long min, long max, long* value);
// Puts a number into the text control id.
void SetDlgItemNumber(wxWindow* dialog, int id, long value);
// Shows why the values are refused (the range message or the refusal's own
// message, caption 58022) and puts the focus on the control to put right.
void ShowRefusal(wxWindow* dialog, const DialogRefusal& refusal);

// Check boxes and radio buttons.
void SetDlgItemCheck(wxWindow* dialog, int id, BOOL on);
BOOL GetDlgItemCheck(wxWindow* dialog, int id);
// Text controls and combo boxes, UTF-8.
void SetDlgItemString(wxWindow* dialog, int id, const std::string& text);
std::string GetDlgItemString(wxWindow* dialog, int id);
// Drop-down lists: the selected entry; -1 when none is selected.
void SetDlgItemIndex(wxWindow* dialog, int id, int index);
int GetDlgItemIndex(wxWindow* dialog, int id);
