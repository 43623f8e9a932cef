// Bitmaps compiled into the program (PNG files in res/bitmaps).
#pragma once

#include <string_view>

#include <wx/bitmap.h>

// The bitmap res/bitmaps/<name>; an invalid bitmap when there is none.
wxBitmap LoadResourceBitmap(std::string_view name);
// The bitmap res/bitmaps/<id>.png.
wxBitmap LoadResourceBitmap(unsigned id);
