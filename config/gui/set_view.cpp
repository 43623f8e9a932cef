#include "config/gui/set_view.h"

#include <wx/docview.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "config/gui/set_document.h"
#include "config/gui/set_window_bars.h"
#include "config/unit_set_doc.h"
#include "res/string_table.h"
#include "foundation/frame/main_frame.h"
#include "foundation/frame/mdi_child.h"
#include "foundation/frame/window_doc_template.h"

wxIMPLEMENT_DYNAMIC_CLASS(CSetView, wxView);

namespace {
using CSetChildFrame = wxDocChildFrameAny<CMDIChildFrame, CMainFrame>;
}

bool CSetView::OnCreate(wxDocument* doc, long flags) {
    if (!wxView::OnCreate(doc, flags)) return false;
    auto* set = dynamic_cast<CSetDocAdapter*>(doc);
    CMainFrame* main = CMainFrame::Get();
    if (!set || !main) return false;
    auto* frame = new CSetChildFrame(doc, this, main, wxID_ANY, doc->GetUserReadableName());
    CWindowDocTemplate::ApplyBars(doc, frame);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    m_pText = new wxStaticText(frame, wxID_ANY, wxEmptyString);
    sizer->Add(m_pText, 0, wxALL, 12);
    frame->SetSizer(sizer);
    SetFrame(frame);
    Refresh();
    frame->Show();
    return true;
}

wxString CSetView::GetShownText() const { return m_pText ? m_pText->GetLabel() : wxString(); }

void CSetView::Refresh() {
    auto* set = dynamic_cast<CSetDocAdapter*>(GetDocument());
    if (!set || !m_pText) return;
    const auto status = set->Core().GetOperationStatus();
    const std::string line = set->Core().m_strName + "\n" + std::string(res::LoadString(status.textId));
    m_pText->SetLabel(wxString::FromUTF8(line));
}

void CSetView::OnUpdate(wxView*, wxObject*) { Refresh(); }

void CSetView::OnDocChanged(WORD) {
    ++m_nDocChanged;
    Refresh();
}

bool CSetView::OnClose(bool deleteWindow) {
    auto* set = dynamic_cast<CSetDocAdapter*>(GetDocument());
    if (set && !set->CanCloseFrame()) return false;
    return wxView::OnClose(deleteWindow);
}

void RegisterSetDocumentTemplates(wxDocManager& manager) {
    new CWindowDocTemplate(&manager, "GKavrel Set Files (*.gsf)", "*.gsf", wxEmptyString, "gsf", "GKavrelSet",
                           "GKavrelSet", CLASSINFO(CGSetDocAdapter), CLASSINFO(CSetView), GSetWindowBars());
    new CWindowDocTemplate(&manager, "Kavrel Set Files (*.ksf)", "*.ksf", wxEmptyString, "ksf", "KavrelSet",
                           "KavrelSet", CLASSINFO(CKSetDocAdapter), CLASSINFO(CSetView), KSetWindowBars());
}
