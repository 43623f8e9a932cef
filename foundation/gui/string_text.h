// A string-table text as a wx string (the table holds UTF-8).
#pragma once

#include <wx/string.h>

wxString LoadText(unsigned id);
