// The monthly network log: every state change and error of the network
// sharing is appended as one line to LOG/LOG YYYY MM.TXT in the program
// folder. Any thread may log; one process-wide lock serialises the lines.
#pragma once

#include <string>

#include "platform/win_types.h"

// Formats one line (printf-style, UTF-8 text) and appends it with the local
// date and time in front. 1 when the line was written, 0 otherwise.
int LogWrite(const char* format, ...) __attribute__((format(printf, 1, 2)));

// "text - CODE=system text", prefixed by the connection index when index is
// not negative. code is an errno value; the log shows it as the matching
// Winsock error number so that logs of all installations read alike. Returns
// whether the system knows a text for the code.
BOOL NetLogError(int index, DWORD code, const char* text);

// A plain line, prefixed by the connection index when index is not negative.
int NetLogText(int index, const char* text);

// The Winsock error number that stands for an errno value (the value itself
// when there is none).
DWORD WinsockErrorCode(int errnoValue);

// The system's text for an errno value, control characters replaced by
// spaces; false (and an empty text) when the system has none.
bool SystemErrorText(int errnoValue, std::string* text);

// The full path of the log file for a month.
std::string NetLogFilePath(int year, int month);
