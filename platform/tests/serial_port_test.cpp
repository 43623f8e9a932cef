/*
 * Checks the serial port without hardware: a pseudo-terminal stands in for the line, with the port
 * opened on the slave's path and the test acting as the remote device on the master. Stored names
 * are turned into device paths first, then bad settings and bad devices are matched to their error
 * codes. The last tests move bytes in both directions, drop waiting input, and close the far end.
 */
#include "platform/serial_port.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

using namespace platform;

namespace {

// A pseudo-terminal pair; the port under test opens the slave by its path.
struct Pty {
    // -1 marks an end that is not open, and the destructor skips it. A test that closes an end
    // itself has to put -1 back.
    int master = -1, slave = -1;
    std::string path;
    Pty() {
        char name[128];
        // If openpty fails the path stays empty, which a test can check before it opens the port.
        if (openpty(&master, &slave, name, nullptr, nullptr) == 0) path = name;
    }
    ~Pty() {
        if (master >= 0) close(master);
        if (slave >= 0) close(slave);
    }
};

}  // namespace

TEST(SerialPort, DevicePathOfStoredNames) {
    EXPECT_EQ(SerialDevicePath("COM1"), "/dev/ttyS0");
    // COM numbers start at 1 and ttyS numbers at 0, so COM12 becomes ttyS11. COM0 would have no
    // device and gives an empty path.
    EXPECT_EQ(SerialDevicePath("COM12"), "/dev/ttyS11");
    EXPECT_EQ(SerialDevicePath("/dev/pts/3"), "/dev/pts/3");
    EXPECT_EQ(SerialDevicePath("ttyUSB0"), "/dev/ttyUSB0");
    EXPECT_EQ(SerialDevicePath("pts/3"), "/dev/pts/3");
    EXPECT_EQ(SerialDevicePath("COM0"), "");
    EXPECT_EQ(SerialDevicePath(""), "");
    // A name that would lead out of /dev is refused with an empty path.
    EXPECT_EQ(SerialDevicePath("../etc/passwd"), "");
    // Not a COM number: an ordinary device name.
    EXPECT_EQ(SerialDevicePath("COMX"), "/dev/COMX");
}

TEST(SerialPort, SettingsLinuxCannotHaveFailBeforeTheDeviceIsOpened) {
    struct Case {
        BYTE dataBits, stopBits, parity;
        DWORD baud;
        SerialError expected;
    } cases[] = {
        {4, kStopBitsOne, kParityNone, 9600, SerialError::BadDataBits},
        {9, kStopBitsOne, kParityNone, 9600, SerialError::BadDataBits},
        {8, kStopBitsOneAndHalf, kParityNone, 9600, SerialError::BadStopBits},
        {8, kStopBitsOne, 5, 9600, SerialError::BadParity},
        {8, kStopBitsOne, kParityNone, 12345, SerialError::BadBaud},
    };
    for (const Case& c : cases) {
        SerialSettings s;
        s.dataBits = c.dataBits;
        s.stopBits = c.stopBits;
        s.parity = c.parity;
        s.baud = c.baud;
        SerialError error = SerialError::None;
        // The device does not exist, so settings checked only after opening would give OpenFailed
        // instead of the expected error.
        EXPECT_EQ(OpenSerialPort("/nonexistent/port", s, &error), nullptr);
        EXPECT_EQ(error, c.expected) << int(c.dataBits) << " " << int(c.stopBits);
    }
}

TEST(SerialPort, OpenFailuresAreReported) {
    SerialError error = SerialError::None;
    EXPECT_EQ(OpenSerialPort("/nonexistent/port", SerialSettings{}, &error), nullptr);
    EXPECT_EQ(error, SerialError::OpenFailed);
    // This device can be opened but is not a terminal, which has its own error code.
    EXPECT_EQ(OpenSerialPort("/dev/null", SerialSettings{}, &error), nullptr);
    EXPECT_EQ(error, SerialError::NotTerminal);
}

TEST(SerialPort, RawBytesBothWaysOnAPseudoTerminalWithEveryParity) {
    // Relies on the parity constants being consecutive, from none to space.
    for (BYTE parity = kParityNone; parity <= kParitySpace; ++parity) {
        Pty pty;
        ASSERT_FALSE(pty.path.empty());
        SerialSettings s;
        s.baud = 115200;
        s.dataBits = parity == kParityNone ? 8 : 7;
        s.parity = parity;
        // Only mark parity gets two stop bits, so the CSTOPB check below sees the flag both set
        // and clear.
        s.stopBits = parity == kParityMark ? kStopBitsTwo : kStopBitsOne;
        SerialError error = SerialError::None;
        auto port = OpenSerialPort(pty.path, s, &error);
        ASSERT_NE(port, nullptr) << SerialErrorText(error);

        termios t{};
        // Both descriptors refer to the same terminal, so the settings the port made can be read
        // through the test's own slave end.
        ASSERT_EQ(tcgetattr(pty.slave, &t), 0);
        EXPECT_EQ(t.c_lflag & (ICANON | ECHO), 0u);
        // (A pty forces 8 bits without parity, but keeps the other flags.)
        EXPECT_EQ((t.c_cflag & CMSPAR) != 0, parity >= kParityMark);
        EXPECT_EQ((t.c_cflag & CSTOPB) != 0, parity == kParityMark);

        // Control characters pass unchanged: raw mode, no translation.
        const BYTE out[] = {0xAA, 0x0D, 0x0A, 0x11, 0x13, 0x00, 0xBB};
        ASSERT_TRUE(port->Write(out, sizeof out, 1000));
        EXPECT_TRUE(port->Drain(1000));
        BYTE got[16];
        ASSERT_EQ(read(pty.master, got, sizeof got), static_cast<ssize_t>(sizeof out));
        EXPECT_EQ(0, memcmp(got, out, sizeof out));

        // Nothing waiting: Read returns at once with 0.
        EXPECT_EQ(port->Read(got, sizeof got), 0);
        ASSERT_EQ(write(pty.master, out, sizeof out), static_cast<ssize_t>(sizeof out));
        pollfd p{port->ReadFd(), POLLIN, 0};
        // Read does not wait, so the test first waits until the bytes have reached the port's
        // side.
        ASSERT_EQ(poll(&p, 1, 5000), 1);
        EXPECT_EQ(port->InputQueue(), static_cast<int>(sizeof out));
        ASSERT_EQ(port->Read(got, sizeof got), static_cast<int>(sizeof out));
        EXPECT_EQ(0, memcmp(got, out, sizeof out));

        // The pty has no modem lines: switching is ignored, inputs read as on.
        port->SetDtr(false);
        port->SetRts(false);
        EXPECT_TRUE(port->Cts());
        EXPECT_TRUE(port->Dsr());
        EXPECT_FALSE(port->TakeLineError());
    }
}

TEST(SerialPort, PurgeDropsWaitingInputAndAClosedPeerReadsAsError) {
    Pty pty;
    auto port = OpenSerialPort(pty.path, SerialSettings{});
    ASSERT_NE(port, nullptr);
    const BYTE junk[] = {1, 2, 3};
    ASSERT_EQ(write(pty.master, junk, sizeof junk), 3);
    pollfd p{port->ReadFd(), POLLIN, 0};
    // The bytes must have arrived before the purge; otherwise a read of 0 would not show that
    // anything was dropped.
    ASSERT_EQ(poll(&p, 1, 5000), 1);
    port->Purge(true, true);
    BYTE got[8];
    EXPECT_EQ(port->Read(got, sizeof got), 0);

    close(pty.master);
    // Keeps the destructor from closing this number again, when it may already belong to another
    // file.
    pty.master = -1;
    // A lost peer gives -1, which a caller can tell from 0 for no input yet.
    EXPECT_EQ(port->Read(got, sizeof got), -1);
}
