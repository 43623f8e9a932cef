/*
 * Builds a Czech wxTranslations object once and makes it the program's global one.
 */
#include "foundation/gui/toolkit_translations.h"

#include <wx/translation.h>

void EnsureToolkitTranslations() {
    static bool installed = false;
    if (installed) return;
    // Set before loading, so the load is attempted once at most.
    installed = true;
    auto* translations = new wxTranslations;
    translations->SetLanguage("cs");
    translations->AddStdCatalog();
    wxTranslations::Set(translations);  // takes ownership
}
