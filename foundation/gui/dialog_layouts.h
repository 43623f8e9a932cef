// Dialog layouts (XRC files in res/dialogs) compiled into the program.
//
// A layout names its dialog and controls by their numbers (name="544"), so
// that the controls carry the program's own ids. Its texts are string-table
// references: a title, label, list item or tooltip written "@<id>" is
// replaced by the text of that id when the dialog is loaded.
#pragma once

class wxDialog;
class wxWindow;

// Loads every compiled-in layout into wxXmlResource; safe to call again.
// False when a layout could not be parsed.
bool LoadEmbeddedDialogLayouts();

// Creates dialog as the layout `name` (its number) with the given parent and
// puts the string-table texts in. False when there is no such layout.
bool LoadDialogLayout(wxDialog* dialog, wxWindow* parent, const char* name);

// Replaces every "@<id>" text of window and its descendants by the
// string-table text of id.
void ApplyStringTableTexts(wxWindow* window);
