// What the units answer, as the program takes it in: a G-family document
// with one unit at bus address 1 opens its link on a pseudo-terminal, and
// every request the link sends is answered with the next answer the input
// describes, written in pieces whose size the input's first byte chooses.
// The answers go through the link's checks into the unit's memory image and
// into the document's archive records.
//
// After the first byte the input is a list of answers, each
//   [how] [code] [length lo] [length hi] [length bytes]
// where how & 3 chooses: 0 the answer the request asks for (a read gets 'U'
// with the requested address and the bytes as its data, a write 'V', a test
// 'C', a message poll 'M' with the bytes), 1 a frame of the given code and
// the bytes as its payload, 2 the same with a broken CRC, 3 the bytes
// alone, unframed. how & 4 sends the frame from another bus address.
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "config/archive_sink.h"
#include "config/doc_host.h"
#include "config/g_kavrel_set_doc.h"
#include "links/mzrl_frame.h"
#include "links/mzrl_link.h"
#include "platform/clock.h"
#include "platform/program_folder.h"
#include "units/unit_lock.h"
#include "testsupport/fake_unit_host.h"
#include "testsupport/pty_peer.h"
#include "testsupport/quiet_doc_host.h"
#include "testsupport/sim_mzrl_unit.h"

namespace {

using testsupport::Bytes;

constexpr BYTE kUnitAddress = 1;
constexpr DWORD kReplyTimeoutMs = 10;
// Answers per input: enough for a poll round, bounded so that an input
// cannot run for long.
constexpr int kMaxAnswers = 48;

// Touches every value handed on, so that a record read past its answer is
// seen by the address sanitizer.
class TouchingSink : public IArchiveSink {
public:
    BOOL LogEvent(const char*, WORD, WORD, WORD) override { return TRUE; }
    BOOL AddArchiveRecord(const char*, WORD, BYTE, const WORD* values, UINT count) override {
        return Touch(values, count);
    }
    BOOL AddArchiveRecordAt(const char*, WORD, const BYTE when[4], BYTE, const WORD* values, UINT count) override {
        volatile BYTE sum = static_cast<BYTE>(when[0] + when[1] + when[2] + when[3]);
        (void)sum;
        return Touch(values, count);
    }

private:
    static BOOL Touch(const WORD* values, UINT count) {
        volatile WORD sum = 0;
        for (UINT i = 0; i < count; ++i) sum = static_cast<WORD>(sum + values[i]);
        return TRUE;
    }
};

// The last request frame among the bytes the link wrote.
struct RequestFinder : CMzrlParser::Sink {
    void OnFrame(const MzrlRxFrame& frame) override {
        found = true;
        code = static_cast<BYTE>(frame.code);
        payload.assign(frame.payload, frame.payload + frame.payloadLength);
    }
    void OnFrameEnd() override {}
    bool found = false;
    BYTE code = 0;
    Bytes payload;
};

struct Answer {
    BYTE how = 0;
    BYTE code = 0;
    Bytes bytes;
};

std::vector<Answer> ReadAnswers(const uint8_t* data, size_t size) {
    std::vector<Answer> answers;
    size_t at = 0;
    while (at + 4 <= size && answers.size() < kMaxAnswers) {
        Answer a;
        a.how = data[at];
        a.code = data[at + 1];
        const size_t length = std::min<size_t>(data[at + 2] | data[at + 3] << 8, size - at - 4);
        a.bytes.assign(data + at + 4, data + at + 4 + length);
        answers.push_back(std::move(a));
        at += 4 + length;
    }
    return answers;
}

Bytes Le16(WORD v) { return {static_cast<BYTE>(v), static_cast<BYTE>(v >> 8)}; }

Bytes AnswerBytes(const Answer& a, const RequestFinder& request) {
    const BYTE src = (a.how & 4) ? static_cast<BYTE>(kUnitAddress + 1 + (a.code & 7)) : kUnitAddress;
    switch (a.how & 3) {
        case 0: {
            Bytes payload;
            BYTE code = MZRL_RSP_ACK;
            const WORD address = request.payload.size() >= 2 ? static_cast<WORD>(request.payload[0] | request.payload[1] << 8) : 0;
            switch (request.code) {
                case MZRL_CMD_READ:
                    code = MZRL_RSP_DATA;
                    payload = Le16(address);
                    payload.push_back(a.code);
                    break;
                case MZRL_CMD_WRITE:
                    code = MZRL_RSP_WRITTEN;
                    payload = Le16(address);
                    break;
                case MZRL_CMD_TEST:
                    code = MZRL_RSP_STATUS;
                    break;
                case MZRL_CMD_MESSAGE_POLL:
                    code = MZRL_RSP_MESSAGE;
                    break;
                default:
                    break;
            }
            payload.insert(payload.end(), a.bytes.begin(), a.bytes.end());
            if (payload.size() > MZRL_MAX_PAYLOAD) payload.resize(MZRL_MAX_PAYLOAD);
            return testsupport::MzrlUnitFrame(src, code, payload);
        }
        case 1:
        case 2: {
            Bytes payload = a.bytes;
            if (payload.size() > MZRL_MAX_PAYLOAD) payload.resize(MZRL_MAX_PAYLOAD);
            return testsupport::MzrlUnitFrame(src, a.code, payload, 0, (a.how & 3) == 2);
        }
        default:
            return a.bytes;
    }
}

// The request the link wrote since the last answer; false when none began
// within the first wait (the link has nothing more to ask, or gave up).
bool NextRequest(testsupport::CPtyPeer& pty, RequestFinder* request, DWORD firstWaitMs) {
    std::vector<BYTE> read(MZRL_BUFFER_SIZE);
    CMzrlParser parser;
    DWORD verdict = MZRL_RX_NONE;
    *request = RequestFinder{};
    std::size_t got = 0;
    int waitMs = static_cast<int>(firstWaitMs);
    while (!request->found || parser.InFrame()) {
        if (got >= read.size()) return false;
        const int n = pty.Read(read.data() + got, read.size() - got, waitMs);
        if (n <= 0) return false;
        parser.Feed(read.data(), got, static_cast<std::size_t>(n), false, &verdict, *request);
        got = parser.InFrame() ? got + static_cast<std::size_t>(n) : 0;
        waitMs = static_cast<int>(kReplyTimeoutMs);
    }
    return true;
}

struct Environment {
    Environment() {
        char pattern[] = "/tmp/zolvanta-fuzz-XXXXXX";
        if (!mkdtemp(pattern)) std::abort();
        folder = pattern;
        platform::SetProgramFolder(folder);
        platform::SetClock(nullptr);
        SetArchiveSink(&sink);
    }
    ~Environment() {
        SetArchiveSink(nullptr);
        rmdir(folder.c_str());
    }
    std::string folder;
    testsupport::FakeUnitHost unitHost;
    TouchingSink sink;
    testsupport::QuietDocHost host;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Environment environment;
    if (size == 0) return 0;
    const std::size_t piece = data[0] == 0 ? 1 : data[0];
    const std::vector<Answer> answers = ReadAnswers(data + 1, size - 1);

    testsupport::CPtyPeer pty;
    CGKavrelSetDoc doc(&environment.host);
    auto* unit = new CGControlUnit;
    unit->m_wAddress = kUnitAddress;
    doc.AddUnit(0, unit);
    doc.m_strPort = pty.SlavePath();
    doc.m_nBaudRate = 115200;
    doc.m_nResponseTimeout = kReplyTimeoutMs;
    doc.m_nDelayBeforeSend = 0;
    doc.m_nAccessPeriod = 60000;
    doc.m_nForbiddenBand = 0;
    doc.m_bArchActual = TRUE;
    doc.m_bArchConsumption = TRUE;
    doc.m_bArchAverage = TRUE;
    doc.m_bArchControl = TRUE;
    doc.m_bConfigured = TRUE;
    if (!doc.OpenLink()) std::abort();  // the harness itself is broken

    RequestFinder request;
    for (const Answer& answer : answers) {
        if (!NextRequest(pty, &request, 3 * kReplyTimeoutMs)) {
            // The round is over and nothing is left to read: everything is
            // read again, as after connecting.
            {
                CUnitLock lock(unit->Mutex());
                if (lock) unit->MarkAllBlocks(BLOCK_READ);
            }
            doc.WakeLink();
            if (!NextRequest(pty, &request, 20 * kReplyTimeoutMs)) break;
        }
        const Bytes bytes = AnswerBytes(answer, request);
        for (std::size_t from = 0; from < bytes.size(); from += piece)
            pty.Write(bytes.data() + from, std::min(piece, bytes.size() - from));
    }
    doc.CloseLink();
    return 0;
}
