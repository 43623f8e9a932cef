/*
 * Dialogs are built here from XRC documents embedded in the program, and their "@<id>"
 * placeholders are then swapped for string-table texts. LoadDialogLayout is the usual way in: it
 * makes sure the documents are registered, lets wxWidgets create the controls, walks the window
 * tree to replace the texts and finally sizes the dialog to them. The registration is remembered
 * in a static flag once every document has loaded.
 */
#include "foundation/gui/dialog_layouts.h"

#include <wx/ctrlsub.h>
#include <wx/dialog.h>
#include <wx/mstream.h>
#include <wx/xml/xml.h>
#include <wx/xrc/xmlres.h>

#include <string_view>

#include "foundation/gui/toolkit_translations.h"
#include "res/embedded.h"
#include "res/string_table.h"

bool LoadEmbeddedDialogLayouts() {
    static bool loaded = false;
    if (loaded) return true;
    wxXmlResource::Get()->InitAllHandlers();
    bool ok = true;
    for (const res::EmbeddedFile& f : res::EmbeddedFiles()) {
        const std::string_view name(f.name);
        // The length test comes first because size() - 4 would wrap around for a shorter name and
        // make substr throw.
        if (name.size() < 4 || name.substr(name.size() - 4) != ".xrc") continue;
        wxMemoryInputStream in(f.data, f.size);
        auto* doc = new wxXmlDocument;
        if (!doc->Load(in)) {
            // A document that failed to parse has not been handed over yet, so it is freed here.
            // The loop goes on, so one bad layout does not keep the others from loading.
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

namespace {

// The string-table text a "@<id>" reference stands for; other texts stay.
bool ResolveReference(const wxString& text, wxString* resolved) {
    // A lone "@" is ordinary text. Everything after the sign must be a number: "@58130" is looked
    // up as 58130, while "@home" stays as written.
    if (text.size() < 2 || text[0] != '@') return false;
    unsigned long id = 0;
    if (!text.Mid(1).ToULong(&id)) return false;
    *resolved = wxString::FromUTF8(std::string(res::LoadString(static_cast<unsigned>(id))));
    return true;
}

}  // namespace

void ApplyStringTableTexts(wxWindow* window) {
    if (!window) return;
    wxString text;
    // A top-level window shows its title, so that is read and set in place of the label.
    if (auto* top = dynamic_cast<wxTopLevelWindow*>(window)) {
        if (ResolveReference(top->GetTitle(), &text)) top->SetTitle(text);
    } else if (ResolveReference(window->GetLabel(), &text)) {
        window->SetLabel(text);
    }
    // Entries are replaced in place, so their order and indexes stay the same.
    if (auto* items = dynamic_cast<wxItemContainer*>(window)) {
        for (unsigned i = 0; i < items->GetCount(); ++i)
            if (ResolveReference(items->GetString(i), &text)) items->SetString(i, text);
    }
    if (ResolveReference(window->GetToolTipText(), &text)) window->SetToolTip(text);
    for (wxWindow* child : window->GetChildren()) ApplyStringTableTexts(child);
}

bool LoadDialogLayout(wxDialog* dialog, wxWindow* parent, const char* name) {
    // The result is not needed here: if the wanted layout did not load, LoadDialog below fails for
    // it.
    LoadEmbeddedDialogLayouts();
    // Unlabelled OK and Cancel buttons take wxWidgets' translated labels.
    EnsureToolkitTranslations();
    if (!wxXmlResource::Get()->LoadDialog(dialog, parent, name)) return false;
    ApplyStringTableTexts(dialog);
    // Fitting must follow the replacement, since the real texts differ in length from the
    // placeholders that the controls were created with.
    dialog->Fit();
    return true;
}
