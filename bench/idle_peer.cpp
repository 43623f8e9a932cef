// The far end of the idle measurement with a document whose link polls
// (tools/idle_cpu.sh --polling-document): a simulated G-family unit on a
// pseudo-terminal, both directions paced at the line rate, and a set file of
// that one unit whose link goes to it.
//   idle_peer <set file> <access period in ms>
// Writes the set file, prints "ready" and answers the link until its
// standard input closes.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "config/g_kavrel_set_doc.h"
#include "testsupport/one_unit_set.h"
#include "testsupport/quiet_doc_host.h"
#include "testsupport/sim_mzrl_unit.h"

namespace {

constexpr DWORD kBaud = 9600;

// The family's defaults but for the port, the line rate, the period and no
// band kept free for the units.
bool WriteSet(const std::string& path, const std::string& port, DWORD accessPeriodMs) {
    testsupport::QuietDocHost host;
    const auto adjust = [&](CGKavrelSetDoc& doc) {
        doc.m_nAccessPeriod = accessPeriodMs;
        doc.m_nForbiddenBand = 0;
        doc.m_bConfigured = TRUE;
    };
    return testsupport::SaveOneUnitSet<CGKavrelSetDoc, CGControlUnit>(&host, path, port, kBaud, adjust);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: idle_peer <set file> <access period in ms>\n");
        return 2;
    }
    testsupport::CSimMzrlBus bus(kBaud);
    bus.AddUnit(1);
    bus.Start();
    if (!WriteSet(argv[1], bus.PortPath(), static_cast<DWORD>(std::strtoul(argv[2], nullptr, 10)))) {
        std::fprintf(stderr, "idle_peer: cannot write %s\n", argv[1]);
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    while (std::getchar() != EOF) {
    }
    std::printf("requests %zu\n", bus.AllRequests().size());
    bus.Stop();
    return 0;
}
