/*
 * Looks up templates and open documents by walking the document manager's lists, and brings a
 * found document forward. Kinds are compared without regard to case, while paths are compared as
 * file names. The lookups return nullptr when nothing matches, so callers must test the result.
 */
#include "shell/document_lookup.h"

#include <wx/docview.h>
#include <wx/filename.h>
#include <wx/window.h>

bool EqualsNoCase(const std::string& a, const std::string& b) {
    return wxString::FromUTF8(a).IsSameAs(wxString::FromUTF8(b), false);
}

bool IsSetKind(const std::string& kind) { return EqualsNoCase(kind, kKindGSet) || EqualsNoCase(kind, kKindSet); }

std::string KindOf(wxDocument* doc) {
    wxDocTemplate* t = doc->GetDocumentTemplate();
    // A document without a template gives an empty kind instead of a null access.
    return t ? t->GetDocumentName().ToStdString(wxConvUTF8) : std::string();
}

std::string PathOf(wxDocument* doc) {
    const wxString path = doc->GetFilename();
    return (path.empty() ? doc->GetTitle() : path).ToStdString(wxConvUTF8);
}

wxDocTemplate* TemplateOfKind(wxDocManager* manager, const std::string& kind) {
    for (auto node = manager->GetTemplates().GetFirst(); node; node = node->GetNext()) {
        auto* t = static_cast<wxDocTemplate*>(node->GetData());
        if (EqualsNoCase(t->GetDocumentName().ToStdString(wxConvUTF8), kind)) return t;
    }
    return nullptr;
}

wxDocument* FindOpenDocument(wxDocManager* manager, wxDocTemplate* t, const std::string& path, bool orTitle) {
    const wxFileName wanted(wxString::FromUTF8(path));
    for (auto node = manager->GetDocuments().GetFirst(); node; node = node->GetNext()) {
        auto* doc = static_cast<wxDocument*>(node->GetData());
        if (t && doc->GetDocumentTemplate() != t) continue;
        // SameAs compares normalized file names, so different spellings of one path can match. The
        // orTitle comparison is exact, case included, and serves documents that have no file yet.
        if (wxFileName(doc->GetFilename()).SameAs(wanted) || (orTitle && PathOf(doc) == path)) return doc;
    }
    return nullptr;
}

void ActivateDocument(wxDocument* doc) {
    wxView* view = doc->GetFirstView();
    // A document without a view or a frame is left alone.
    if (!view || !view->GetFrame()) return;
    if (auto* w = dynamic_cast<wxWindow*>(view->GetFrame())) {
        w->SetFocus();
        w->Raise();
    }
}
