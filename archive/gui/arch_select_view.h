// CArchSelectView: the series list of the archive window, one row per point
// of every unit in the month's file. A row's box says whether its series is
// drawn and its swatch in which colour. Clicking the box (or double-clicking
// the name) of a shown series hides it; of a hidden series it opens the
// colour menu, and choosing a colour shows the series in it; the right
// button on a shown series reopens the menu with its colour checked.
#pragma once

#include <wx/font.h>
#include <wx/menu.h>

#include "archive/gui/arch_pane.h"
#include "views/tt_list_view.h"

class CArchDocAdapter;

inline constexpr int ID_SERIES_COLOR_FIRST = 33000;
inline constexpr int ID_SERIES_COLOR_LAST = 33011;

class CArchSelectView : public CTTListView, public IArchPane {
public:
    CArchSelectView(wxWindow* parent, CArchDocAdapter& doc);
    ~CArchSelectView() override;

    void OnArchUpdate(DWORD hint, const CPosition* position) override;

    void SetSeriesVisible(long row, bool visible, int color);
    bool IsSeriesChecked(long row) const;
    int GetSeriesColor(long row) const;
    int GetSortState() const { return m_nSortState; }
    // The row whose colour the menu is choosing, -1 none.
    long GetPendingRow() const { return m_nPendingRow; }

    // The rectangle of a row's box and of its name, client coordinates of
    // the rows' window.
    wxRect CheckBoxRect(long row) const;

private:
    void Refill();
    void ApplyDisplay();
    void SortRows();
    void ToggleRow(long row, const wxPoint& at);
    void OpenColorMenu(long row, const wxPoint& at, int checkedColor);
    void OnSeriesColor(int id);
    // A click on the box (where: the hit-test flag) toggles the row.
    void ToggleOnHit(wxMouseEvent& event, int where);
    void OnLeftDown(wxMouseEvent& event);
    void OnLeftDClick(wxMouseEvent& event);
    void OnRightDown(wxMouseEvent& event);
    void OnColumnClick(wxListEvent& event);
    void SetRowImage(long row, bool visible, int color);
    void SaveColumnWidths();

    CArchDocAdapter& m_doc;
    wxFont m_font;
    wxMenu m_colorMenu;
    long m_nPendingRow = -1;
    int m_nSortState = 2;
};
