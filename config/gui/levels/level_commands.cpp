/*
 * Runs each level dialog in three steps: fill a local struct from the document, let the dialog
 * edit it, and apply it after wxID_OK. A false result means that nothing was applied. Each struct
 * is declared before its dialog because the dialog keeps a reference to it.
 */
#include "config/gui/levels/level_commands.h"

#include "config/g_kavrel_set_doc.h"
#include "config/gui/levels/device_level_dlgs.h"
#include "config/gui/levels/exchange_dlgs.h"
#include "config/gui/levels/overlay_dlgs.h"
#include "config/kavrel_set_doc.h"

// The document's dynamic type selects the family. roomIndex matters only to the older one; the G
// dialog shows all devices of the unit at once.
bool RunOverlayLevels(wxWindow* parent, CUnitSetDocBase& doc, int unitIndex, int roomIndex) {
    if (auto* older = dynamic_cast<CKavrelSetDoc*>(&doc)) {
        OlderOverlayLevels levels;
        if (!FillOlderOverlayLevels(*older, unitIndex, roomIndex, &levels)) return false;
        COverlayProgramDlg dialog(parent, levels);
        if (dialog.ShowModal() != wxID_OK) return false;
        ApplyOlderOverlayLevels(*older, unitIndex, levels);
        return true;
    }
    auto* g = dynamic_cast<CGKavrelSetDoc*>(&doc);
    GOverlayLevels levels;
    if (!g || !FillGOverlayLevels(*g, unitIndex, &levels)) return false;
    CGOverlayProgramDlg dialog(parent, levels);
    if (dialog.ShowModal() != wxID_OK) return false;
    ApplyGOverlayLevels(*g, unitIndex, levels);
    return true;
}

bool RunGlobalOverlayLevels(wxWindow* parent, CUnitSetDocBase& doc) {
    GlobalOverlayLevel level;
    auto* older = dynamic_cast<CKavrelSetDoc*>(&doc);
    auto* g = dynamic_cast<CGKavrelSetDoc*>(&doc);
    // Groups as older ? !fill : (!g || !fill), so g is tested before it is dereferenced and a
    // document of neither type gives false.
    if (older ? !FillGlobalOlderOverlay(*older, &level) : !g || !FillGlobalGOverlay(*g, &level)) return false;
    CGlobalOverlayDlg dialog(parent, level);
    if (dialog.ShowModal() != wxID_OK) return false;
    if (older)
        ApplyGlobalOlderOverlay(*older, level);
    else
        ApplyGlobalGOverlay(*g, level);
    return true;
}

bool RunExchangeLevels(wxWindow* parent, CGKavrelSetDoc& doc, int unitIndex) {
    GExchangeLevels levels;
    if (!FillGExchangeLevels(doc, unitIndex, &levels)) return false;
    CExchangeProgramDlg dialog(parent, levels);
    if (dialog.ShowModal() != wxID_OK) return false;
    ApplyGExchangeLevels(doc, unitIndex, levels);
    return true;
}

bool RunGlobalExchangeLevels(wxWindow* parent, CGKavrelSetDoc& doc) {
    GlobalExchangeLevel level;
    // This fill cannot refuse, so false from here means only that the dialog was closed without
    // OK.
    FillGlobalGExchange(doc, &level);
    CGlobalExchangeDlg dialog(parent, level);
    if (dialog.ShowModal() != wxID_OK) return false;
    ApplyGlobalGExchange(doc, level);
    return true;
}

bool RunTelephoneLevels(wxWindow* parent, CGKavrelSetDoc& doc, int unitIndex) {
    GPhoneLevels levels;
    if (!FillGPhoneLevels(doc, unitIndex, &levels)) return false;
    // The dialog writes chosen programs into levels as the user goes; without OK they vanish with
    // this local struct.
    CPhoneProgramDlg dialog(parent, levels);
    if (dialog.ShowModal() != wxID_OK) return false;
    ApplyGPhoneLevels(doc, unitIndex, levels);
    return true;
}
