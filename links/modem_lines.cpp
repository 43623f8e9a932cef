/*
 * Builds the numbered list of serial devices on which calls can be placed. A line number is just
 * an index into that list, which is made afresh on each request, so a number keeps its meaning
 * only while the same devices are present in the same order. The list comes from an installed
 * source if there is one, otherwise from a scan of sysfs sorted by device path. The source is the
 * only shared state and has its own mutex.
 */
#include "links/modem_lines.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <mutex>

namespace {

std::mutex g_sourceMutex;
ModemLineSource g_source;

// A file that is missing or unreadable gives an empty string, which callers take as "no such
// attribute".
std::string ReadFirstLine(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::string line;
    if (in) std::getline(in, line);
    while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back()))) line.pop_back();
    return line;
}

// "ttyS2" before "ttyS10": runs of digits compare by value.
bool NaturalLess(const std::string& a, const std::string& b) {
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (std::isdigit(static_cast<unsigned char>(a[i])) && std::isdigit(static_cast<unsigned char>(b[j]))) {
            std::size_t ei = i, ej = j;
            while (ei < a.size() && std::isdigit(static_cast<unsigned char>(a[ei]))) ++ei;
            while (ej < b.size() && std::isdigit(static_cast<unsigned char>(b[ej]))) ++ej;
            std::string na = a.substr(i, ei - i), nb = b.substr(j, ej - j);
            // Without leading zeros the longer run is the larger number, so no conversion can
            // overflow: "2" against "10" is decided by 1 < 2 digits. A run of zeros becomes empty
            // and sorts before any other number.
            na.erase(0, std::min(na.find_first_not_of('0'), na.size()));
            nb.erase(0, std::min(nb.find_first_not_of('0'), nb.size()));
            if (na.size() != nb.size()) return na.size() < nb.size();
            if (na != nb) return na < nb;
            i = ei;
            j = ej;
            continue;
        }
        if (a[i] != b[j]) return a[i] < b[j];
        ++i;
        ++j;
    }
    return a.size() - i < b.size() - j;
}

}  // namespace

std::vector<ModemLineDevice> ScanSerialDevices(const std::string& sysClassTty, const std::string& devFolder) {
    namespace fs = std::filesystem;
    std::vector<ModemLineDevice> lines;
    std::error_code ec;
    // The error_code overloads keep a missing or unreadable folder from throwing; the scan then
    // ends with what it has.
    for (fs::directory_iterator it(sysClassTty, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path entry = it->path();
        // Virtual terminals and pseudo-terminals have no device behind them.
        if (!fs::exists(entry / "device", ec)) continue;
        // The 8250 driver lists ports it did not find with the type 0.
        if (fs::exists(entry / "type", ec) && ReadFirstLine(entry / "type") == "0") continue;
        const std::string name = entry.filename().string();
        ModemLineDevice line{name, devFolder + "/" + name};
        // "device" is a symbolic link, so the system resolves ".." from the link's target, one or
        // two levels up the device tree.
        for (const char* up : {"device/../product", "device/../../product"}) {
            const std::string product = ReadFirstLine(entry / up);
            if (!product.empty()) {
                line.name += " (" + product + ")";
                break;
            }
        }
        lines.push_back(std::move(line));
    }
    std::sort(lines.begin(), lines.end(),
              [](const ModemLineDevice& a, const ModemLineDevice& b) { return NaturalLess(a.path, b.path); });
    return lines;
}

std::vector<ModemLineDevice> ModemLineDevices() {
    ModemLineSource source;
    {
        std::lock_guard<std::mutex> lock(g_sourceMutex);
        // Copied so that the source runs without the lock and may itself call SetModemLineSource
        // without deadlock.
        source = g_source;
    }
    if (source) return source();
    return ScanSerialDevices("/sys/class/tty");
}

void SetModemLineSource(ModemLineSource source) {
    std::lock_guard<std::mutex> lock(g_sourceMutex);
    g_source = std::move(source);
}

bool GetModemLineCaps(int line, ModemLineCaps* caps) {
    const std::vector<ModemLineDevice> lines = ModemLineDevices();
    // On failure *caps is left untouched.
    if (line < 0 || static_cast<std::size_t>(line) >= lines.size() || !caps) return false;
    // A Hayes modem on a serial port: an analogue telephone line carrying
    // modem data, reached as a serial data stream.
    *caps = ModemLineCaps{};
    caps->name = lines[static_cast<std::size_t>(line)].name;
    caps->apiVersion = MODEM_LINE_API_VERSION;
    caps->bearerModes = MODEM_BEARER_VOICE;
    caps->mediaModes = MODEM_MEDIA_DATAMODEM;
    caps->maxRate = MODEM_DTE_RATE;
    caps->deviceClasses = {"comm", MODEM_CLASS_DATAMODEM};
    return true;
}
