// The room and device lists of the set windows: every room or device of
// every unit, units in list order. A click on a row's box puts the room
// into the current group or takes it out; the position column can be
// switched off in the settings.
#pragma once

#include <map>

#include "views/set_list_view.h"

class CRoomListView : public CSetListView {
public:
    CRoomListView(wxWindow* parent, ISetListDocument& doc, bool withTypes);

    // The row's box is ticked: its room belongs to the current group.
    bool IsInCurrentGroup(long row) const;
    int GetPositionWidth() const { return m_nPositionWidth; }

    ListReport ReadReport() override;

protected:
    void UpdateList(DWORD hint) override;
    void PrepareSort() override;
    int CompareRows(DWORD a, DWORD b, int sortValue) override;
    void ApplyDisplayExtras(const Settings& settings) override;
    bool SavesColumnWidth(int column) const override;
    void OnPaneClosing() override;

private:
    void Refill();
    void RefreshStates();
    void SetCells(long row, const SetRoomRow& room);
    bool Ticked(const SetRoomRow& room);
    void ApplyPositionWidth();
    void SetBox(long row, bool ticked);
    void OnBoxClicked(wxListEvent& event);
    int PositionColumn() const { return m_bWithTypes ? 2 : 1; }
    int GroupColumn() const { return PositionColumn() + 1; }

    bool m_bWithTypes;
    int m_nPositionWidth = 0;
    bool m_bSettingBoxes = false;
    std::map<DWORD, SetRoomRow> m_sortRows;
};

// The G family's device list, with device types.
class CListGRoomView : public CRoomListView {
public:
    CListGRoomView(wxWindow* parent, ISetListDocument& doc) : CRoomListView(parent, doc, true) {}
};

// The older family's room list.
class CListSetView : public CRoomListView {
public:
    CListSetView(wxWindow* parent, ISetListDocument& doc) : CRoomListView(parent, doc, false) {}
};
