// Why a dialog refuses its values on OK: the control to put right and
// either the number range it must keep or a message of its own.
#pragma once

#include <string>

#include "platform/win_types.h"

struct DialogRefusal {
    int controlId = 0;  // 0: the values are accepted
    // A number outside min..max (messageId 0): the range message.
    long min = 0, max = 0;
    // Else the string id of the message, formatted with detail when it
    // takes one.
    UINT messageId = 0;
    std::string detail;

    explicit operator bool() const { return controlId != 0; }
    static DialogRefusal Range(int control, long min, long max) { return {control, min, max, 0, {}}; }
    static DialogRefusal Message(int control, UINT id, std::string detail = {}) {
        return {control, 0, 0, id, std::move(detail)};
    }
};
