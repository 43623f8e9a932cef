#include "shell/document_templates.h"

#include "archive/gui/archive_window_bars.h"
#include "config/gui/set_view.h"

void RegisterDocumentTemplates(wxDocManager& manager) {
    RegisterSetDocumentTemplates(manager);
    RegisterArchiveWindowBars();
}
