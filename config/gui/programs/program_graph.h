// The graph of a program in an editor: the bare graph of the day drawn over
// the editor's bytes. Its owner handles the mouse.
#pragma once

#include <wx/window.h>

#include "platform/win_types.h"

class CProgramGraph : public wxWindow {
public:
    CProgramGraph(wxWindow* parent, int id, int type, const BYTE* data);
    void SetProgram(int type, const BYTE* data);
    int GetType() const { return m_nType; }

private:
    void OnPaint(wxPaintEvent& event);

    int m_nType;
    const BYTE* m_pData;
};
