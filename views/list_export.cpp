/*
 * Turns a list report into the text of a tab-separated export. ListExportLines builds the heading
 * lines and the rows as fields, by report kind; ListExportText joins them, replaces characters
 * that would break the layout and converts the whole text from UTF-8 to code page 1250 at the end.
 * Room and group rows carry their fixed cells and then the week's program names; program rows
 * carry a name and 24 hourly values.
 */
#include "views/list_export.h"

#include <string_view>

#include "platform/cp1250.h"
#include "res/string_table.h"

namespace {

std::string Text(unsigned id) { return std::string(res::LoadString(id)); }

// The first line of the room lists: empty fields, then the heading.
std::vector<std::string> AssignedHeading(int fixedColumns) {
    std::vector<std::string> line(fixedColumns);
    line.push_back(Text(IDS_LIST_ASSIGNED));
    return line;
}

void AppendWeekdayNames(std::vector<std::string>& line) {
    // Needs the seven day names to have consecutive string numbers, starting with Monday.
    for (unsigned d = 0; d < 7; ++d) line.push_back(Text(IDS_LIST_MONDAY + d));
}

void AppendRows(const ListReport& report, std::vector<std::vector<std::string>>& lines) {
    for (const ListReportRow& row : report.rows) {
        std::vector<std::string> line = row.cells;
        line.insert(line.end(), row.week.begin(), row.week.end());
        lines.push_back(std::move(line));
    }
}

std::vector<std::string> HoursHeading() {
    std::vector<std::string> first{Text(IDS_LIST_PROGRAM)};
    first.resize(9);
    // Field 8 stands above hour 7, since HoursLine puts hour 0 into field 1.
    first[8] = Text(IDS_LIST_HOURS_VALUES);
    return first;
}

std::vector<std::string> HoursLine() {
    std::vector<std::string> line{""};
    for (int h = 0; h < 24; ++h) line.push_back(std::to_string(h));
    return line;
}

void AppendField(std::string& out, std::string_view field) {
    // A tab or line break inside a name would start a new field or line, so it becomes a space.
    // Bytes can be taken singly because these codes never occur inside a multi-byte UTF-8
    // character.
    for (char c : field) out += (c == '\t' || c == '\r' || c == '\n') ? ' ' : c;
}

}  // namespace

// The pointers lead into report.programs and last only as long as that vector is unchanged.
std::vector<const ListReportProgram*> ProgramsOfType(const ListReport& report, DWORD type) {
    std::vector<const ListReportProgram*> programs;
    for (const ListReportProgram& p : report.programs)
        if (p.type == type) programs.push_back(&p);
    return programs;
}

std::vector<std::vector<std::string>> ListExportLines(const ListReport& report) {
    std::vector<std::vector<std::string>> lines;
    switch (report.kind) {
        case ListReportKind::Groups: {
            std::vector<std::string> first{Text(IDS_LIST_GROUP), "", "", Text(IDS_LIST_ASSIGNED)};
            lines.push_back(first);
            std::vector<std::string> second{""};
            AppendWeekdayNames(second);
            lines.push_back(second);
            AppendRows(report, lines);
            break;
        }
        case ListReportKind::GRooms:
        case ListReportKind::Rooms: {
            // Five empty fields put the heading into field 5: above Tuesday when four fixed
            // columns precede the weekdays (GRooms), above Wednesday when three do (Rooms).
            lines.push_back(AssignedHeading(5));
            std::vector<std::string> second;
            if (report.kind == ListReportKind::GRooms)
                second = {Text(IDS_LIST_DEVICE), Text(IDS_LIST_TYPE), Text(IDS_LIST_POSITION), Text(IDS_LIST_GROUP)};
            else
                second = {Text(IDS_LIST_ROOM), Text(IDS_LIST_POSITION), Text(IDS_LIST_GROUP)};
            AppendWeekdayNames(second);
            lines.push_back(second);
            AppendRows(report, lines);
            break;
        }
        case ListReportKind::GPrograms:
        case ListReportKind::Programs: {
            lines.push_back(HoursHeading());
            lines.push_back(HoursLine());
            const bool shown = report.kind == ListReportKind::GPrograms;
            for (const ListReportProgram& p : report.programs) {
                // With GPrograms, programs of types other than PROGTYPE_HOURS get no line; with
                // Programs every type does, its values as plain numbers.
                if (shown && p.type != PROGTYPE_HOURS) continue;
                std::vector<std::string> line{p.name};
                for (int h = 0; h < 24; ++h)
                    line.push_back(shown ? FormatProgramValue(PROGTYPE_HOURS, p.data[h]) : std::to_string(p.data[h]));
                lines.push_back(std::move(line));
            }
            break;
        }
    }
    return lines;
}

std::string ListExportText(const ListReport& report) {
    std::string text;
    for (const auto& line : ListExportLines(report)) {
        for (size_t i = 0; i < line.size(); ++i) {
            if (i) text += '\t';
            AppendField(text, line[i]);
        }
        text += "\r\n";
    }
    return platform::Utf8ToCp1250(text);
}

std::string ListExportTitle(ListReportKind kind) {
    switch (kind) {
        case ListReportKind::Groups: return Text(IDS_LIST_TITLE_GROUPS);
        case ListReportKind::GRooms:
        case ListReportKind::Rooms: return Text(IDS_LIST_TITLE_ROOMS);
        default: return Text(IDS_LIST_TITLE_PROGRAMS);
    }
}
