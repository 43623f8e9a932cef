/*
 * Checks the listing of serial devices against a throwaway folder tree that imitates the tty part
 * of sysfs, and the capability query against a fixed list of lines. The fixture builds the tree
 * before each test and deletes it afterwards, so the results don't depend on the ports of the
 * machine. The scan tests pass their folder as an argument, while the capability test installs a
 * line source that outlives the test body and is reset in teardown.
 */
#include "links/modem_lines.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <stdlib.h>

namespace fs = std::filesystem;

namespace {

class FakeSysfs : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the X characters in place, so this has to be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/modem_lines_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root_ = pattern;
        fs::create_directories(root_ / "class/tty");
    }
    void TearDown() override {
        // With an error code remove_all reports a failed deletion without throwing, so the line
        // source below is still reset.
        std::error_code ec;
        fs::remove_all(root_, ec);
        SetModemLineSource(nullptr);
    }
    // A tty entry; type < 0 writes no type file; device false: a virtual one.
    void Tty(const std::string& name, bool device, int type = -1) {
        const fs::path entry = root_ / "class/tty" / name;
        fs::create_directories(entry);
        if (device) fs::create_directories(entry / "device");
        if (type >= 0) std::ofstream(entry / "type") << type << "\n";
    }
    // A USB serial device whose interface node lies below the USB device
    // that carries the product name.
    void UsbTty(const std::string& name, const std::string& product) {
        // The path is fixed, so a second call in one test would overwrite the first product name.
        const fs::path usb = root_ / "devices/usb1/1-1";
        fs::create_directories(usb / "1-1:1.0" / name);
        std::ofstream(usb / "product") << product << "\n";
        const fs::path entry = root_ / "class/tty" / name;
        fs::create_directories(entry);
        fs::create_symlink(usb / "1-1:1.0" / name, entry / "device");
    }
    fs::path root_;
};

TEST_F(FakeSysfs, ListsSerialDevicesInNumericOrderWithoutPlaceholders) {
    Tty("tty0", false);
    Tty("ptmx", false);
    Tty("ttyS0", true, 4);
    Tty("ttyS1", true, 0);  // 8250 slot without a port
    Tty("ttyS10", true, 4);
    Tty("ttyS2", true, 4);
    UsbTty("ttyUSB0", "USB Modem");

    // Three of the seven entries must drop out: tty0 and ptmx have no device node, and ttyS1 has
    // type 0. Plain text order would put ttyS10 before ttyS2.
    const auto lines = ScanSerialDevices((root_ / "class/tty").string(), "/dev");
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].path, "/dev/ttyS0");
    EXPECT_EQ(lines[1].path, "/dev/ttyS2");
    EXPECT_EQ(lines[2].path, "/dev/ttyS10");
    EXPECT_EQ(lines[3].path, "/dev/ttyUSB0");
    EXPECT_EQ(lines[0].name, "ttyS0");
    EXPECT_EQ(lines[3].name, "ttyUSB0 (USB Modem)");
}

TEST_F(FakeSysfs, MissingFolderGivesNoLines) {
    EXPECT_TRUE(ScanSerialDevices((root_ / "nothing").string()).empty());
}

TEST_F(FakeSysfs, CapabilitiesOfAModemLineAndLineNumbersBeyondTheList) {
    SetModemLineSource([] {
        return std::vector<ModemLineDevice>{{"ttyS0", "/dev/ttyS0"}, {"ttyUSB0 (Modem)", "/dev/ttyUSB0"}};
    });
    ASSERT_EQ(ModemLineDevices().size(), 2u);
    ModemLineCaps caps;
    ASSERT_TRUE(GetModemLineCaps(1, &caps));
    EXPECT_EQ(caps.name, "ttyUSB0 (Modem)");
    EXPECT_EQ(caps.bearerModes, static_cast<DWORD>(MODEM_BEARER_VOICE));
    EXPECT_EQ(caps.mediaModes, static_cast<DWORD>(MODEM_MEDIA_DATAMODEM));
    EXPECT_EQ(caps.maxRate, MODEM_DTE_RATE);
    EXPECT_GE(caps.apiVersion, 0x20000u);
    EXPECT_NE(std::find(caps.deviceClasses.begin(), caps.deviceClasses.end(), "comm/datamodem"),
              caps.deviceClasses.end());
    EXPECT_FALSE(GetModemLineCaps(2, &caps));  // the line count itself is no line
    EXPECT_FALSE(GetModemLineCaps(-1, &caps));
}

}  // namespace
