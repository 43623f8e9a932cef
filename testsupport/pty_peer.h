// The far end of a pseudo-terminal for simulated peers: the program under
// test opens SlavePath() as its serial port; the peer reads and writes the
// master side.
#pragma once

#include <cstddef>
#include <string>

#include "platform/win_types.h"

namespace testsupport {

class CPtyPeer {
public:
    CPtyPeer();  // throws std::runtime_error when no pty can be had
    ~CPtyPeer();
    CPtyPeer(const CPtyPeer&) = delete;
    CPtyPeer& operator=(const CPtyPeer&) = delete;

    const std::string& SlavePath() const { return slavePath_; }
    int MasterFd() const { return master_; }

    // What has arrived, waiting at most timeoutMs for the first byte; 0 on
    // time-out, -1 when the port side is gone.
    int Read(BYTE* buffer, std::size_t size, int timeoutMs);
    // Writes all bytes. With a baud rate, the bytes are paced at the line
    // rate (10 bit times per byte), as a real line delivers them.
    bool Write(const BYTE* data, std::size_t size, DWORD paceBaud = 0);

private:
    int master_ = -1;
    int slave_ = -1;  // kept open so that the master never sees a hang-up
    std::string slavePath_;
};

}  // namespace testsupport
