// The real program checking the tests' Dovecot: the profile's accounts are
// written as the program stores them, "checknow" is handed to the running
// copy by a second start, and what the check did is read from the copy's
// activity log window.
#ifndef QUORBINET_TESTS_WIN_PROGRAMCHECKFIXTURE_H
#define QUORBINET_TESTS_WIN_PROGRAMCHECKFIXTURE_H

#include "accounts/MailAccount.h"
#include "base/ActivityLog.h"
#include "settings/SettingsStore.h"
#include "tests/core/TestMailServer.h"
#include "tests/driver/ProgramDriver.h"
#include "tests/win/TestSending.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

using Lines = std::vector<std::string>;

constexpr int kLogText = 2153;
constexpr char kLogTitle[] = "Quorbinet Activity Log";

std::string UniqueName(const char* base);
// A message from Ann with the subject and the date header.
std::string Message(const char* subject, const char* date);
std::string TimeStampOf(const char* date);
// The texts of the log window's lines, oldest first, without their stamps.
Lines LogLinesOldestFirst(const std::string& windowText);
bool Contains(const Lines& lines, const std::string& line);
long Occurrences(const Lines& lines, const std::string& line);

// The values of one account of the profile. A MAPI account logs on to the
// tests' mail system with the user as its profile.
struct CAccountValues
{
    const char* name;
    const char* server;
    unsigned short port;
    std::string user;
    std::string password;
    const char* lastInbox;
    std::uint32_t stayLoggedOn;
    std::int32_t kind = MailSystemPop3;
    // The Dial-Up Networking entry dialled before checking; none for a LAN.
    const char* dialEntry = "";
    // The mailbox whose login sends through smtp; no sending without one.
    const CTestSmtpServer* smtp = nullptr;
    const CTestMailbox* sender = nullptr;
};

class ProgramCheckFixture : public testing::Test
{
  protected:
    explicit ProgramCheckFixture(const char* profileBase) : profile(UniqueName(profileBase)) {}

    // The profile's accounts, its empty schedule (so that the clock starts no
    // check) and its log level, then the running copy.
    void Start(const std::vector<CAccountValues>& accountValues, std::uint32_t logLevel = LogNormal,
               int checkOnStart = 0, std::uint32_t socketTimeoutSecs = 10);
    // The same in two steps, so that a test can add to the profile between
    // them; program is the copy to run (Quorbinet.exe beside the tests, or
    // a full path).
    void WriteProfile(const std::vector<CAccountValues>& accountValues, std::uint32_t logLevel = LogNormal,
                      int checkOnStart = 0, std::uint32_t socketTimeoutSecs = 10);
    void Launch(const char* program = "Quorbinet.exe");
    // The profile's settings key, opened (created when missing).
    std::unique_ptr<CSettingsKey> SettingsKey() const;

    void TearDown() override;

    void Forward(const char* word);
    // The log lines written since the last call. The copy answers during a
    // check, so its log may open before the command handed to it is done:
    // the window's text holds all that the command wrote once it has stayed
    // the same for a while.
    Lines LinesAfter(const char* word);
    static std::string SettledText(HWND control);
    void CloseLog();
    // Whether the main window answers a message within 2 seconds.
    bool Answers() const;

    CTestMailServer server = CTestMailServer::FromEnvironment();
    CTestProfile profile;
    std::unique_ptr<CProgramRun> running;
    HWND mainWindow = nullptr;
    std::size_t seen = 0;
};

#endif
