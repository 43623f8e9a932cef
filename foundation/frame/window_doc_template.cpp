/*
 * Puts the bars given to a document template into the shared registry and fetches them again when
 * a child frame needs them. The template itself keeps just the toolbar id, so a later registration
 * under that id also changes what it hands out.
 */
#include "foundation/frame/window_doc_template.h"

#include "foundation/frame/mdi_child.h"

CWindowDocTemplate::CWindowDocTemplate(wxDocManager* manager, const wxString& description, const wxString& filter,
                                       const wxString& dir, const wxString& ext, const wxString& docTypeName,
                                       const wxString& viewTypeName, wxClassInfo* docClassInfo,
                                       wxClassInfo* viewClassInfo, CWindowBars bars)
    : wxDocTemplate(manager, description, filter, dir, ext, docTypeName, viewTypeName, docClassInfo, viewClassInfo),
      m_nToolBarId(bars.toolBarId) {
    // The id was copied in the initialiser list, before bars is moved away.
    RegisterWindowBars(std::move(bars));
}

// The pointer can be followed without a check because the constructor registered this id and the
// registry removes no entries.
const CWindowBars& CWindowDocTemplate::GetBars() const { return *FindWindowBars(m_nToolBarId); }

bool CWindowDocTemplate::ApplyBars(wxDocument* doc, CMDIChildFrame* frame) {
    // Stays null without a document, without a template, or with a template of another class.
    const auto* t = doc ? dynamic_cast<const CWindowDocTemplate*>(doc->GetDocumentTemplate()) : nullptr;
    if (!t || !frame) return false;
    frame->SetWindowBars(t->GetBars());
    return true;
}
