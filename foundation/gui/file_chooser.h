// The file dialogs that pick one file name for a dialog field (capture
// file, background picture): title and filter from the string table, a
// default extension added to a name typed without one.
#pragma once

#include <functional>
#include <string>

#include "platform/win_types.h"

class wxWindow;

struct FileChoiceRequest {
    std::string title;      // UTF-8
    std::string wildcard;   // "name|pattern|name|pattern"
    std::string defaultExt;
    bool save = false;       // a save dialog, else an open dialog
    bool mustExist = false;  // open: the file must exist
    std::string startPath;
};

// Shows the file dialog starting from *path; on OK *path is the chosen file.
bool ChooseFile(wxWindow* parent, UINT titleId, UINT filterId, const char* defaultExt, bool save, std::string* path);

// Tests answer the dialog in place of the user; nullptr restores the dialog.
using FileChooserHook = std::function<bool(const FileChoiceRequest& request, std::string* path)>;
void SetFileChooserHook(FileChooserHook hook);
// The hook set, empty when the dialog is shown.
const FileChooserHook& GetFileChooserHook();

// The file-dialog filter of a string-table entry ("name\npattern\n..." pairs).
std::string FileFilterFromStringTable(UINT id);
