// The print, direct print, print preview and export commands of the report
// lists: each list prints and exports its rows in its current order.
#include <wx/dcclient.h>
#include <wx/print.h>

#include "foundation/frame/frame_ids.h"
#include "foundation/gui/export_file.h"
#include "foundation/gui/message_box_timed.h"
#include "foundation/settings/settings.h"
#include "res/string_table.h"
#include "views/list_export.h"
#include "views/list_printout.h"
#include "views/set_list_view.h"

namespace {

enum : UINT { IDS_EXPORT_WRITE_FAILED = 59103, IDS_ERROR = 58023 };

}  // namespace

void CSetListView::BindPrintCommands() {
    // Print and direct print share one handler, which tells them apart by the event's id.
    Bind(wxEVT_MENU, &CSetListView::OnPrint, this, WxId(ID_FILE_PRINT));
    Bind(wxEVT_MENU, &CSetListView::OnPrint, this, WxId(ID_FILE_PRINT_DIRECT));
    Bind(wxEVT_MENU, &CSetListView::OnPrintPreview, this, WxId(ID_FILE_PRINT_PREVIEW));
    Bind(wxEVT_MENU, &CSetListView::OnFileExport, this, WxId(ID_FILE_EXPORT));
    // Answered here, so enabled; the frame disables what nobody answers.
    for (int id : {ID_FILE_PRINT, ID_FILE_PRINT_DIRECT, ID_FILE_PRINT_PREVIEW, ID_FILE_EXPORT})
        Bind(wxEVT_UPDATE_UI, [](wxUpdateUIEvent& e) { e.Enable(true); }, WxId(id));
}

bool CSetListView::MakePrintJob(ListPrintJob* job) {
    // Asked before anything is read, so a cancelled question ends the job at once and the callers
    // return without printing.
    if (!ChoosePrintType(&job->programType)) return false;
    const Settings& settings = CurrentSettings();
    job->report = ReadReport();
    job->title = Doc().GetDocumentTitle();
    job->showPosition = settings.bShowPositionColumn != FALSE;
    job->font = settings.logFont;
    job->screenDpi = wxClientDC(this).GetPPI().y;
    job->textColour = GetTextColour().IsOk() ? GetTextColour() : *wxBLACK;
    return true;
}

void CSetListView::OnPrint(wxCommandEvent& event) {
    ListPrintJob job;
    if (!MakePrintJob(&job)) return;
    // The printout can live on the stack because Print returns after the job has ended and does
    // not take ownership.
    CListPrintout printout(std::move(job));
    wxPrinter printer;
    // The last argument asks for the print dialog: true for the print command, false for direct
    // print.
    printer.Print(this, &printout, event.GetId() == WxId(ID_FILE_PRINT));
}

void CSetListView::OnPrintPreview(wxCommandEvent&) {
    ListPrintJob job;
    if (!MakePrintJob(&job)) return;
    // One printout draws the preview and the other prints from it. The preview owns and deletes
    // both, so they are on the heap. The job is copied, not moved, since its title is still needed
    // for the frame.
    auto* preview = new wxPrintPreview(new CListPrintout(job), new CListPrintout(job));
    if (!preview->IsOk()) {
        // Deletes the two printouts as well. Past this point the frame owns the preview and
        // deletes it on closing.
        delete preview;
        return;
    }
    auto* frame = new wxPreviewFrame(preview, wxGetTopLevelParent(this), wxString::FromUTF8(job.title));
    // Initialize creates the canvas and the control bar, so it has to come before Show.
    frame->Initialize();
    frame->Show();
}

void CSetListView::OnFileExport(wxCommandEvent&) {
    const ListReport report = ReadReport();
    std::string path = ListExportTitle(report.kind) + ".txt";
    auto file = OpenExportFile(this, &path);
    // Without a file the command ends here with no message of its own.
    if (!file) return;
    std::string error;
    // Commit runs only after a successful Write; if either fails, the file is abandoned before the
    // message appears.
    if (!file->Write(ListExportText(report)) || !file->Commit(&error)) {
        file->Abandon();
        const std::string text = res::FormatString(IDS_EXPORT_WRITE_FAILED, path.c_str());
        MessageBoxTimedText(this, text.c_str(), std::string(res::LoadString(IDS_ERROR)).c_str(),
                            MB_OK | MB_ICONEXCLAMATION, 0);
    }
}
