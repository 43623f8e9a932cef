// The question for the program type before a G program list prints. The
// program-type dialog answers it once the set windows install it; until
// then the hourly programs print.
#pragma once

class wxWindow;

// true with *type (0-3) chosen; false when the user cancelled.
using ProgramTypeQuestion = bool (*)(wxWindow* parent, int* type);

// Installs the question; returns the one installed before.
ProgramTypeQuestion SetProgramTypeQuestion(ProgramTypeQuestion question);
bool AskProgramTypeToPrint(wxWindow* parent, int* type);
