// The text export of a report list: one line per row in the list's order,
// fields separated by one tab, each line ending CR LF, in Windows-1250.
#pragma once

#include <string>
#include <vector>

#include "views/list_report.h"

// The fields of every line, before they are joined (UTF-8).
std::vector<std::vector<std::string>> ListExportLines(const ListReport& report);
// The bytes of the export file. A tab, CR or LF inside a field becomes a
// space, so that every line keeps its columns.
std::string ListExportText(const ListReport& report);
// The title of the list's export file without extension (UTF-8).
std::string ListExportTitle(ListReportKind kind);
