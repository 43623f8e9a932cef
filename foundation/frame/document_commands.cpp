#include "foundation/frame/document_commands.h"

#include <wx/defs.h>

#include "foundation/frame/frame_ids.h"

namespace document_commands {
namespace {

// A run of `count` consecutive commands and stock ids.
struct Row {
    int command;
    int stockId;
    int count = 1;
};

// The recent files: the list keeps six, wx numbers up to nine.
constexpr Row kTable[] = {
    {ID_FILE_NEW, wxID_NEW},
    {ID_FILE_OPEN, wxID_OPEN},
    {ID_FILE_CLOSE, wxID_CLOSE},
    {ID_FILE_SAVE, wxID_SAVE},
    {ID_FILE_SAVE_AS, wxID_SAVEAS},
    {ID_FILE_PRINT_SETUP, wxID_PRINT_SETUP},
    {ID_FILE_MRU_FILE1, wxID_FILE1, wxID_FILE9 - wxID_FILE1 + 1},
};

}  // namespace

int StockIdOf(int command) {
    for (const Row& row : kTable)
        if (command >= row.command && command < row.command + row.count) return row.stockId + command - row.command;
    return 0;
}

int CommandOf(int stockId) {
    for (const Row& row : kTable)
        if (stockId >= row.stockId && stockId < row.stockId + row.count) return row.command + stockId - row.stockId;
    return 0;
}

}  // namespace document_commands
