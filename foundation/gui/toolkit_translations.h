// The Czech catalogue of wxWidgets' own texts (stock button labels, the
// toolkit's own dialogs and messages).
#pragma once

// Loads and installs the catalogue the first time it is called; later calls
// do nothing. Loading takes a noticeable part of start-up, so the program
// calls this just before the first window that may show such a text, or once
// its main window is on screen.
void EnsureToolkitTranslations();
