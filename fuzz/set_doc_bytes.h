// A unit-set document to and from its file bytes, with a host that shows
// nothing: shared by the fuzz targets of the set documents.
#pragma once

#include <new>
#include <string>
#include <vector>

#include "config/doc_host.h"
#include "config/unit_set_doc.h"
#include "foundation/archive.h"
#include "foundation/byte_stream.h"
#include "foundation/exceptions.h"
#include "foundation/memory_file.h"
#include "testsupport/quiet_doc_host.h"

namespace fuzzset {

using QuietHost = testsupport::QuietDocHost;

// Loads bytes into the document; false when they do not read as a set.
inline bool Load(CUnitSetDocBase& doc, std::vector<BYTE> bytes) {
    CByteStream stream(bytes.data(), static_cast<UINT>(bytes.size()), FALSE);
    CMemoryFile file(&stream);
    file.SetFileName("fuzz.set");
    CArchive ar(&file, CArchive::load);
    try {
        doc.Serialize(ar);
    } catch (const CException&) {
        return false;
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

inline std::vector<BYTE> Store(CUnitSetDocBase& doc) {
    CByteStream stream(TRUE, FALSE, 4096);
    {
        CMemoryFile file(&stream);
        CArchive ar(&file, CArchive::store);
        doc.Serialize(ar);
        ar.Flush();
    }
    return std::vector<BYTE>(stream.GetBuffer(), stream.GetBuffer() + stream.GetLength());
}

}  // namespace fuzzset
