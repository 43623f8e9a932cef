// The program lists of the set windows: one row per program in key order
// with its use. Ins adds an hourly program, Del deletes the current one, a
// double click opens the current program's definition.
#pragma once

#include <map>

#include "views/set_list_view.h"

class CProgramListView : public CSetListView {
public:
    CProgramListView(wxWindow* parent, ISetListDocument& doc, bool withTypes);

    ListReport ReadReport() override;

protected:
    void UpdateList(DWORD hint) override;
    void PrepareSort() override;
    int CompareRows(DWORD a, DWORD b, int sortValue) override;
    bool EditsWithKeys() const override { return true; }
    void InsertObject() override { Doc().AddProgram(); }
    void DeleteObject(WORD key) override { Doc().DeleteProgram(key); }
    bool ChoosePrintType(int* type) override;

private:
    void Refill();
    void OnDoubleClick(wxMouseEvent& event);

    bool m_bWithTypes;
    std::map<DWORD, SetProgramRow> m_sortRows;
};

// The G family's program list, with the program types.
class CListGProgramView : public CProgramListView {
public:
    CListGProgramView(wxWindow* parent, ISetListDocument& doc) : CProgramListView(parent, doc, true) {}
};

// The older family's program list.
class CListProgramView : public CProgramListView {
public:
    CListProgramView(wxWindow* parent, ISetListDocument& doc) : CProgramListView(parent, doc, false) {}
};
