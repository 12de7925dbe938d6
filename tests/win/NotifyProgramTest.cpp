// The notifications of the real program after its checks of the tests'
// Dovecot: the rules are written into the profile as the program stores
// them, and what they did is read from the running copy's windows, from the
// log, from the mailboxes, and from what the programs they start write down.
#include "tests/win/ProgramCheckFixture.h"

#include "app/MainWindow.h"
#include "base/TextHelpers.h"
#include "notify/CustomPage.h"
#include "notify/NotificationSet.h"
#include "resources/resource.h"
#include "tests/core/TestSupport.h"
#include "tests/driver/RemoteListView.h"
#include "tray/TrayIcon.h"

#include <gtest/gtest.h>

#include <commctrl.h>
#include <prsht.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace
{

constexpr char kNotificationTitle[] = "Quorbinet Notification";
const char kDate[] = "Tue, 1 Jul 2003 10:00:00 +0000";

std::string MessageFrom(const char* author, const char* subject)
{
    return std::string("From: ") + author + "\r\nSubject: " + subject + "\r\nDate: " + kDate +
           "\r\n\r\nThe body.\r\n";
}

struct CWindowSearch
{
    DWORD processId;
    std::vector<HWND> found;
};

BOOL CALLBACK CollectNotificationWindow(HWND window, LPARAM data)
{
    auto& search = *reinterpret_cast<CWindowSearch*>(data);
    if (OwnsWindow(search.processId, window) && IsWindowVisible(window) &&
        WindowText(window) == kNotificationTitle)
        search.found.push_back(window);
    return TRUE;
}

// The visible notification windows of the process, left to right.
std::vector<HWND> NotificationWindows(DWORD processId)
{
    CWindowSearch search{processId, {}};
    EnumWindows(CollectNotificationWindow, reinterpret_cast<LPARAM>(&search));
    std::sort(search.found.begin(), search.found.end(),
              [](HWND a, HWND b)
              {
                  RECT first{}, second{};
                  GetWindowRect(a, &first);
                  GetWindowRect(b, &second);
                  return first.left < second.left;
              });
    return search.found;
}

// The windows once there are count of them, or what there are after a while.
std::vector<HWND> WaitForNotificationWindows(DWORD processId, std::size_t count)
{
    std::vector<HWND> windows;
    for (int polls = 0; polls < 150; ++polls, Sleep(100))
    {
        windows = NotificationWindows(processId);
        if (windows.size() == count)
            break;
    }
    return windows;
}

std::string TemporaryFolder()
{
    char folder[MAX_PATH] = {};
    GetTempPathA(sizeof folder, folder);
    return folder;
}

// What the stub program wrote down: its "arg=", "file=" and "pid=" lines.
class CStubRecord
{
  public:
    explicit CStubRecord(const char* name) : path(TemporaryFolder() + UniqueName(name) + ".txt")
    {
        DeleteFileA(path.c_str());
        SetEnvironmentVariableA("QUORBINET_STUB_RECORD", path.c_str());
    }
    ~CStubRecord()
    {
        SetEnvironmentVariableA("QUORBINET_STUB_RECORD", nullptr);
        DeleteFileA(path.c_str());
    }
    CStubRecord(const CStubRecord&) = delete;
    CStubRecord& operator=(const CStubRecord&) = delete;

    // The record once the stub has written it; empty when it never did.
    std::string Wait() const
    {
        for (int polls = 0; polls < 150; ++polls, Sleep(100))
        {
            std::ifstream file(path, std::ios::binary);
            if (file)
            {
                std::stringstream text;
                text << file.rdbuf();
                return text.str();
            }
        }
        return std::string();
    }

    static Lines Arguments(const std::string& record)
    {
        Lines arguments;
        std::istringstream lines(record);
        for (std::string line; std::getline(lines, line);)
        {
            if (line.rfind("arg=", 0) == 0)
                arguments.push_back(line.substr(4));
        }
        return arguments;
    }

    static DWORD ProcessId(const std::string& record)
    {
        const std::size_t at = record.rfind("pid=");
        return at == std::string::npos ? 0 : static_cast<DWORD>(std::stoul(record.substr(at + 4)));
    }

  private:
    std::string path;
};

// A rule as the tests give it: every message matches unless a condition is
// set, nothing is notified unless asked for.
CNotification* NewRule()
{
    auto* rule = new CNotification;
    rule->Beep = 0;
    return rule;
}

class NotifyProgramTest : public ProgramCheckFixture
{
  protected:
    NotifyProgramTest() : ProgramCheckFixture("notify") {}

    // The rules in their order, with a default notification that neither
    // beeps nor shows the envelope; the default runs when no rule matches.
    void WriteNotifications(const std::vector<CNotification*>& rules)
    {
        CNotificationSet set(true);
        set.UseDefault = UseDefaultWhenNoRuleMatches;
        set.defaultNotification = new CDefaultNotification;
        set.defaultNotification->Beep = 0;
        set.defaultNotification->Envelope = 0;
        for (CNotification* rule : rules)
            set.rules.AddTail(static_cast<CListItem*>(rule));
        auto settings = SettingsKey();
        ASSERT_NE(settings, nullptr);
        SaveNotifications(set, *settings, "Notifications", g_activityLog);
    }

    void Post(UINT message, WPARAM wParam, LPARAM lParam = 0) const
    {
        ASSERT_NE(PostMessageA(mainWindow, message, wParam, lParam), 0);
        ASSERT_TRUE(Answers());
    }

    // The profile's one account Home, reading mailbox and sending as its user.
    void WriteSendingProfile(const CTestMailbox& mailbox, std::int32_t kind = MailSystemPop3)
    {
        CAccountValues home{"Home",
                            "127.0.0.1",
                            kind == MailSystemImap ? server.ImapPort() : server.Pop3Port(),
                            mailbox.User(),
                            mailbox.Password(),
                            "",
                            0,
                            kind};
        home.smtp = &smtp;
        home.sender = &mailbox;
        WriteProfile({home});
    }

    CTestSmtpServer smtp = CTestSmtpServer::FromEnvironment();
};

struct CSendingRuleCase
{
    const char* name;
    NotifyActionType actionType;
    const char* subject;
};

class SendingRuleTest : public NotifyProgramTest, public testing::WithParamInterface<CSendingRuleCase>
{
};

// The reader wrote the message: a Forward rule sends it to the reader as its
// recipient, a Reply rule answers the author. Either sends once: "&Notify
// Again" shows the message again and sends nothing more.
TEST_P(SendingRuleTest, SendsOnceAndNotifyAgainSendsNothingMore)
{
    const CSendingRuleCase& c = GetParam();
    CTestMailbox home = server.CreateMailbox(std::string("notify-") + c.name + "-home", "home");
    CTestMailbox reader = server.CreateMailbox(std::string("notify-") + c.name + "-reader", "reader");
    const std::string readerAddress = AddressOf(smtp, reader);
    home.Put(MessageFrom(("Reader <" + readerAddress + ">").c_str(), "Lunch"));
    WriteSendingProfile(home);
    CNotification* rule = NewRule();
    rule->Message = 1;
    rule->action.ActionType = c.actionType;
    rule->action.IncludeOrigText = 0;
    ReplaceText(rule->action.ActionTo, readerAddress.c_str());
    ReplaceText(rule->action.ActionText, "Sent by a rule.");
    WriteNotifications({rule});
    Launch();

    EXPECT_TRUE(Contains(LinesAfter("checknow"), "Check completed. Total New mail count now 1."));
    const std::vector<std::string> sent = reader.WaitForMessages(1, 20);
    ASSERT_EQ(sent.size(), 1u);
    const std::string text = WithoutTraceLines(reader.Text(sent[0]));
    EXPECT_EQ(text.rfind(std::string("Subject: ") + c.subject + "\n", 0), 0u) << text;
    EXPECT_NE(text.find("\n\nSent by a rule.\n"), std::string::npos) << text;

    ASSERT_EQ(WaitForNotificationWindows(running->ProcessId(), 1).size(), 1u);
    Post(WM_COMMAND, IDM_NOTIFY_AGAIN);
    EXPECT_EQ(WaitForNotificationWindows(running->ProcessId(), 2).size(), 2u);
    EXPECT_EQ(reader.WaitForMessages(2, 3).size(), 1u) << "sent again";
}

INSTANTIATE_TEST_SUITE_P(Actions, SendingRuleTest,
                         testing::Values(CSendingRuleCase{"forward", ActionForward, "FW: Lunch"},
                                         CSendingRuleCase{"reply", ActionReply, "Re: Lunch"}),
                         [](const testing::TestParamInfo<CSendingRuleCase>& tested)
                         { return tested.param.name; });

class DeletingRuleTest : public NotifyProgramTest, public testing::WithParamInterface<std::int32_t>
{
};

// The rule deletes the spammer's mail on the server; the envelope, opened on
// what the check left, no longer lists it.
TEST_P(DeletingRuleTest, RemovesTheMessageFromTheServerAndTheList)
{
    const bool imap = GetParam() == MailSystemImap;
    CTestMailbox mailbox = server.CreateMailbox(imap ? "notify-delete-imap" : "notify-delete-pop3", "delete");
    mailbox.Put(MessageFrom("Spammer <offers@example.net>", "Offer"));
    const std::string lunch = mailbox.Put(MessageFrom("Ann <ann@example.org>", "Lunch"));
    WriteSendingProfile(mailbox, GetParam());
    CNotification* rule = NewRule();
    rule->condition.AuthorCondition = OperatorContains;
    CopyText(rule->condition.AuthorText, "offers@", sizeof rule->condition.AuthorText);
    rule->action.ActionType = ActionDelete;
    WriteNotifications({rule});
    Launch();

    EXPECT_EQ(LinesAfter("checknow"),
              (Lines{"Quorbinet started.", "Checking for mail on Home", "New mail count now 2.",
                     "Check completed. Total New mail count now 1."}));
    EXPECT_EQ(mailbox.Messages(), (std::vector<std::string>{lunch}));

    Post(WM_COMMAND, IDM_ENVELOPE_INFORMATION);
    HWND envelope = running->WaitForWindow("#32770", "New Message Envelope Information");
    ASSERT_NE(envelope, nullptr);
    const std::vector<std::vector<std::string>> rows =
        CRemoteListView(GetDlgItem(envelope, IDC_ENVELOPE_LIST)).Rows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][1], "Lunch");
}

INSTANTIATE_TEST_SUITE_P(Kinds, DeletingRuleTest, testing::Values(MailSystemPop3, MailSystemImap),
                         [](const testing::TestParamInfo<std::int32_t>& tested)
                         { return tested.param == MailSystemImap ? "Imap" : "Pop3"; });

TEST_F(NotifyProgramTest, EachNewMessageGetsAWindowCascadedAndClosedByItsKeys)
{
    CTestMailbox home = server.CreateMailbox("notify-home", "home");
    home.Put(MessageFrom("Ann <ann@example.org>", "Lunch"));
    CTestMailbox work = server.CreateMailbox("notify-work", "work");
    work.Put(MessageFrom("Bob <bob@example.org>", "Minutes"));
    WriteProfile({{"Home", "127.0.0.1", server.Pop3Port(), home.User(), home.Password(), "", 0},
                  {"Work", "127.0.0.1", server.Pop3Port(), work.User(), work.Password(), "", 0}});
    CNotification* rule = NewRule();
    rule->Message = 1;
    ReplaceText(rule->MessageBoxText, "%N: \"%S\" from %A, 100%%");
    WriteNotifications({rule});
    Launch();

    EXPECT_TRUE(Contains(LinesAfter("checknow"), "Check completed. Total New mail count now 2."));
    const std::vector<HWND> windows = WaitForNotificationWindows(running->ProcessId(), 2);
    ASSERT_EQ(windows.size(), 2u);

    std::vector<Lines> texts;
    for (HWND window : windows)
        texts.push_back({WindowText(GetDlgItem(window, IDC_NOTIFY_FROM)),
                         WindowText(GetDlgItem(window, IDC_NOTIFY_SUBJECT)),
                         WindowText(GetDlgItem(window, IDC_NOTIFY_RECEIVED)),
                         WindowText(GetDlgItem(window, IDC_NOTIFY_TEXT))});
    const std::string received = TimeStampOf(kDate).substr(0, 16);
    EXPECT_EQ(texts, (std::vector<Lines>{{"Ann <ann@example.org>", "Lunch", received,
                                          "Home: \"Lunch\" from Ann <ann@example.org>, 100%"},
                                         {"Bob <bob@example.org>", "Minutes", received,
                                          "Work: \"Minutes\" from Bob <bob@example.org>, 100%"}}));
    RECT first{}, second{};
    GetWindowRect(windows[0], &first);
    GetWindowRect(windows[1], &second);
    EXPECT_EQ(first.left, GetSystemMetrics(SM_CXSCREEN) / 4);
    EXPECT_EQ(first.top, GetSystemMetrics(SM_CYSCREEN) / 4);
    EXPECT_EQ(second.left - first.left, GetSystemMetrics(SM_CYCAPTION));
    EXPECT_EQ(second.top - first.top, GetSystemMetrics(SM_CYCAPTION));

    // Escape reaches the window that opened last through the program's
    // message loop; the other is closed with its button.
    PostMessageA(GetDlgItem(windows[1], IDC_NOTIFY_TEXT), WM_KEYDOWN, VK_ESCAPE, 0);
    PostMessageA(windows[0], WM_COMMAND, IDCANCEL, 0);
    EXPECT_TRUE(WaitForNotificationWindows(running->ProcessId(), 0).empty());

    // "&Notify Again" shows them once more.
    Post(WM_COMMAND, IDM_NOTIFY_AGAIN);
    EXPECT_EQ(WaitForNotificationWindows(running->ProcessId(), 2).size(), 2u);
}

TEST_F(NotifyProgramTest, HidingRuleKeepsTheSendersMailOutOfTheCounts)
{
    CTestMailbox mailbox = server.CreateMailbox("notify-hide", "hide");
    mailbox.Put(MessageFrom("Spammer <offers@example.net>", "Offer"));
    mailbox.Put(MessageFrom("Ann <ann@example.org>", "Lunch"));
    mailbox.Put(MessageFrom("Spammer <offers@example.net>", "Another offer"));
    WriteProfile({{"Home", "127.0.0.1", server.Pop3Port(), mailbox.User(), mailbox.Password(), "", 0}});
    CNotification* rule = NewRule();
    rule->condition.AuthorCondition = OperatorContains;
    CopyText(rule->condition.AuthorText, "OFFERS@", sizeof rule->condition.AuthorText);
    rule->action.Hide = 1;
    WriteNotifications({rule});
    Launch();

    EXPECT_EQ(LinesAfter("checknow"),
              (Lines{"Quorbinet started.", "Checking for mail on Home", "New mail count now 3.",
                     "Check completed. Total New mail count now 1."}));
    mailbox.Put(MessageFrom("Ann <ann@example.org>", "Later"));
    EXPECT_EQ(LinesAfter("checknow"), (Lines{"Checking for mail on Home", "New mail count now 2.",
                                             "Check completed. Total New mail count now 2."}))
        << "hidden mail stays hidden";
}

// The subject is the sender's: a double quote in it must not end the
// argument that the rule's parameters put it in.
TEST_F(NotifyProgramTest, ProgramRuleGetsTheMessageInItsOwnArguments)
{
    CTestMailbox mailbox = server.CreateMailbox("notify-program", "program");
    mailbox.Put(MessageFrom("Ann <ann@example.org>", "say \"hi\" /delete \"all"));
    WriteProfile({{"Home", "127.0.0.1", server.Pop3Port(), mailbox.User(), mailbox.Password(), "", 0}});
    const CStubRecord record("notify-program");
    char stub[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, stub, sizeof stub);
    std::string stubPath(stub);
    stubPath = stubPath.substr(0, stubPath.find_last_of('\\') + 1) + "notify_stub.exe";
    CNotification* rule = NewRule();
    rule->MediaFile = 1;
    ReplaceText(rule->MediaFilePath, stubPath.c_str());
    ReplaceText(rule->MediaFileParams, "/subject \"%S\" /from %A /account %N");
    WriteNotifications({rule});
    Launch();

    LinesAfter("checknow");

    EXPECT_EQ(CStubRecord::Arguments(record.Wait()), (Lines{"/subject", "say \"hi\" /delete \"all", "/from",
                                                            "Ann <ann@example.org>", "/account", "Home"}));
}

HWND ShownPage(HWND sheet)
{
    return reinterpret_cast<HWND>(SendMessageA(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
}

bool WaitUntilClosed(HWND window)
{
    for (int polls = 0; polls < 150 && IsWindow(window); ++polls)
        Sleep(100);
    return !IsWindow(window);
}

// The running copy's options sheet, worked from outside as the user would:
// a rule added on the Custom Notifications page with a message of its own,
// which the next check shows.
TEST_F(NotifyProgramTest, RuleAddedOnTheOptionsSheetNotifiesAtTheNextCheck)
{
    CTestMailbox mailbox = server.CreateMailbox("notify-sheet", "sheet");
    mailbox.Put(MessageFrom("Ann <ann@example.org>", "Lunch"));
    WriteProfile({{"Home", "127.0.0.1", server.Pop3Port(), mailbox.User(), mailbox.Password(), "", 0}});
    WriteNotifications({});
    Launch();

    Post(WM_COMMAND, IDM_OPTIONS);
    HWND sheet = running->WaitForWindow("#32770", "Quorbinet Properties");
    ASSERT_NE(sheet, nullptr);
    SendMessageA(sheet, PSM_SETCURSEL, kCustomPageIndex, 0);
    HWND custom = ShownPage(sheet);
    PostMessageA(custom, WM_COMMAND, MAKEWPARAM(IDC_CUSTOM_ADD, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(custom, IDC_CUSTOM_ADD)));
    HWND rule = running->WaitForWindow("#32770", "Notification Properties");
    ASSERT_NE(rule, nullptr);
    SetWindowTextA(GetDlgItem(ShownPage(rule), IDC_CONDITION_NAME), "Lunch mail");
    SendMessageA(rule, PSM_SETCURSEL, 1, 0);
    HWND notification = ShownPage(rule);
    SendMessageA(GetDlgItem(notification, IDC_RULE_BEEP), BM_CLICK, 0, 0);
    SendMessageA(GetDlgItem(notification, IDC_RULE_MESSAGE), BM_CLICK, 0, 0);
    SetWindowTextA(GetDlgItem(notification, IDC_RULE_MESSAGE_TEXT), "%S from %A");
    PostMessageA(rule, PSM_PRESSBUTTON, PSBTN_OK, 0);
    ASSERT_TRUE(WaitUntilClosed(rule));
    PostMessageA(sheet, PSM_PRESSBUTTON, PSBTN_OK, 0);
    ASSERT_TRUE(WaitUntilClosed(sheet));

    EXPECT_TRUE(Contains(LinesAfter("checknow"), "Check completed. Total New mail count now 1."));
    const std::vector<HWND> windows = WaitForNotificationWindows(running->ProcessId(), 1);
    ASSERT_EQ(windows.size(), 1u);
    EXPECT_EQ(WindowText(GetDlgItem(windows[0], IDC_NOTIFY_TEXT)), "Lunch from Ann <ann@example.org>");

    CNotificationSet stored(true);
    LoadNotifications(stored, *SettingsKey(), "Notifications", g_activityLog);
    ASSERT_EQ(stored.rules.GetCount(), 1u);
    EXPECT_STREQ(stored.RuleAt(0)->condition.DisplayName, "Lunch mail");
}

struct CPrintCase
{
    const char* name;
    // The print program does not end by itself.
    bool lingers;
};

const CPrintCase kPrintCases[] = {{"ending", false}, {"lingering", true}};

// The program beside the copy of Quorbinet in printing/ stands in for the
// print program. One that never ends holds up the check only for a while,
// runs on, and its file is removed when the program ends. The print file's
// name is fixed, so the cases run one after the other.
TEST_F(NotifyProgramTest, PrintFileIsWrittenForThePrintProgramAndRemoved)
{
    const std::string printFile = TemporaryFolder() + "Quorbinet Message Print";
    char self[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, self, sizeof self);
    std::string program(self);
    program = program.substr(0, program.find_last_of('\\') + 1) + "printing\\Quorbinet.exe";
    for (const CPrintCase& c : kPrintCases)
    {
        SCOPED_TRACE(c.name);
        DeleteFileA(printFile.c_str());
        CTestMailbox mailbox = server.CreateMailbox("notify-print", "print");
        mailbox.Put(MessageFrom("Ann <ann@example.org>", "Agenda"));
        WriteProfile({{"Home", "127.0.0.1", server.Pop3Port(), mailbox.User(), mailbox.Password(), "", 0}});
        const CStubRecord record("notify-print");
        SetEnvironmentVariableA("QUORBINET_STUB_LINGER", c.lingers ? "1" : nullptr);
        CNotification* rule = NewRule();
        rule->action.ActionType = ActionPrint;
        WriteNotifications({rule});
        Launch(program.c_str());

        EXPECT_TRUE(Contains(LinesAfter("checknow"), "Check completed. Total New mail count now 1."));
        const std::string written = record.Wait();
        SetEnvironmentVariableA("QUORBINET_STUB_LINGER", nullptr);

        EXPECT_EQ(CStubRecord::Arguments(written), (Lines{"/p", printFile}));
        EXPECT_NE(written.find("file=From: Ann <ann@example.org>\r\nSent: " +
                               TimeStampOf(kDate).substr(0, 16) + "\r\nSubject: Agenda\r\n\r\nThe body.\r\n"),
                  std::string::npos)
            << written;
        // An ending print program is gone by now; a lingering one still runs.
        HANDLE stub = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, CStubRecord::ProcessId(written));
        const bool stubRuns = stub != nullptr && WaitForSingleObject(stub, 0) == WAIT_TIMEOUT;
        EXPECT_EQ(stubRuns, c.lingers);
        EXPECT_TRUE(ExitProgram(*running, mainWindow));
        mainWindow = nullptr;
        if (stub != nullptr)
        {
            TerminateProcess(stub, 0);
            CloseHandle(stub);
        }
        seen = 0;
        EXPECT_EQ(GetFileAttributesA(printFile.c_str()), INVALID_FILE_ATTRIBUTES)
            << "the print file is removed";
    }
}

// The repeat timer's ticks are posted rather than waited for: a rule that
// repeats every 2 minutes shows its window again on the second and fourth,
// and no more once a click on the icon has acknowledged the mail.
TEST_F(NotifyProgramTest, RepeatsComeOnTheirMinutesUntilAcknowledged)
{
    CTestMailbox mailbox = server.CreateMailbox("notify-repeat", "repeat");
    mailbox.Put(MessageFrom("Ann <ann@example.org>", "Reminder"));
    WriteProfile({{"Home", "127.0.0.1", server.Pop3Port(), mailbox.User(), mailbox.Password(), "", 0}});
    CNotification* rule = NewRule();
    rule->Message = 1;
    rule->Repeat = 1;
    rule->RepeatMinutes = 2;
    WriteNotifications({rule});
    Launch();
    LinesAfter("checknow");
    const DWORD id = running->ProcessId();

    std::vector<std::size_t> windowsAfterMinute;
    for (int minute = 1; minute <= 4; ++minute)
    {
        Post(WM_TIMER, kRepeatTimer);
        windowsAfterMinute.push_back(WaitForNotificationWindows(id, (minute + 2) / 2).size());
    }
    Post(WM_TRAY_NOTIFY, 1, WM_LBUTTONDOWN);
    Post(WM_TRAY_NOTIFY, 1, WM_LBUTTONUP);
    Post(WM_TIMER, kRepeatTimer);
    Post(WM_TIMER, kRepeatTimer);
    Sleep(500);

    EXPECT_EQ(windowsAfterMinute, (std::vector<std::size_t>{1, 2, 2, 3}));
    EXPECT_EQ(NotificationWindows(id).size(), 3u) << "acknowledged mail does not repeat";
}

} // namespace
