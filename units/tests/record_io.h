// Serialising a record into bytes and back through an archive over memory.
#pragma once

#include <functional>
#include <vector>

#include "foundation/archive.h"
#include "foundation/memory_file.h"

namespace record_io {

inline std::vector<BYTE> Bytes(const CByteStream& s) { return {s.GetBuffer(), s.GetBuffer() + s.GetLength()}; }

// The bytes that `body` stores into a fresh archive.
inline std::vector<BYTE> Stored(const std::function<void(CArchive&)>& body) {
    CByteStream stream;
    CMemoryFile file(&stream);
    CArchive ar(&file, CArchive::store);
    body(ar);
    return Bytes(stream);
}

// Lets `body` load from an archive over the bytes.
inline void Loaded(std::vector<BYTE> bytes, const std::function<void(CArchive&)>& body) {
    CByteStream stream(bytes.data(), static_cast<UINT>(bytes.size()), FALSE);
    CMemoryFile file(&stream);
    CArchive ar(&file, CArchive::load);
    body(ar);
}

template <typename T>
std::vector<BYTE> Store(T& record, WORD version) {
    return Stored([&](CArchive& ar) { record.Serialize(ar, version); });
}

template <typename T>
void Load(T& record, const std::vector<BYTE>& bytes, WORD version) {
    Loaded(bytes, [&](CArchive& ar) { record.Serialize(ar, version); });
}

}  // namespace record_io
