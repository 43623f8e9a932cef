/*
 * Checks the rules behind the settings dialogs without opening a window: values are loaded from a
 * Settings record, changed, checked and stored back, and the refusal or the record is then
 * examined. The archiving tests do the same for the functions that enable controls and map periods
 * to list entries. Nothing here reads or writes the settings file.
 */
#include "foundation/settings/archiving_dialog_values.h"
#include "foundation/settings/settings_dialog_values.h"

#include <gtest/gtest.h>

#include "res/string_table.h"

TEST(SettingsDialogValues, NumbersOutsideTheirRangeAreRefusedAtTheirField) {
    // The ids are written as literals, so a changed constant in the header shows up here. 0 can
    // stand for accepted because an empty refusal has controlId 0.
    struct Case {
        const char* what;
        long value;
        int refusedAt;  // 0: accepted
    } cases[] = {
        {"graph", 3, 0},      {"graph", 15, 0},      {"graph", 2, 1058},     {"graph", 20, 1058},
        {"temp", 5, 0},       {"temp", 32, 0},       {"temp", 4, 1110},      {"temp", 33, 1110},
        {"port", 1025, 0},    {"port", 65535, 0},    {"port", 1024, 544},    {"port", 65536, 544},
    };
    const Settings defaults;
    for (const Case& c : cases) {
        DialogRefusal refusal;
        if (std::string(c.what) == "graph") {
            DisplayDialogValues v = LoadDisplayValues(defaults);
            // The other entries keep valid defaults, so a refusal can come just from the value
            // under test.
            v.graphSize = c.value;
            refusal = CheckDisplayValues(v);
        } else if (std::string(c.what) == "temp") {
            refusal = CheckGeneralValues({c.value});
        } else {
            NetworkDialogValues v = LoadNetworkValues(defaults);
            v.port = c.value;
            refusal = CheckNetworkValues(v);
        }
        EXPECT_EQ(refusal.controlId, c.refusedAt) << c.what << " " << c.value;
        if (c.refusedAt) {
            EXPECT_EQ(refusal.messageId, 0u);  // the range message
            // The refusal must carry the bounds it was judged by: for graph size 20 they are 3 and
            // 15, and 20 lies above 15.
            EXPECT_TRUE(c.value < refusal.min || c.value > refusal.max);
        }
    }
}

TEST(SettingsDialogValues, PermittedClientListMustParse) {
    NetworkDialogValues v = LoadNetworkValues(Settings{});
    EXPECT_EQ(v.permittedClients, "127.0.0.1");
    // A range, a comma followed by a space, and an empty list must all parse.
    for (const char* good : {"127.0.0.1", "10.0.0.0/8, 192.168.1.7", ""}) {
        v.permittedClients = good;
        EXPECT_FALSE(CheckNetworkValues(v)) << good;
    }
    // The first entry is valid, so the detail must name the second one alone: 300 exceeds the 255
    // an IPv4 octet can hold.
    v.permittedClients = "10.0.0.1;10.0.0.300";
    const DialogRefusal refusal = CheckNetworkValues(v);
    EXPECT_EQ(refusal.controlId, IDC_NETWORK_PERMITTED);
    EXPECT_EQ(refusal.detail, "10.0.0.300");
    EXPECT_TRUE(res::HasString(refusal.messageId));
}

TEST(SettingsDialogValues, StoringMarksTheSettingsChangedAndKeepsOtherFields) {
    Settings s;
    // Neither dialog edits this field, so it must still be 77 after both stores.
    s.nArchWindow = 77;
    NetworkDialogValues net = LoadNetworkValues(s);
    net.port = 4000;
    net.function = 1;
    net.permittedClients = "10.1.0.0/16";
    StoreNetworkValues(net, s);
    EXPECT_TRUE(s.bConfigDirty);
    EXPECT_EQ(s.nNetPort, 4000);
    EXPECT_EQ(s.nNetFunction, 1);
    EXPECT_EQ(s.strPermittedClients, "10.1.0.0/16");

    DisplayDialogValues display = LoadDisplayValues(s);
    display.graphSize = 9;
    display.backgroundFile = "/tmp/tile.bmp";
    display.backgroundMode = 2;
    StoreDisplayValues(display, s);
    EXPECT_EQ(s.nGraphSize, 9);
    EXPECT_EQ(s.strBackgroundFile, "/tmp/tile.bmp");
    EXPECT_EQ(s.nBackgroundMode, 2);
    EXPECT_EQ(s.nArchWindow, 77);
    EXPECT_EQ(LoadDisplayValues(s).autoSelectTime, s.nAutoSelectTime);
}

TEST(SettingsDialogValues, AdministratorEntriesMustBeEqual) {
    EXPECT_FALSE(CheckAdminEntries("tajne", "tajne"));
    // Differs in the case of one letter, which is enough for a refusal.
    const DialogRefusal refusal = CheckAdminEntries("tajne", "Tajne");
    EXPECT_EQ(refusal.messageId, IDS_ADMIN_RETYPE_DIFFERS);
}

TEST(ArchivingDialogValues, SwitchesEnableTheirControls) {
    // The rows separate the conditions: average follows extended alone, while back-fill needs
    // desired and extended together, as the last two rows show.
    struct Case {
        BOOL actual, desired, consumption, extended;
        ArchivingEnables expected;
    } cases[] = {
        {TRUE, TRUE, TRUE, TRUE, {true, true, true, true, true}},
        {TRUE, TRUE, TRUE, FALSE, {true, true, true, false, false}},   // older family
        {FALSE, FALSE, FALSE, TRUE, {false, false, false, true, false}},  // no desired: no back-fill
        {FALSE, TRUE, FALSE, TRUE, {false, true, false, true, true}},
    };
    for (const Case& c : cases) {
        ArchivingDialogValues v;
        v.actual = c.actual;
        v.desired = c.desired;
        v.consumption = c.consumption;
        v.extended = c.extended;
        const ArchivingEnables e = ArchivingControlStates(v);
        EXPECT_EQ(e.periodActual, c.expected.periodActual);
        EXPECT_EQ(e.periodDesired, c.expected.periodDesired);
        EXPECT_EQ(e.periodConsumption, c.expected.periodConsumption);
        EXPECT_EQ(e.average, c.expected.average);
        EXPECT_EQ(e.backfill, c.expected.backfill);
    }
}

TEST(ArchivingDialogValues, PeriodsMapToTheirListEntries) {
    const DWORD periods[] = {5, 10, 15, 20, 30, 60};
    // The table above must have at least kArchivingPeriodCount entries, in the order of the list.
    for (int i = 0; i < kArchivingPeriodCount; ++i) {
        EXPECT_EQ(ArchivingPeriodIndex(periods[i]), i);
        EXPECT_EQ(ArchivingPeriodOfIndex(i), periods[i]);
    }
    EXPECT_EQ(ArchivingPeriodIndex(0), 0);
    // An unlisted period selects entry 0, which is 5; 45 is not rounded to 30 or 60.
    EXPECT_EQ(ArchivingPeriodIndex(45), 0);
}
