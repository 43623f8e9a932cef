// The dialogs running their modal loops, innermost last, so that a request
// from outside (a termination signal) can end them.
//
// A modal loop ends only while it is the running loop: asking a dialog below
// the innermost one to end would hide it and leave its loop running, with
// nothing able to end it any more. So they are ended one at a time, from the
// innermost out.
#pragma once

// Starts keeping the list; later calls do nothing. Call it before the first
// dialog is shown.
void TrackModalDialogs();

// Ends the innermost modal dialog with result. True while a dialog is still
// in its modal loop (this one, or one that was ended and whose loop has not
// given control back yet): call it again once control is back in the loop
// below. False when no dialog runs a modal loop.
bool EndInnermostModalDialog(int result);
