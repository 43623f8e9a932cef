// What a report list of a set window prints and exports: its rows in the
// list's current order with the texts of their cells, the program names of
// each weekday, or the programs with their values. The list reads it from
// its control and its document; printing and export work on it alone.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "platform/win_types.h"
#include "units/program.h"

// Texts of the printed and exported lists.
enum : unsigned {
    IDS_LIST_PROGRAM = 58027,
    IDS_LIST_ROOM = 58034,
    IDS_LIST_POSITION = 58035,
    IDS_LIST_GROUP = 58036,
    IDS_LIST_MONDAY = 58040,  // to Sunday 58046
    IDS_LIST_ASSIGNED = 58053,
    IDS_LIST_PAGE_FOOTER = 58135,
    IDS_LIST_HOURS_VALUES = 58152,
    IDS_LIST_TITLE_PROGRAMS = 58159,
    IDS_LIST_TITLE_GROUPS = 58160,
    IDS_LIST_TITLE_ROOMS = 58161,
    IDS_LIST_SWITCH_ON = 58166,
    IDS_LIST_SWITCH_OFF = 58167,
    IDS_LIST_TYPE = 58176,
    IDS_LIST_DEVICE = 58177,
    IDS_LIST_TIME_VALUES = 58189,
    IDS_LIST_TIME_STATES = 58190,
    IDS_LIST_SEGMENT = 58191,
};

enum class ListReportKind {
    Groups,      // both families: name
    GRooms,      // G devices: name, type, position, group
    Rooms,       // older rooms: name, position, group
    GPrograms,   // G programs of all four types
    Programs,    // older programs: 24 raw hourly values
};

// A group, room or device.
struct ListReportRow {
    // The cells of the list's fixed columns, in the kind's column order.
    std::vector<std::string> cells;
    // Program names from Monday to Sunday.
    std::array<std::string, 7> week;
};

struct ListReportProgram {
    std::string name;
    DWORD type = PROGTYPE_HOURS;
    std::array<BYTE, kProgramBytes> data{};
};

struct ListReport {
    ListReportKind kind = ListReportKind::Groups;
    std::vector<ListReportRow> rows;
    std::vector<ListReportProgram> programs;
};

// The programs of one type, in the report's order.
std::vector<const ListReportProgram*> ProgramsOfType(const ListReport& report, DWORD type);
