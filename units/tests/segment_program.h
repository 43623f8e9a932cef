// Segment programs written out for the editing tests: {value, end hour,
// end minute} per segment, the segments not given {0, 24, 0}.
#pragma once

#include <array>
#include <cstring>
#include <initializer_list>

#include "units/program.h"

namespace programtest {

using Bytes = std::array<BYTE, kProgramBytes>;

inline Bytes Segments(std::initializer_list<std::array<BYTE, 3>> segments) {
    Bytes data{};
    for (int i = 0; i < kProgramSegments; ++i) data[3 * i + 1] = 24;
    int i = 0;
    for (const auto& s : segments) std::memcpy(&data[3 * i++], s.data(), 3);
    return data;
}

}  // namespace programtest
