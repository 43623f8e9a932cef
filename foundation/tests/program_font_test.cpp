// The program font record of the settings and the wx font made from it.
#include <gtest/gtest.h>

#include <cstring>

#include "foundation/gui/program_font.h"

TEST(ProgramFont, FaceNameTravelsInWindows1250BothWays) {
    LOGFONT lf{};
    lf.lfHeight = -16;
    lf.lfWeight = 700;
    lf.lfItalic = 1;
    std::memcpy(lf.lfFaceName, "P\xEDsmo \x9A\xED\xF8" "e", 11);  // "Písmo šíře" as the file holds it
    const wxFont font = FontFromLogFont(lf);
    EXPECT_EQ(font.GetFaceName(), wxString::FromUTF8("Písmo šíře"));
    EXPECT_EQ(font.GetNumericWeight(), 700);
    EXPECT_EQ(font.GetStyle(), wxFONTSTYLE_ITALIC);

    LOGFONT back{};
    std::memset(back.lfFaceName, 'x', sizeof back.lfFaceName);
    StoreFontInLogFont(font, &back);
    EXPECT_STREQ(back.lfFaceName, "P\xEDsmo \x9A\xED\xF8" "e");
    EXPECT_EQ(back.lfWeight, 700);
    EXPECT_EQ(back.lfItalic, 1);
}

TEST(ProgramFont, AFaceNameLongerThanTheFieldIsCutWithItsZero) {
    const wxFont font(wxFontInfo(10).FaceName(wxString(40, 'A')));
    LOGFONT lf{};
    StoreFontInLogFont(font, &lf);
    EXPECT_EQ(std::strlen(lf.lfFaceName), sizeof lf.lfFaceName - 1);
}
