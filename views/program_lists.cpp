/*
 * Shows the document's programs as report rows and keeps them in step with it. Each row carries
 * its program key as item data, and updates, sorting and the report find records through that key.
 * A general or program hint rebuilds the rows, while a usage hint rewrites one column in place.
 * Sorting works on a snapshot taken by PrepareSort, except for the use, which the document counts
 * live. The report walks the rows on screen and so keeps their current order.
 */
#include "views/program_lists.h"

#include "views/program_type_question.h"

#include "foundation/frame/frame_ids.h"
#include "views/type_codes.h"

namespace {

enum : UINT { IDS_PROGRAM = 58027, IDS_TYPE = 58176, IDS_USED = 58134 };

std::vector<SetListColumn> ProgramColumns(bool withTypes) {
    // The order here fixes the column numbers used elsewhere: the use is zero-based column 2 with
    // types and 1 without.
    if (withTypes) return {{IDS_PROGRAM, 67, 12}, {IDS_TYPE, 69, 4}, {IDS_USED, 68, 5}};
    return {{IDS_PROGRAM, 67, 12}, {IDS_USED, 68, 5}};
}

// A key without a record sorts after every type.
constexpr DWORD kMissingType = 4;

}  // namespace

CProgramListView::CProgramListView(wxWindow* parent, ISetListDocument& doc, bool withTypes)
    : CSetListView(parent, doc, {SetListKind::Programs, HINT_SELECTION, true, 5, withTypes},
                   ProgramColumns(withTypes)),
      m_bWithTypes(withTypes) {
    GetMainWindow()->Bind(wxEVT_LEFT_DCLICK, &CProgramListView::OnDoubleClick, this);
}

void CProgramListView::Refill() {
    const int current = CurrentObject();
    BeginRefill();
    for (const SetProgramRow& program : Doc().ReadProgramRows()) {
        const long row = AppendRow(program.key, wxString::FromUTF8(program.name), program.key == current);
        int column = 1;
        if (m_bWithTypes) SetItem(row, column++, wxString::FromUTF8(ProgramTypeCode(program.type)));
        SetItem(row, column, wxString::Format("%d", program.usage));
    }
    EndRefill();
}

void CProgramListView::UpdateList(DWORD hint) {
    if (hint == HINT_ALL || hint == HINT_PROGRAMS) {
        Refill();
    } else if (hint == HINT_PROGRAMUSAGE) {
        // Zero-based for SetItem, whereas CompareRows counts the same column from one, as 3 or 2.
        // Rows keep their place here, even in a list sorted by use.
        const int column = m_bWithTypes ? 2 : 1;
        for (const SetProgramRow& program : Doc().ReadProgramRows()) {
            const long row = FindRow(program.key);
            if (row >= 0) SetItem(row, column, wxString::Format("%d", program.usage));
        }
    }
}

void CProgramListView::OnDoubleClick(wxMouseEvent& event) {
    event.Skip();
    // The first click selected the row under the mouse: the command opens
    // the definition of the current program, wherever the click was.
    wxCommandEvent command(wxEVT_MENU, ID_PROGRAM_DEFINE);
    command.SetEventObject(this);
    ProcessWindowEvent(command);
}

void CProgramListView::PrepareSort() {
    m_sortRows =
        ByItemData<SetProgramRow>(Doc().ReadProgramRows(), [](const SetProgramRow& r) -> DWORD { return r.key; });
}

// sortValue is the one-based column, negative for descending. With -1 the keys are swapped before
// the lookup, so the name comparison runs in reverse.
int CProgramListView::CompareRows(DWORD a, DWORD b, int sortValue) {
    const int column = std::abs(sortValue);
    if (column == 0) return 0;
    if (sortValue < 0) std::swap(a, b);
    const auto ra = m_sortRows.find(a), rb = m_sortRows.find(b);
    const bool byUsage = column == (m_bWithTypes ? 3 : 2);
    if (column == 1) {
        if (ra == m_sortRows.end() || rb == m_sortRows.end()) return 0;
        return CompareNames(ra->second.name, rb->second.name);
    }
    if (byUsage) return Doc().CountProgramUse(static_cast<WORD>(a)) - Doc().CountProgramUse(static_cast<WORD>(b));
    // With kMissingType a vanished program compares as 4, so against a type 0 program the result
    // is 4 and it sorts behind.
    const DWORD ta = ra == m_sortRows.end() ? kMissingType : ra->second.type;
    const DWORD tb = rb == m_sortRows.end() ? kMissingType : rb->second.type;
    return static_cast<int>(ta) - static_cast<int>(tb);
}

ListReport CProgramListView::ReadReport() {
    ListReport report;
    report.kind = m_bWithTypes ? ListReportKind::GPrograms : ListReportKind::Programs;
    std::map<DWORD, SetProgramRow> programs;
    for (SetProgramRow& p : Doc().ReadProgramRows()) programs.emplace(p.key, std::move(p));
    for (long row = 0; row < GetItemCount(); ++row) {
        const auto found = programs.find(static_cast<DWORD>(GetItemData(row)));
        // A row whose program has left the document is dropped from the report.
        if (found == programs.end()) continue;
        report.programs.push_back({GetItemText(row).ToStdString(wxConvUTF8), found->second.type, found->second.data});
    }
    return report;
}

bool CProgramListView::ChoosePrintType(int* type) {
    // The list without types asks nothing: the comma expression stores the hourly type and yields
    // true.
    if (!m_bWithTypes) return *type = PROGTYPE_HOURS, true;
    return AskProgramTypeToPrint(this, type);
}
