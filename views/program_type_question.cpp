/*
 * Holds one question function for the whole process and asks it for a program type, answering type
 * 0 without one.
 */
#include "views/program_type_question.h"

namespace {

ProgramTypeQuestion g_question = nullptr;

}  // namespace

ProgramTypeQuestion SetProgramTypeQuestion(ProgramTypeQuestion question) {
    const ProgramTypeQuestion before = g_question;
    g_question = question;
    return before;
}

bool AskProgramTypeToPrint(wxWindow* parent, int* type) {
    *type = 0;
    return g_question ? g_question(parent, type) : true;
}
