/*
 * One file name is picked here, either by the wxWidgets dialog or by a hook that stands in for it.
 * ChooseFile first gathers everything into a request, so the hook and the dialog work from the
 * same title, filter and start path.
 */
#include "foundation/gui/file_chooser.h"

#include <wx/filedlg.h>
#include <wx/filename.h>

#include <sstream>

#include "res/string_table.h"

namespace {
FileChooserHook g_hook;
}

void SetFileChooserHook(FileChooserHook hook) { g_hook = std::move(hook); }
const FileChooserHook& GetFileChooserHook() { return g_hook; }

// Lines are joined with bars: "Text\n*.txt\n" becomes "Text|*.txt". Empty lines are skipped, so
// they leave no empty part that would upset the name and pattern pairs.
std::string FileFilterFromStringTable(UINT id) {
    std::stringstream in{std::string(res::LoadString(id))};
    std::string line, filter;
    while (std::getline(in, line)) {
        if (line.empty()) continue;
        if (!filter.empty()) filter += '|';
        filter += line;
    }
    return filter;
}

bool ChooseFile(wxWindow* parent, UINT titleId, UINT filterId, const char* defaultExt, bool save, std::string* path) {
    FileChoiceRequest request;
    request.title = std::string(res::LoadString(titleId));
    request.wildcard = FileFilterFromStringTable(filterId);
    // A std::string must not be built from a null pointer, so null becomes empty, which means that
    // no extension is added.
    request.defaultExt = defaultExt ? defaultExt : "";
    request.save = save;
    request.mustExist = !save;
    request.startPath = *path;
    if (g_hook) return g_hook(request, path);

    const wxFileName start(wxString::FromUTF8(request.startPath));
    // Saving does not ask before an existing file is overwritten.
    long style = save ? wxFD_SAVE : wxFD_OPEN | wxFD_FILE_MUST_EXIST;
    wxFileDialog dialog(parent, wxString::FromUTF8(request.title), start.GetPath(), start.GetFullName(),
                        wxString::FromUTF8(request.wildcard), style);
    if (dialog.ShowModal() != wxID_OK) return false;
    wxFileName chosen(dialog.GetPath());
    if (!chosen.HasExt() && dialog.GetFilterIndex() == 0 && !request.defaultExt.empty())
        chosen.SetExt(wxString::FromUTF8(request.defaultExt));
    *path = chosen.GetFullPath().ToStdString(wxConvUTF8);
    return true;
}
