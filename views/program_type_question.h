// The question for the program type before a G program list prints. The
// set windows install their program-type dialog as the question; without
// one the hourly programs print.
#pragma once

class wxWindow;

// true with *type (0-3) chosen; false when the user cancelled.
using ProgramTypeQuestion = bool (*)(wxWindow* parent, int* type);

// Installs the question; returns the one installed before.
ProgramTypeQuestion SetProgramTypeQuestion(ProgramTypeQuestion question);
bool AskProgramTypeToPrint(wxWindow* parent, int* type);
