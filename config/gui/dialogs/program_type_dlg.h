// CProgramTypeDlg (layout 161): the type of a new program; CDeviceTypeDlg
// (layout 30728): the type of the devices a group gathers. Each is a group
// of radio buttons whose index is the chosen type.
#pragma once

#include <wx/dialog.h>

class CProgramTypeDlg : public wxDialog {
public:
    explicit CProgramTypeDlg(wxWindow* parent);
    // The chosen type (PROGTYPE_*), after OK.
    int GetType() const { return m_nType; }

private:
    int m_nType = 0;
};

class CDeviceTypeDlg : public wxDialog {
public:
    // deviceType: the type shown chosen (-1 none).
    CDeviceTypeDlg(wxWindow* parent, int deviceType);
    int GetDeviceType() const { return m_nDeviceType; }

private:
    int m_nDeviceType;
};
