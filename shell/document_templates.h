// The document kinds of the program, as the application registers them.
#pragma once

class wxDocManager;

// Registers the templates of the unit-set documents, the event documents
// (and, where it exists, the archive documents) in their order, with the
// bars of their windows; the archive window's bars come without a template
// for now. The event window's questions go to the application.
void RegisterDocumentTemplates(wxDocManager& manager);
