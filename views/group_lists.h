// The group lists of the set windows: a first row that stands for all
// rooms (item data 0), then one row per group in key order. Ins adds a
// group, Del deletes the current one.
#pragma once

#include <map>

#include "views/set_list_view.h"

class CGroupListView : public CSetListView {
public:
    CGroupListView(wxWindow* parent, ISetListDocument& doc, bool withTypes);

    ListReport ReadReport() override;

protected:
    void UpdateList(DWORD hint) override;
    void PrepareSort() override;
    int CompareRows(DWORD a, DWORD b, int sortValue) override;
    bool CanEditRow(long row) const override { return row >= 0 && GetItemData(row) != 0; }
    bool EditsWithKeys() const override { return true; }
    void InsertObject() override { Doc().AddGroup(); }
    void DeleteObject(WORD key) override { Doc().DeleteGroup(key); }

private:
    void Refill();
    void SetCells(long row, const SetGroupRow& group);

    bool m_bWithTypes;
    std::map<DWORD, SetGroupRow> m_sortRows;
};

// The G family's group list, with the device type of each group.
class CListGGroupView : public CGroupListView {
public:
    CListGGroupView(wxWindow* parent, ISetListDocument& doc) : CGroupListView(parent, doc, true) {}
};

// The older family's group list.
class CListGroupView : public CGroupListView {
public:
    CListGroupView(wxWindow* parent, ISetListDocument& doc) : CGroupListView(parent, doc, false) {}
};
