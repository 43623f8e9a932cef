// The document kinds of the program, as the application registers them.
#pragma once

class wxDocManager;

// Registers the templates of the unit-set documents (and, where they exist,
// the event and archive documents) in their order, with the bars of their
// windows; the event and archive windows' bars come without a template for
// now.
void RegisterDocumentTemplates(wxDocManager& manager);
