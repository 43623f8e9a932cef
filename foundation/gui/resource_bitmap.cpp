/*
 * Finds a PNG among the embedded files and decodes it straight from memory; the numeric overload
 * only builds the name, so 155 becomes "155.png".
 */
#include "foundation/gui/resource_bitmap.h"

#include <wx/image.h>
#include <wx/mstream.h>

#include <string>

#include "res/embedded.h"

wxBitmap LoadResourceBitmap(std::string_view name) {
    const res::EmbeddedFile* file = res::FindEmbedded(name);
    if (!file) return wxBitmap();
    // wxImage decodes PNG only once its handler is registered; the test keeps later calls from
    // adding another.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
    wxMemoryInputStream in(file->data, file->size);
    wxImage image(in, wxBITMAP_TYPE_PNG);
    return image.IsOk() ? wxBitmap(image) : wxBitmap();
}

wxBitmap LoadResourceBitmap(unsigned id) { return LoadResourceBitmap(std::to_string(id) + ".png"); }
