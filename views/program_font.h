// The program font of the settings as a wxFont.
#pragma once

#include <wx/font.h>

struct LOGFONT;

wxFont ProgramFont(const LOGFONT& logFont);
