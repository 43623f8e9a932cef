// String ids of the exception report and of the thread names that guarded
// thread bodies pass to the thread filter.
#pragma once

constexpr unsigned kTextThreadNotice = 12100;       // notice of a guarded thread, %s = its name
constexpr unsigned kTextProcessNotice = 12101;      // notice of the process-wide filter
constexpr unsigned kThreadNameForeign = 12102;      // any thread without a name of its own
constexpr unsigned kTextExceptionDetected = 12103;  // %s = 'SW'/'SYSTEM', %08X = address
constexpr unsigned kTextUnknownException = 12104;   // %08X = code
constexpr unsigned kTextAccessViolation = 12105;    // %s = 'WRITE'/'READ', %08X = address
constexpr unsigned kFirstCodeText = 12106;
constexpr unsigned kLastCodeText = 12125;

constexpr unsigned kThreadNameMainLoop = 12126;
constexpr unsigned kThreadNameMzrlLink = 12127;
constexpr unsigned kThreadNameAsciiLink = 12128;
constexpr unsigned kThreadNameArchiver = 12130;
constexpr unsigned kThreadNameGDocumentWorker = 12131;
constexpr unsigned kThreadNameDocumentWorker = 12132;

constexpr unsigned kTextNoticeCountdown = 58213;  // %d = seconds left

// The dialog of the notice and its controls.
constexpr int IDD_EXCEPTION = 196;
constexpr int IDC_EXCEPTION_DESCRIPTION = 1175;
constexpr int IDC_EXCEPTION_DUMP = 1176;
constexpr int IDC_EXCEPTION_ICON = 1177;
constexpr int IDC_EXCEPTION_NOTICE = 1178;
constexpr int IDC_EXCEPTION_COUNTDOWN = 1179;

// Seconds the notice stays before it closes by itself.
constexpr int kExceptionNoticeSeconds = 60;
