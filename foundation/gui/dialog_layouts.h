// Dialog layouts (XRC files in res/dialogs) compiled into the program.
#pragma once

// Loads every compiled-in layout into wxXmlResource; safe to call again.
// False when a layout could not be parsed.
bool LoadEmbeddedDialogLayouts();
