// A set file of one unit at bus address 1 whose link goes to a given port,
// for the tests and measurements that run a link against a simulated unit.
#pragma once

#include <functional>
#include <string>

#include "config/unit_set_doc.h"

namespace testsupport {

// Writes a set of the family Doc with one Unit, its link on port at baud;
// adjust sets whatever else the caller needs before the file is written.
template <typename Doc, typename Unit>
bool SaveOneUnitSet(IDocHost* host, const std::string& path, const std::string& port, DWORD baud,
                    const std::function<void(Doc&)>& adjust = {}) {
    Doc doc(host);
    auto* unit = new Unit;
    unit->m_wAddress = 1;
    doc.AddUnit(0, unit);
    doc.m_strPort = port;
    doc.m_nBaudRate = baud;
    if (adjust) adjust(doc);
    return doc.OnSaveDocument(path);
}

}  // namespace testsupport
