// OpenExportFile: asks for the file of a text export (asking before an
// existing file is overwritten) and opens it. The export is written whole:
// nothing replaces the file until the caller commits the writer.
#pragma once

#include <memory>
#include <string>

#include "platform/atomic_file.h"

class wxWindow;

// nullptr when the user cancelled or the file cannot be opened (then the
// error box 58153 was shown). *path is the initial and the chosen file name.
std::unique_ptr<platform::AtomicFileWriter> OpenExportFile(wxWindow* owner, std::string* path);
// The opening step alone, for a path already chosen.
std::unique_ptr<platform::AtomicFileWriter> OpenExportFileAt(wxWindow* owner, const std::string& path);
// The file-dialog filter of string 58130 ("name\npattern\n..." pairs).
std::string ExportFilterFromStringTable();
