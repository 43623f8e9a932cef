// The monthly event files of the event-window benchmarks, in a program
// folder of their own.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "archive/archive_records.h"
#include "bench/bench_folder.h"

inline BenchFolder& TheFolder() {
    static BenchFolder folder;
    return folder;
}

// Events in arrival order over the month from 100 units and the program,
// four in a second from sources in falling order (so not in the readers'
// order); each hundredth is logged twice.
inline std::string EventFile(int count) {
    const std::string path = TheFolder().Data("Udalosti" + std::to_string(count) + ".0403.kef");
    std::vector<BYTE> bytes;
    bytes.reserve(static_cast<std::size_t>(count) * EVENTREC_SIZE);
    const std::int64_t span = 31LL * 86400;
    for (int i = 0; i < count; ++i) {
        const std::int64_t s = std::int64_t{i / 4} * 4 * span / count;
        EVENTREC e;
        e.day = static_cast<BYTE>(s / 86400 + 1);
        e.hour = static_cast<BYTE>(s % 86400 / 3600);
        e.minute = static_cast<BYTE>(s % 3600 / 60);
        e.second = static_cast<BYTE>(s % 60);
        e.source = static_cast<WORD>(100 - i % 101);
        e.code = static_cast<WORD>(i % 17);
        e.param = static_cast<WORD>(i % 5);
        const int copies = i % 100 == 0 ? 2 : 1;
        for (int k = 0; k < copies; ++k) {
            bytes.resize(bytes.size() + EVENTREC_SIZE);
            EncodeEventRec(e, bytes.data() + bytes.size() - EVENTREC_SIZE);
        }
    }
    WriteBenchFile(path, bytes);
    return path;
}
