// Linked into every test program: a text id without a text fails the test
// that loaded it instead of showing an empty text.
#include <gtest/gtest.h>

#include "res/string_table.h"

namespace {

void FailOnMissingText(unsigned id) { ADD_FAILURE() << "the string table has no text with the id " << id; }

const bool g_installed = (res::SetMissingTextHandler(FailOnMissingText), true);

}  // namespace
