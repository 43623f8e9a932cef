/*
 * A text export gets its target file here: a path is chosen by the user or by the installed
 * chooser hook, and an atomic writer is opened on it. Both ways end in OpenExportFileAt, so a
 * failed opening is reported alike.
 */
#include "foundation/gui/export_file.h"

#include <wx/filedlg.h>
#include <wx/filename.h>

#include "foundation/gui/file_chooser.h"
#include "foundation/gui/message_box_timed.h"
#include "res/string_table.h"

std::string ExportFilterFromStringTable() { return FileFilterFromStringTable(58130); }

std::unique_ptr<platform::AtomicFileWriter> OpenExportFileAt(wxWindow* owner, const std::string& path) {
    auto writer = std::make_unique<platform::AtomicFileWriter>();
    if (!writer->Open(path)) {
        MessageBoxTimed(owner, 58153, 58023, MB_ICONEXCLAMATION, 0);
        return nullptr;
    }
    return writer;
}

std::unique_ptr<platform::AtomicFileWriter> OpenExportFile(wxWindow* owner, std::string* path) {
    if (const FileChooserHook& hook = GetFileChooserHook()) {
        // The hook's answer is taken as it is, with no extension added; false from it counts as a
        // cancel.
        FileChoiceRequest request{std::string(res::LoadString(58158)), ExportFilterFromStringTable(), "txt", true,
                                  false, *path};
        return hook(request, path) ? OpenExportFileAt(owner, *path) : nullptr;
    }
    wxFileName initial(wxString::FromUTF8(*path));
    wxFileDialog dialog(owner, wxString::FromUTF8(std::string(res::LoadString(58158))), initial.GetPath(),
                        initial.GetFullName(), wxString::FromUTF8(ExportFilterFromStringTable()),
                        wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    if (dialog.ShowModal() != wxID_OK) return nullptr;
    // "txt" is added only to a name without an extension and only under the first filter: "report"
    // becomes "report.txt", "report.log" stays.
    wxFileName chosen(dialog.GetPath());
    if (!chosen.HasExt() && dialog.GetFilterIndex() == 0) chosen.SetExt("txt");
    *path = chosen.GetFullPath().ToStdString(wxConvUTF8);
    // *path already holds the choice even if opening fails; after a cancelled dialog it is
    // unchanged.
    return OpenExportFileAt(owner, *path);
}
