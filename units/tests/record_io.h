// Serialising a record into bytes and back through an archive over memory.
#pragma once

#include <vector>

#include "foundation/archive.h"
#include "foundation/memory_file.h"

namespace record_io {

inline std::vector<BYTE> Bytes(const CByteStream& s) { return {s.GetBuffer(), s.GetBuffer() + s.GetLength()}; }

template <typename T>
std::vector<BYTE> Store(T& record, WORD version) {
    CByteStream stream;
    CMemoryFile file(&stream);
    CArchive ar(&file, CArchive::store);
    record.Serialize(ar, version);
    return Bytes(stream);
}

template <typename T>
void Load(T& record, const std::vector<BYTE>& bytes, WORD version) {
    CByteStream stream(const_cast<BYTE*>(bytes.data()), static_cast<UINT>(bytes.size()), FALSE);
    CMemoryFile file(&stream);
    CArchive ar(&file, CArchive::load);
    record.Serialize(ar, version);
}

}  // namespace record_io
