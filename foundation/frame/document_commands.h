// The one translation between the program's File command numbers and the
// stock ids that wxWidgets' document manager answers. Menus, toolbars and
// accelerators carry the program's numbers; the main frame hands a command of
// this table to the document manager under its stock id.
#pragma once

namespace document_commands {

// The stock id of a program command (its number, not a wx id), or 0 when
// the document manager does not answer it.
int StockIdOf(int command);
// The program command of a stock id, or 0.
int CommandOf(int stockId);

}  // namespace document_commands
