#include "shell/document_templates.h"

#include "config/gui/set_view.h"

void RegisterDocumentTemplates(wxDocManager& manager) { RegisterSetDocumentTemplates(manager); }
