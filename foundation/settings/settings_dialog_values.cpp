/*
 * Moves values between the settings record and the plain structs the dialogs edit. For each dialog
 * a load function copies fields out, a check function returns the first refusal or an empty one,
 * and a store function copies them back. The stores check nothing themselves and narrow long
 * values to int or WORD, so the caller must run the matching check first. Each of them sets
 * bConfigDirty even when no value differs, which makes WriteConfig write the file.
 */
#include "foundation/settings/settings_dialog_values.h"

#include "network/socket_address.h"

namespace {
constexpr UINT IDS_PERMITTED_UNREADABLE = 174010;
}

// Filled by position, so the order must be that of DisplayDialogValues; two swapped BOOL fields
// would still compile.
DisplayDialogValues LoadDisplayValues(const Settings& s) {
    return {s.bShowProgramGraph,  s.bShowProgramTable,  s.bShowPositionColumn, s.nGraphSize,
            s.bJoinDays,          s.strBackgroundFile,  s.nBackgroundMode,     s.bArchiveBackground,
            s.bShowTemperatureBars, s.bShowParentProgramState, s.bUseTextColor, s.bUseOwnFont,
            s.bUseBackColor,      s.bShowControlState,  s.bGridLines,          s.bAutoSelect,
            s.nAutoSelectTime};
}

DialogRefusal CheckDisplayValues(const DisplayDialogValues& v) {
    // Compared as long, before StoreDisplayValues narrows to int; 3 and 15 themselves are
    // accepted.
    if (v.graphSize < kMinGraphSize || v.graphSize > kMaxGraphSize)
        return DialogRefusal::Range(IDC_DISPLAY_GRAPH_SIZE, kMinGraphSize, kMaxGraphSize);
    // The hover time has no range of its own: it only has to fit its field.
    if (v.autoSelectTime < kMinIntField || v.autoSelectTime > kMaxIntField)
        return DialogRefusal::Range(IDC_DISPLAY_AUTOSELECT_TIME, kMinIntField, kMaxIntField);
    return {};
}

void StoreDisplayValues(const DisplayDialogValues& v, Settings& s) {
    s.bShowProgramGraph = v.showProgramGraph;
    s.bShowProgramTable = v.showProgramTable;
    s.bShowPositionColumn = v.showPositionColumn;
    s.nGraphSize = static_cast<int>(v.graphSize);
    s.bJoinDays = v.joinDays;
    s.strBackgroundFile = v.backgroundFile;
    s.nBackgroundMode = v.backgroundMode;
    s.bArchiveBackground = v.archiveBackground;
    s.bShowTemperatureBars = v.showTemperatureBars;
    s.bShowParentProgramState = v.showParentProgramState;
    s.bUseTextColor = v.useTextColor;
    s.bUseOwnFont = v.useOwnFont;
    s.bUseBackColor = v.useBackColor;
    s.bShowControlState = v.showControlState;
    s.bGridLines = v.gridLines;
    s.bAutoSelect = v.autoSelect;
    s.nAutoSelectTime = static_cast<int>(v.autoSelectTime);
    s.bConfigDirty = true;
}

GeneralDialogValues LoadGeneralValues(const Settings& s) { return {s.nDefaultProgramTemp}; }

DialogRefusal CheckGeneralValues(const GeneralDialogValues& v) {
    if (v.defaultProgramTemp < kMinDefaultProgramTemp || v.defaultProgramTemp > kMaxDefaultProgramTemp)
        return DialogRefusal::Range(IDC_GENERAL_TEMPERATURE, kMinDefaultProgramTemp, kMaxDefaultProgramTemp);
    return {};
}

void StoreGeneralValues(const GeneralDialogValues& v, Settings& s) {
    // Fits a WORD once CheckGeneralValues has passed it (5 to 32).
    s.nDefaultProgramTemp = static_cast<WORD>(v.defaultProgramTemp);
    s.bConfigDirty = true;
}

NetworkDialogValues LoadNetworkValues(const Settings& s) {
    return {s.strServerAddress, s.nNetFunction, s.nNetPort, s.nNetProtocol, s.strPermittedClients};
}

DialogRefusal CheckNetworkValues(const NetworkDialogValues& v) {
    if (v.port < kMinNetPort || v.port > kMaxNetPort) return DialogRefusal::Range(IDC_NETWORK_PORT, kMinNetPort, kMaxNetPort);
    CPermittedAddresses permitted;
    std::string bad;
    // The parsed list is dropped: just the verdict and the unreadable entry are used, and the
    // record keeps the text as typed.
    if (!permitted.Parse(v.permittedClients, &bad))
        return DialogRefusal::Message(IDC_NETWORK_PERMITTED, IDS_PERMITTED_UNREADABLE, bad);
    return {};
}

void StoreNetworkValues(const NetworkDialogValues& v, Settings& s) {
    s.strServerAddress = v.serverAddress;
    s.nNetFunction = v.function;
    // 65535, the highest accepted port, just fits a WORD; an unchecked 65536 would become 0.
    s.nNetPort = static_cast<WORD>(v.port);
    s.nNetProtocol = v.protocol;
    s.strPermittedClients = v.permittedClients;
    s.bConfigDirty = true;
}

DialogRefusal CheckAdminEntries(const std::string& password, const std::string& retype) {
    // Compared byte for byte, so case counts. Two empty entries are equal and pass.
    if (password != retype) return DialogRefusal::Message(IDC_ADMIN_RETYPE, IDS_ADMIN_RETYPE_DIFFERS);
    return {};
}
