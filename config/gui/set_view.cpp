/*
 * Connects a unit set document to its child frame. Creating the view picks the frame class from
 * the document's class, applies the template's bars, builds the client panes and fills them. After
 * that the view passes update hints and unit changes to the frame, and offers menu events to the
 * active list before the usual wxView handling. The registration at the end ties both file types
 * to this one view class.
 */
#include "config/gui/set_view.h"

#include <wx/docview.h>

#include "config/gui/set_child_frame.h"
#include "config/gui/programs/program_dialogs.h"
#include "config/gui/set_document.h"
#include "config/gui/set_window_bars.h"
#include "foundation/frame/window_doc_template.h"
#include "views/set_drawing_pane.h"
#include "views/program_type_question.h"
#include "views/set_list_view.h"

wxIMPLEMENT_DYNAMIC_CLASS(CSetView, wxView);

// Gives up with false when the document is no unit set, when there is no main frame, or when the
// client panes cannot be created. The frame is shown only after its panes are filled.
bool CSetView::OnCreate(wxDocument* doc, long flags) {
    if (!wxView::OnCreate(doc, flags)) return false;
    auto* set = dynamic_cast<CSetDocAdapter*>(doc);
    CMainFrame* main = CMainFrame::Get();
    if (!set || !main) return false;
    const wxString title = doc->GetUserReadableName();
    // The G adapter is tested for explicitly; a set document of another class gets the older
    // family's frame.
    if (dynamic_cast<CGSetDocAdapter*>(set))
        m_pFrame = new CGSetChildFrame(doc, this, main, title);
    else
        m_pFrame = new CSetChildFrame(doc, this, main, title);
    CWindowDocTemplate::ApplyBars(doc, m_pFrame);
    SetFrame(m_pFrame);
    if (!m_pFrame->CreateClient(*set)) return false;
    // The initial update: every pane fills itself.
    m_pFrame->UpdatePanes(HINT_ALL, nullptr);
    m_pFrame->Maximize();
    m_pFrame->Show();
    return true;
}

// A hint that arrives before OnCreate has made the frame is dropped.
void CSetView::OnUpdate(wxView*, wxObject* hint) {
    if (m_pFrame) m_pFrame->UpdatePanes(CViewHint::Of(hint), CPaneHint::SenderOf(hint));
}

void CSetView::OnDocChanged(WORD unitIndex) {
    // The count rises even when there is no frame or drawing pane to tell.
    ++m_nDocChanged;
    if (m_pFrame && m_pFrame->GetDrawingPane()) m_pFrame->GetDrawingPane()->OnDocChanged(unitIndex);
}

bool CSetView::TryBefore(wxEvent& event) {
    const wxEventType type = event.GetEventType();
    auto* set = dynamic_cast<CSetDocAdapter*>(GetDocument());
    if (m_pFrame && set && (type == wxEVT_MENU || type == wxEVT_UPDATE_UI)) {
        CSetListView* lists[] = {m_pFrame->GetRoomList(), m_pFrame->GetGroupList(), m_pFrame->GetProgramList()};
        const int mode = set->GetListMode();
        // The list mode is the index into the array above: 0 rooms, 1 groups, 2 programs. Another
        // value means no active list, and the event takes the normal way.
        CSetListView* active = mode >= 0 && mode < 3 ? lists[mode] : nullptr;
        // Processing locally keeps the event from climbing to the list's parents, so an unhandled
        // one comes back here and goes on to the base class.
        if (active && active->ProcessWindowEventLocally(event)) return true;
    }
    return wxView::TryBefore(event);
}

bool CSetView::OnClose(bool deleteWindow) {
    auto* set = dynamic_cast<CSetDocAdapter*>(GetDocument());
    // The document is asked first; its refusal stops the close before the base class does
    // anything.
    if (set && !set->CanCloseFrame()) return false;
    return wxView::OnClose(deleteWindow);
}

void RegisterSetDocumentTemplates(wxDocManager& manager) {
    SetProgramTypeQuestion(&AskProgramTypeInDialog);
    // Each template enters itself in the manager's list, and the manager deletes it later, so the
    // pointers are not kept. The order of the two statements sets their index there: G is 0, the
    // older family 1.
    new CWindowDocTemplate(&manager, "GKavrel Set Files (*.gsf)", "*.gsf", wxEmptyString, "gsf", "GKavrelSet",
                           "GKavrelSet", CLASSINFO(CGSetDocAdapter), CLASSINFO(CSetView), GSetWindowBars());
    new CWindowDocTemplate(&manager, "Kavrel Set Files (*.ksf)", "*.ksf", wxEmptyString, "ksf", "KavrelSet",
                           "KavrelSet", CLASSINFO(CKSetDocAdapter), CLASSINFO(CSetView), KSetWindowBars());
}
