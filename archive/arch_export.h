// The text export of a graph pane: the records of the pane's kind in the
// shown window, averaged over periods of `step` minutes, one column per
// series, as Windows-1250 text with TABs and CR LF.
#pragma once

#include <string>

#include "archive/arch_doc.h"

struct ArchExportRequest {
    int kind = ARCHKIND_ACTUAL;
    int windowStart = 0;  // minute of the month
    int window = 1440;    // minutes
    int step = 5;         // averaging period, 1 to 60 minutes
    bool allPoints = false;  // every point, not only the shown ones
};

std::string ArchiveExportText(const CArchDoc& doc, const ArchExportRequest& request);
