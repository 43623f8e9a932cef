/*
 * Checks three sets of rules without opening a window: splitting and joining a dial string,
 * refusing a pair of times, and wording a modem line's capabilities. The first two tests walk
 * tables of cases and print the row's input when a main comparison fails. The modem test changes
 * one capability record step by step, so each step builds on the values left by the one before.
 */
#include "config/comm_dialog_rules.h"

#include <gtest/gtest.h>

#include "res/string_table.h"

TEST(DialString, SplitsAtTheFirstAtSignAndJoinsBack) {
    struct Case {
        const char* dial;
        const char* phone;
        DWORD code;
        const char* joined;
    } cases[] = {
        {"0212345678@4321", "0212345678", 4321, "0212345678@4321"},
        {"0212345678", "0212345678", 0, "0212345678"},
        {"0212345678@0", "0212345678", 0, "0212345678"},  // code 0 gives the number alone
        {"", "", 0, ""},
        {"123@45@6", "123", 45, "123@45"},
        {"123@", "123", 0, "123"},
        {"123@x9", "123", 0, "123"},
    };
    for (const Case& c : cases) {
        const DialParts parts = SplitDialString(c.dial);
        EXPECT_EQ(parts.phone, c.phone) << c.dial;
        EXPECT_EQ(parts.accessCode, c.code) << c.dial;
        // The joined text need not equal the input: "123@45@6" splits into 123 and 45 and comes
        // back as "123@45".
        EXPECT_EQ(JoinDialString(parts), c.joined) << c.dial;
    }
}

TEST(CommDialogCheck, OlderFamilyRefusesAPeriodNotLongerThanTheBand) {
    struct Case {
        DWORD access, band;
        bool older;
        bool refused;
    } cases[] = {
        {0, 0, true, true},  {5, 5, true, true},   {4, 5, true, true},     {6, 5, true, false},
        {1, 0, true, false}, {0, 0, false, false}, {4, 5, false, false},
    };
    for (const Case& c : cases) {
        CommDialogValues v;
        v.accessSeconds = c.access;
        v.bandSeconds = c.band;
        const DialogRefusal refusal = CheckCommDialogValues(v, c.older);
        EXPECT_EQ(static_cast<bool>(refusal), c.refused) << c.access << " " << c.band << " " << c.older;
        if (c.refused) {
            // A refusal also carries the control it concerns and a message number that the string
            // table must hold.
            EXPECT_EQ(refusal.controlId, 1057);
            EXPECT_TRUE(res::HasString(refusal.messageId));
        }
    }
}

TEST(ModemLineTexts, DescribeWhatTheLineOffersAndMarkWhatIsUnknown) {
    ModemLineCaps caps;
    // The high word is the major version and the low word the minor one, so 0x00010004 further
    // down reads "1.4".
    caps.apiVersion = 0x00020000;
    caps.maxRate = 115200;
    caps.bearerModes = MODEM_BEARER_VOICE;
    caps.mediaModes = MODEM_MEDIA_DATAMODEM;
    caps.deviceClasses = {"comm", "COMM/DataModem"};
    ModemLineTexts t = DescribeModemLine(true, caps);
    EXPECT_EQ(t.apiVersion, "2.0");
    EXPECT_EQ(t.maxRate, "115200 B/s");
    EXPECT_EQ(t.mediaMode, "Modemová data");
    EXPECT_EQ(t.bearerMode, "Hlasový (telefon)");
    EXPECT_EQ(t.serialClass, "Ano");

    // With several bits set one text wins: data over voice, and mixed over data modem.
    caps.bearerModes = MODEM_BEARER_DATA | MODEM_BEARER_VOICE;
    caps.mediaModes = MODEM_MEDIA_MIXED | MODEM_MEDIA_DATAMODEM;
    caps.deviceClasses = {"comm"};
    t = DescribeModemLine(true, caps);
    EXPECT_EQ(t.bearerMode, "Neomezený datový (ISDN)");
    EXPECT_EQ(t.mediaMode, "Mixovaný (data i hlas)");
    EXPECT_EQ(t.serialClass, "Ne");

    // The class list still holds "comm" here, so the "?" comes from the version and not from an
    // empty list.
    caps.apiVersion = 0x00010004;
    caps.bearerModes = 0;
    caps.mediaModes = 0;
    t = DescribeModemLine(true, caps);
    EXPECT_EQ(t.apiVersion, "1.4");
    EXPECT_EQ(t.bearerMode, "Nepodporovaný");
    EXPECT_EQ(t.mediaMode, "Nepodporovaný");
    EXPECT_EQ(t.serialClass, "?");  // an older line lists no device classes

    t = DescribeModemLine(false, caps);
    for (const std::string* field : {&t.maxRate, &t.mediaMode, &t.bearerMode, &t.serialClass}) EXPECT_EQ(*field, "-");
}
