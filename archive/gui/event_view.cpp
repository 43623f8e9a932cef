/*
 * Opens the window of an event document and carries out its export and print commands. OnCreate
 * builds the frame and the list in it, and from then on the document's hints go through the view
 * to the list. Both commands take their rows from the list, so file and paper follow its current
 * order. Closing the view stores the column widths.
 */
#include "archive/gui/event_view.h"

#include <wx/print.h>

#include "archive/gui/archive_window_bars.h"
#include "archive/gui/event_document.h"
#include "archive/gui/event_list_view.h"
#include "archive/gui/event_printout.h"
#include "archive/gui/event_window_menu.h"
#include "foundation/frame/frame_ids.h"
#include "foundation/frame/window_doc_template.h"
#include "foundation/gui/export_file.h"
#include "foundation/gui/view_hint.h"
#include "foundation/window_messages.h"
#include "foundation/frame/app_message.h"
#include "res/string_table.h"

wxIMPLEMENT_DYNAMIC_CLASS(CUdalDocView, wxView);

namespace {
constexpr unsigned IDS_EXPORT_NAME = 58162;  // "Seznam událostí"
}

bool CUdalDocView::OnCreate(wxDocument* doc, long flags) {
    if (!wxView::OnCreate(doc, flags)) return false;
    auto* events = dynamic_cast<CUdalDocAdapter*>(doc);
    CMainFrame* main = CMainFrame::Get();
    // Checked before any window is made, so a failed creation leaves no frame behind.
    if (!events || !main) return false;
    m_pFrame = new CUdalChildFrm(doc, this, main, doc->GetUserReadableName());
    CWindowDocTemplate::ApplyBars(doc, m_pFrame);
    SetFrame(m_pFrame);
    m_pList = new CUdalView(m_pFrame, events->Events());
    // The handler keeps a bare pointer to the document, which therefore has to outlive the list.
    m_pList->Bind(EVT_APP_MESSAGE, [events](CAppMessageEvent& e) {
        if (e.GetMessage() == WM_DOC_RELOAD) events->Reload();
    });
    for (int id : {ID_FILE_EXPORT, ID_FILE_PRINT}) {
        Bind(wxEVT_MENU, &CUdalDocView::OnCommand, this, WxId(id));
        Bind(wxEVT_UPDATE_UI, [](wxUpdateUIEvent& e) { e.Enable(true); }, WxId(id));
    }
    // The list is sized and filled before the frame is shown, so the window does not appear empty.
    m_pFrame->LayoutContent();
    m_pList->OnUpdate(HINT_ALL);
    m_pFrame->Maximize();
    m_pFrame->Show();
    return true;
}

void CUdalDocView::OnUpdate(wxView*, wxObject* hint) {
    if (m_pList) m_pList->OnUpdate(CViewHint::Of(hint));
}

bool CUdalDocView::OnClose(bool deleteWindow) {
    // The widths are read before the base class closes the view, while the list still exists, and
    // are stored even if that close is then refused.
    if (m_pList) m_pList->StoreColumnWidths();
    return wxView::OnClose(deleteWindow);
}

void CUdalDocView::OnCommand(wxCommandEvent& event) {
    switch (FromWxId(event.GetId())) {
        case ID_FILE_EXPORT: OnFileExport(); break;
        case ID_FILE_PRINT: OnFilePrint(); break;
        default: event.Skip(); break;
    }
}

void CUdalDocView::OnFileExport() {
    if (!m_pList) return;
    std::string path = std::string(res::LoadString(IDS_EXPORT_NAME)) + ".txt";
    auto writer = OpenExportFile(m_pFrame, &path);
    if (!writer) return;
    // The file is committed only after the whole text was written; a failed write leaves the
    // export uncommitted.
    if (writer->Write(m_pList->Doc().ExportText(m_pList->Rows()))) writer->Commit();
}

void CUdalDocView::OnFilePrint() {
    if (!m_pList) return;
    const std::string title = GetDocument()->GetUserReadableName().ToStdString(wxConvUTF8);
    CUdalPrintout printout(m_pList->Doc(), m_pList->Rows(), title, m_pList->GetTextColour());
    wxPrinter printer;
    // The last argument asks for the print dialog first. The printout lives on the stack for the
    // length of this call.
    printer.Print(m_pFrame, &printout, true);
}

void RegisterEventDocumentTemplate(wxDocManager& manager) {
    CWindowBars bars = EventWindowBars();
    bars.buildMenuBar = BuildEventWindowMenu;
    // The pointer is not kept: a wxDocTemplate enters itself in its manager, which deletes it.
    new CWindowDocTemplate(&manager, "Kavrel Events (*.kef)", "*.kef", wxEmptyString, "kef", "KavrelEvent",
                           "KavrelEvent", CLASSINFO(CUdalDocAdapter), CLASSINFO(CUdalDocView), std::move(bars));
}
