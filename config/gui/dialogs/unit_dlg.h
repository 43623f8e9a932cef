// The dialogs of one unit, opened from the unit list: CUnitDlg (layout 203,
// older family) and CGUnitDlg (layout 30726, G family). Each edits a copy of
// the unit's values; the caller stores them after OK.
#pragma once

#include <wx/dialog.h>

#include <functional>

#include "config/unit_dialog_values.h"

class CUnitDlg : public wxDialog {
public:
    CUnitDlg(wxWindow* parent, const UnitDialogValues& values);
    const UnitDialogValues& GetValues() const { return m_values; }

    enum : int {
        IDC_NAME = 1002,
        IDC_ADDRESS = 1003,
        IDC_CIRCUIT1 = 1004,
        IDC_CIRCUIT2 = 1005,
        IDC_CIRCUIT3 = 1006,
        IDC_CIRCUIT4 = 1008,
        IDC_ROOMS = 1011,
    };
    static constexpr int kCircuitIds[4] = {IDC_CIRCUIT1, IDC_CIRCUIT2, IDC_CIRCUIT3, IDC_CIRCUIT4};

private:
    // The four counts from their fields (what is no number counts 0).
    void ReadCircuits();
    void FillRoomList();
    void OnCircuitLeft(wxFocusEvent& event);
    void OnRoomChosen(wxCommandEvent& event);
    void OnRoomsLeft(wxFocusEvent& event);
    // The edited text becomes the current room's name.
    void TakeRoomName();
    void OnOK(wxCommandEvent& event);

    UnitDialogValues m_values;
    int m_nCurRoom = -1;
};

class CGUnitDlg : public wxDialog {
public:
    // addressTaken tells whether another unit of the set has the address.
    CGUnitDlg(wxWindow* parent, const GUnitDialogValues& values, bool isNew,
              std::function<bool(long address)> addressTaken);
    const GUnitDialogValues& GetValues() const { return m_values; }

    enum : int {
        IDC_NAME = 1002,
        IDC_ADDRESS = 1003,
        IDC_COUNT = 1004,
        IDC_DEVICES = 1011,
        IDC_TYPE_ROOM = 1126,
        IDC_TYPE_BOILER = 1136,
        IDC_TYPE_SWITCH = 1137,
        IDC_CHANGE_MODE = 1144,
    };

private:
    // Data exchange between the fields and the values, including the current
    // device's name and type.
    void ReadFields();
    void FillFields();
    void FillDeviceList();
    // The current device's entry shows its (new) name.
    void RefreshEntry();
    void OnDeviceChosen(wxCommandEvent& event);
    void OnDeviceText(wxCommandEvent& event);
    void OnDevicesLeft(wxFocusEvent& event);
    void OnCountLeft(wxFocusEvent& event);
    void OnType(wxCommandEvent& event);
    void OnOK(wxCommandEvent& event);

    GUnitDialogValues m_values;
    bool m_bNew;
    std::function<bool(long)> m_addressTaken;
    int m_nCurDevice = -1;
};
