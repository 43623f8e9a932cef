// The communication-settings command of a unit-set document: the dialog of
// its family filled from the document, and on OK the values stored.
#pragma once

class CSetDocAdapter;
class wxWindow;

// Runs the dialog over parent; true when it ended with OK and the document
// took the values.
bool RunCommunicationSettings(wxWindow* parent, CSetDocAdapter& document);
