// CSetListView: what the six report lists of a set window share: columns
// and their widths from and to the settings, display settings, refills and
// refreshes, selection to the document, focus and the list mode, renaming
// in place through the document, sorting by a header click and hover
// selection. The lists of the three kinds derive from it; each family's
// list gives its columns.
#pragma once

#include <wx/imaglist.h>
#include <wx/timer.h>

#include <map>
#include <memory>
#include <vector>

#include "views/list_display.h"
#include "views/list_report.h"
#include "views/set_pane.h"
#include "views/tt_list_view.h"

class CListDragDrop;
struct ListPrintJob;
struct Settings;

struct SetListColumn {
    UINT titleId;
    int settingsField;  // 60-69: the field of the column's width
    int sampleLength;   // letters X measured for a width of its own
};

class CSetListView : public CTTListView, public ISetPane {
public:
    struct Traits {
        SetListKind kind;
        DWORD selectionHint;
        // The list does not hear the hint of its own selection.
        bool hearsOwnSelection;
        int sampleMargin;
        // The header shows the sort column with an arrow.
        bool sortArrows;
    };

    CSetListView(wxWindow* parent, ISetListDocument& doc, const Traits& traits, std::vector<SetListColumn> columns,
                 bool checkBoxes = false);
    ~CSetListView() override;

    // ISetPane: the document's hint. Nothing a refill selects sends a hint.
    void OnSetUpdate(DWORD hint) override;
    // Stores the column widths into the settings.
    void OnPaneClosing() override;

    SetListKind GetKind() const { return m_traits.kind; }
    int GetSelItem() const { return m_nSelItem; }
    int GetSortColumn() const { return m_nSortColumn; }
    // The row whose item data is data, -1 none.
    long FindRow(DWORD data) const;
    // The image of a row: 1 (the arrow) on the document's current object.
    int GetRowIcon(long row) const;
    // Sorts as a click on the header of column (zero-based) does.
    void SortByColumn(int column);
    // The rows as the list prints and exports them, in its current order.
    virtual ListReport ReadReport() = 0;
    // Its drags, drops and context menus.
    CListDragDrop& DragDrop() { return *m_pDragDrop; }

protected:
    // The list's own part of an update, under the updating flag.
    virtual void UpdateList(DWORD hint) = 0;
    // Compares two rows' item data for the sort value (+c ascending by the
    // one-based column c, -c descending); the rows were read by PrepareSort.
    virtual int CompareRows(DWORD a, DWORD b, int sortValue) = 0;
    virtual void PrepareSort() = 0;
    // Whether F2 may edit the row.
    virtual bool CanEditRow(long row) const { return row >= 0; }
    // Ins and Del: the group and program lists insert and delete objects
    // through the document; the room lists have no keys of their own.
    virtual bool EditsWithKeys() const { return false; }
    virtual void InsertObject() {}
    virtual void DeleteObject(WORD key) { (void)key; }
    // The room lists' position column: its width, and whether it is saved.
    virtual void ApplyDisplayExtras(const Settings&) {}
    virtual bool SavesColumnWidth(int column) const { return (void)column, true; }
    // The program type a print shows (the G program list asks); false
    // cancels the print.
    virtual bool ChoosePrintType(int* type) { return *type = 0, true; }

    // The run's settings, or the defaults when no application is around.
    static const Settings& CurrentSettings();
    ISetListDocument& Doc() { return m_doc; }
    int CurrentObject() const { return m_doc.GetSelection(m_traits.kind); }
    void SetInitialSortColumn(int value) { m_nSortColumn = value; }

    // Refill: BeginRefill, AppendRow for every object in document order,
    // then the further cells, EndRefill.
    void BeginRefill();
    long AppendRow(DWORD data, const wxString& text, bool current);
    void EndRefill();
    void UpdateRowIcons();
    // Measured width of a sample of letters X.
    int MeasuredWidth(int sampleLength) const;
    int StoredWidth(const SetListColumn& column) const;
    const std::vector<SetListColumn>& Columns() const { return m_columns; }
    // The names of the lists compare as the system compares text.
    static int CompareNames(const std::string& a, const std::string& b);
    // The rows of a read, by their item data, for a sort.
    template <typename Row>
    static std::map<DWORD, Row> ByItemData(std::vector<Row> rows, DWORD (*data)(const Row&)) {
        std::map<DWORD, Row> map;
        for (Row& row : rows) map.emplace(data(row), std::move(row));
        return map;
    }

private:
    void ApplyDisplaySettings();
    void OnItemSelected(wxListEvent& event);
    void OnEndLabelEdit(wxListEvent& event);
    void OnColumnClick(wxListEvent& event);
    void OnListKeyDown(wxListEvent& event);
    void OnSetFocus(wxFocusEvent& event);
    static int wxCALLBACK CompareCallback(wxIntPtr a, wxIntPtr b, wxIntPtr list);
    // Print, direct print, print preview and export (set_list_print.cpp).
    void BindPrintCommands();
    bool MakePrintJob(ListPrintJob* job);
    void OnPrint(wxCommandEvent& event);
    void OnPrintPreview(wxCommandEvent& event);
    void OnFileExport(wxCommandEvent& event);

private:
    ISetListDocument& m_doc;
    Traits m_traits;
    std::vector<SetListColumn> m_columns;
    wxImageList m_imageList;
    wxFont m_font;
    int m_nSelItem = -1;
    int m_nSortColumn = -1;
    bool m_bUpdating = false;
    wxPoint m_scrollBefore;
    std::unique_ptr<CListHoverSelect> m_pHover;
    std::unique_ptr<CListDragDrop> m_pDragDrop;
};
