#include "shell/document_templates.h"

#include <wx/docview.h>

void RegisterDocumentTemplates(wxDocManager&) {}

CSetDocumentServices* SetDocumentServices(wxDocument* document) { return dynamic_cast<CSetDocumentServices*>(document); }
