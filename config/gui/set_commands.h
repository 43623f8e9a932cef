// The commands of the set windows' menus and the status panes they feed,
// answered by the document: wx routes a set window's commands from its child
// frame through the view to the document, where these handlers sit.
#pragma once

#include <memory>

class CSetDocAdapter;

// Binds the handlers to the document; the document keeps the result as long
// as it lives.
std::shared_ptr<void> BindSetCommands(CSetDocAdapter& document);
