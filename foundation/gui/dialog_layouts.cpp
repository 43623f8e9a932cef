#include "foundation/gui/dialog_layouts.h"

#include <wx/mstream.h>
#include <wx/xml/xml.h>
#include <wx/xrc/xmlres.h>

#include <string_view>

#include "res/embedded.h"

bool LoadEmbeddedDialogLayouts() {
    static bool loaded = false;
    if (loaded) return true;
    wxXmlResource::Get()->InitAllHandlers();
    bool ok = true;
    for (const res::EmbeddedFile& f : res::EmbeddedFiles()) {
        const std::string_view name(f.name);
        if (name.size() < 4 || name.substr(name.size() - 4) != ".xrc") continue;
        wxMemoryInputStream in(f.data, f.size);
        auto* doc = new wxXmlDocument;
        if (!doc->Load(in)) {
            delete doc;
            ok = false;
            continue;
        }
        // The resource object owns the document from here on.
        if (!wxXmlResource::Get()->LoadDocument(doc, wxString::FromUTF8(f.name))) ok = false;
    }
    loaded = ok;
    return ok;
}
