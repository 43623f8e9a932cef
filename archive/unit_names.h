// What the archive and event documents ask of the open configurations: the
// name of a unit and of its rooms or devices. The application answers from
// its open unit-set documents; tests answer with a table.
#pragma once

#include <string>
#include <vector>

#include "platform/win_types.h"

class IUnitNames {
public:
    virtual ~IUnitNames() = default;
    // The unit with the bus address in the open configuration called
    // configName (compared without regard to case): its name and its room or
    // device names; false when no open configuration has it.
    virtual bool FindUnitName(const std::string& configName, WORD address, std::string* name,
                              std::vector<std::string>* roomNames) = 0;
};
