/*
 * Runs the real program as a separate process against a profile written to the registry
 * beforehand, and judges it by the text of its log window. Accounts, schedule and settings have to
 * be stored before the launch, which then waits for the main window. Commands reach the running
 * copy through short-lived second starts with the same profile argument. Each reading of the log
 * remembers how many lines there were, so that the next one returns just what was added, and the
 * teardown ends the program if its window was found.
 */
#include "tests/win/ProgramCheckFixture.h"

#include "accounts/AccountList.h"
#include "accounts/ImapAccount.h"
#include "accounts/MapiAccount.h"
#include "accounts/Pop3Account.h"
#include "protocols/HeaderDate.h"
#include "schedule/Schedule.h"
#include "settings/RegistryStore.h"
#include "tests/mapi/TestMailFolder.h"

#include <algorithm>
#include <cstring>

// The process id keeps test processes running side by side apart; within one process the same base
// gives the same name again.
std::string UniqueName(const char* base)
{
    return std::string(base) + std::to_string(GetCurrentProcessId());
}

std::string Message(const char* subject, const char* date)
{
    return std::string("From: Ann <ann@example.org>\r\nSubject: ") + subject + "\r\nDate: " + date +
           "\r\n\r\nThe body.\r\n";
}

std::string TimeStampOf(const char* date)
{
    char stamp[kTimeStampSize];
    ConvertHeaderDate(stamp, date);
    return stamp;
}

// The window shows the newest line first, hence the reversal: "[t2] B\r\n[t1] A" becomes A, B. A
// last line without a line break ends at the end of the text, and the step of 2 beyond it ends the
// loop.
Lines LogLinesOldestFirst(const std::string& windowText)
{
    Lines lines;
    std::size_t start = 0;
    while (start < windowText.size())
    {
        std::size_t end = windowText.find("\r\n", start);
        if (end == std::string::npos)
            end = windowText.size();
        const std::string line = windowText.substr(start, end - start);
        const std::size_t text = line.find("] ");
        // Cuts at the first "] " only, so a later one in the text stays; a line without any is
        // kept whole.
        lines.push_back(text == std::string::npos ? line : line.substr(text + 2));
        start = end + 2;
    }
    std::reverse(lines.begin(), lines.end());
    return lines;
}

bool Contains(const Lines& lines, const std::string& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

long Occurrences(const Lines& lines, const std::string& line)
{
    return static_cast<long>(std::count(lines.begin(), lines.end(), line));
}

namespace
{

template <typename Account> CMailAccount* FilledAccount(const CAccountValues& values)
{
    auto* account = new Account;
    // With smtp set, sender must be set too, as both are dereferenced here.
    if (values.smtp != nullptr)
        SendThrough(*account, *values.smtp, *values.sender);
    std::strcpy(account->Name, values.name);
    std::strcpy(account->MailServer, values.server);
    account->Port = values.port;
    std::strcpy(account->Profile, values.user.c_str());
    std::strcpy(account->MailPassword, values.password.c_str());
    std::strcpy(account->LastInbox, values.lastInbox);
    account->StayLoggedOn = values.stayLoggedOn;
    // An account without a dial entry keeps the dial settings its constructor gave it.
    if (values.dialEntry[0] != '\0')
    {
        account->SetDialOption(DialBeforeChecking);
        std::strcpy(account->dialSettings.RasEntry, values.dialEntry);
        account->dialSettings.RedialWhenBusy = 0;
    }
    return account;
}

// A MAPI account takes just the name, user, last inbox and logon flag from the values; server,
// port, password, dial entry and smtp have no effect on it. A kind that is neither MAPI nor IMAP
// gives a POP3 account.
CMailAccount* MakeAccount(const CAccountValues& values)
{
    if (values.kind == MailSystemMapi)
    {
        auto* mapi = new CMapiAccount;
        std::strcpy(mapi->Name, values.name);
        std::strcpy(mapi->MapiDLL, kTestMailSystem);
        std::strcpy(mapi->Profile, values.user.c_str());
        std::strcpy(mapi->LastInbox, values.lastInbox);
        mapi->StayLoggedOn = values.stayLoggedOn;
        return mapi;
    }
    if (values.kind == MailSystemImap)
        return FilledAccount<CImapAccount>(values);
    return FilledAccount<CPop3Account>(values);
}

} // namespace

void ProgramCheckFixture::Start(const std::vector<CAccountValues>& accountValues, std::uint32_t logLevel,
                                int checkOnStart, std::uint32_t socketTimeoutSecs)
{
    WriteProfile(accountValues, logLevel, checkOnStart, socketTimeoutSecs);
    Launch();
}

void ProgramCheckFixture::WriteProfile(const std::vector<CAccountValues>& accountValues,
                                       std::uint32_t logLevel, int checkOnStart,
                                       std::uint32_t socketTimeoutSecs)
{
    CItemList accounts(true);
    for (const CAccountValues& values : accountValues)
        accounts.AddTail(MakeAccount(values));
    CSchedule schedule;
    schedule.CheckOnStart = checkOnStart;
    auto settings = SettingsKey();
    ASSERT_NE(settings, nullptr);
    ASSERT_TRUE(SaveAccounts(accounts, *settings));
    ASSERT_TRUE(schedule.Save(*settings, g_activityLog));
    WriteDword(*settings, "LogOnlyErrors", logLevel);
    WriteDword(*settings, "SocketTimeoutSecs", socketTimeoutSecs);
    // The test server's CA goes into the settings only when at least one account sends.
    const bool sends = std::any_of(accountValues.begin(), accountValues.end(),
                                   [](const CAccountValues& values) { return values.smtp != nullptr; });
    if (sends)
        TrustTestCa(*settings, server);
}

void ProgramCheckFixture::Launch(const char* program)
{
    running = std::make_unique<CProgramRun>(profile.Argument(), program);
    // When no window is found, mainWindow stays null and TearDown does not try to exit the program
    // through it.
    mainWindow = running->WaitForMainWindow(profile);
    ASSERT_NE(mainWindow, nullptr);
}

std::unique_ptr<CSettingsKey> ProgramCheckFixture::SettingsKey() const
{
    return OpenRegistryKey(HKEY_CURRENT_USER, profile.SettingsKey().c_str(), true);
}

void ProgramCheckFixture::TearDown()
{
    if (running != nullptr && mainWindow != nullptr)
    {
        EXPECT_TRUE(ExitProgram(*running, mainWindow));
    }
}

// Starts the program once more with the same profile and the word, and returns when that second
// process has ended. The exit code begins as 1, so that success has to be reported by the process
// itself.
void ProgramCheckFixture::Forward(const char* word)
{
    CProgramRun forward(profile.Argument() + " " + word);
    DWORD code = 1;
    ASSERT_TRUE(forward.WaitForExit(&code));
    EXPECT_EQ(code, 0u);
}

Lines ProgramCheckFixture::LinesAfter(const char* word)
{
    // A log window left open by the previous call is closed first, so that the wait below finds
    // the one opened by this viewlog.
    CloseLog();
    Forward(word);
    Forward("viewlog");
    HWND log = running->WaitForWindow("#32770", kLogTitle);
    EXPECT_NE(log, nullptr);
    const Lines all = LogLinesOldestFirst(SettledText(GetDlgItem(log, kLogText)));
    // With 3 lines seen and 5 now in the window, the last 2 are returned. The minimum keeps the
    // start inside the list when the log holds fewer lines than before; the result is then empty.
    const Lines added(all.begin() + static_cast<std::ptrdiff_t>(std::min(seen, all.size())), all.end());
    seen = all.size();
    return added;
}

std::string ProgramCheckFixture::SettledText(HWND control)
{
    constexpr int kSettledPolls = 15;
    std::string text = WindowText(control);
    // Settled means 15 equal readings in a row, about 1.5 seconds without a change; one change
    // starts the count again. After 300 polls, about 30 seconds, the text is returned as it then
    // is.
    for (int same = 0, polls = 0; same < kSettledPolls && polls < 300; ++polls)
    {
        Sleep(100);
        const std::string now = WindowText(control);
        same = now == text ? same + 1 : 0;
        text = now;
    }
    return text;
}

void ProgramCheckFixture::CloseLog()
{
    HWND log = running->WaitForWindow("#32770", kLogTitle, 0);
    if (log == nullptr)
        return;
    // Posted rather than sent, so the test does not block in the dialog's own handling; the loop
    // below gives the window up to about 10 seconds to go.
    PostMessageA(log, WM_COMMAND, IDCANCEL, 0);
    for (int waited = 0; IsWindow(log) && waited < 500; ++waited)
        Sleep(20);
    ASSERT_FALSE(IsWindow(log));
}

bool ProgramCheckFixture::Answers() const
{
    DWORD_PTR result = 0;
    // WM_NULL asks nothing of the window, so the call tests only whether its thread handles
    // messages. The return value is 0 on a timeout or a hung window; the message's own result does
    // not matter.
    return SendMessageTimeoutA(mainWindow, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 2000, &result) != 0;
}
