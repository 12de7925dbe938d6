// Composing, replying and forwarding under Windows, through the tests'
// Postfix into the Dovecot mailboxes: a message written in the real
// program's compose dialog after "compose", and in process a reply and a
// forward through the dialog and a quiet forward as a rule sends it.
#include "accounts/AccountList.h"
#include "accounts/Pop3Account.h"
#include "accounts/SmtpSending.h"
#include "app/Application.h"
#include "envelope/Compose.h"
#include "envelope/ComposeDialog.h"
#include "resources/resource.h"
#include "schedule/Schedule.h"
#include "settings/GlobalSettings.h"
#include "settings/RegistryStore.h"
#include "tests/core/TestMailServer.h"
#include "tests/driver/ProgramDriver.h"
#include "tests/win/TestSending.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>

namespace
{
// Drives composing along two paths that meet in the same mailbox check. One path saves an account
// to the registry, starts the program as its own process and fills in its dialog from outside. The
// other calls ReplyOrForward in the test process, where a dialog blocks the calling thread, so a
// second thread plays the user. Both end in OnlyMessage, whose text is matched whole against a
// pattern, so an extra header, a lost line or a changed order fails the test.
constexpr char kComposeCaption[] = "Quorbinet Compose Message";

// The lines every sent message has between its From line and its body.
const char kDateAndId[] = "Date: \\w{3}, \\d{1,2} \\w{3} \\d{4} \\d\\d:\\d\\d:\\d\\d [+-]\\d{4}\n"
                          "Message-ID: <\\d+\\.[0-9a-f]+@quorbinet\\.test>\n"
                          "\n";

// What both kinds of test share: the two servers, an account that can send, and the wait for the
// delivered message.
class ComposeServerTest : public testing::Test
{
  protected:
    std::string Address(const CTestMailbox& mailbox) const { return AddressOf(smtp, mailbox); }

    // The account of sender, sending over STARTTLS with a sign-in.
    void FillAccount(CPop3Account& account, const CTestMailbox& sender) const
    {
        std::snprintf(account.Name, sizeof account.Name, "Sender");
        SendThrough(account, smtp, sender);
        std::snprintf(account.Profile, sizeof account.Profile, "%s", sender.User().c_str());
        std::snprintf(account.MailPassword, sizeof account.MailPassword, "%s", sender.Password().c_str());
    }

    // The one message that arrives for recipient, as it was written; a
    // second copy within two seconds fails the test.
    std::string OnlyMessage(const CTestMailbox& recipient) const
    {
        // Waits up to twenty seconds for the first message. None at all, or several at once, is
        // reported below and gives an empty text, which then fails the caller's pattern too.
        // ADD_FAILURE is used because the fatal ASSERT macros need a function returning void.
        std::vector<std::string> ids = recipient.WaitForMessages(1, 20);
        if (ids.size() != 1)
        {
            ADD_FAILURE() << ids.size() << " messages arrived";
            return "";
        }
        EXPECT_EQ(recipient.WaitForMessages(2, 2).size(), 1u) << "a second copy arrived";
        return WithoutTraceLines(recipient.Text(ids[0]));
    }

    // Must stay declared before mail, which is built from its MailServerInfo; members are
    // initialised in the order of declaration.
    CTestSmtpServer smtp = CTestSmtpServer::FromEnvironment();
    CTestMailServer mail{smtp.MailServerInfo()};
};

class ComposeProgramTest : public ComposeServerTest
{
  protected:
    void TearDown() override
    {
        // TearDown also runs after a failed ASSERT, when the program may not have been started or
        // its main window not found, so both are checked before asking it to exit.
        if (running != nullptr && mainWindow != nullptr)
        {
            EXPECT_TRUE(ExitProgram(*running, mainWindow));
        }
    }

    // The profile's one account, an empty schedule, the test CA, then the
    // running copy.
    void Start(const CTestMailbox& sender)
    {
        CItemList accounts(true);
        auto* account = new CPop3Account;
        FillAccount(*account, sender);
        std::strcpy(account->MailServer, "127.0.0.1");
        accounts.AddTail(account);
        // The program runs as a process of its own and cannot see the objects built here, so
        // everything it needs goes into the profile's registry key before CProgramRun starts it.
        auto settings = OpenRegistryKey(HKEY_CURRENT_USER, profile.SettingsKey().c_str(), true);
        ASSERT_NE(settings, nullptr);
        ASSERT_TRUE(SaveAccounts(accounts, *settings));
        CSchedule schedule;
        ASSERT_TRUE(schedule.Save(*settings, g_activityLog));
        TrustTestCa(*settings, mail);
        running = std::make_unique<CProgramRun>(profile.Argument());
        mainWindow = running->WaitForMainWindow(profile);
        ASSERT_NE(mainWindow, nullptr);
    }

    // The process ID in the name keeps test runs going on at the same time out of each other's
    // settings. Declared before running, the profile is also destroyed after it.
    CTestProfile profile{"sending" + std::to_string(GetCurrentProcessId())};
    std::unique_ptr<CProgramRun> running;
    HWND mainWindow = nullptr;
};

// "compose" on a second start hands the command to the running copy, whose
// compose dialog the user fills in and sends.
TEST_F(ComposeProgramTest, MessageWrittenInTheDialogArrives)
{
    const CTestMailbox sender = mail.CreateMailbox("compose-sender", "writes");
    const CTestMailbox recipient = mail.CreateMailbox("compose-recipient", "reads");
    Start(sender);

    CProgramRun forward(profile.Argument() + " compose");
    DWORD code = 1;
    // The second start has to end by itself; the dialog is then looked for in the first copy.
    // "#32770" is the class name Windows gives its standard dialogs.
    ASSERT_TRUE(forward.WaitForExit(&code));
    HWND dialog = running->WaitForWindow("#32770", kComposeCaption);
    ASSERT_NE(dialog, nullptr);
    // The blank before the address is deliberate: the message has to arrive although the recipient
    // was typed with it.
    SetDlgItemTextA(dialog, IDC_COMPOSE_TO, (" " + Address(recipient)).c_str());
    SetDlgItemTextA(dialog, IDC_COMPOSE_SUBJECT, "Written in the dialog");
    // A line holding a lone dot ends the message in SMTP, so it has to be escaped on the way. If
    // it were not, the text would stop after "Dear reader," and "bye" would be missing from the
    // pattern below.
    SetDlgItemTextA(dialog, IDC_COMPOSE_TEXT, "Dear reader,\r\n.\r\nbye");
    PostMessageA(dialog, WM_COMMAND, IDC_COMPOSE_SEND, 0);

    const std::string text = OnlyMessage(recipient);
    // FillAccount sets no friendly name, so the From line has the bare address in angle brackets;
    // the tests in process set "Alice" and expect it in quotes before the address.
    EXPECT_TRUE(std::regex_match(text, std::regex("Subject: Written in the dialog\n"
                                                  "From: <compose-sender@quorbinet\\.test>\n" +
                                                  std::string(kDateAndId) + "Dear reader,\n\\.\nbye\n")))
        << text;
}

// A reply and a forward in process, as the envelope and the rules make them.
class ReplyOrForwardTest : public ComposeServerTest
{
  protected:
    // The old settings and sending view are kept before the ASSERT on the account, because
    // TearDown runs even when that fails and puts both back. The test CA goes into g_settings
    // here, since sending happens in this process and not in a started program.
    void SetUp() override
    {
        g_instance = GetModuleHandleA(nullptr);
        saved = g_settings;
        std::snprintf(g_settings.ExtraCaFile, sizeof g_settings.ExtraCaFile, "%s",
                      mail.CertificateFile("ca.pem").c_str());
        previousView = SetSendingView(&ComposeDialogView());
        ASSERT_EQ(account.Initialise(), 1);
        FillAccount(account, sender);
        std::strcpy(account.FriendlyUserName, "Alice");
        message.SetAuthor("Bob <bob@quorbinet.test>");
        message.SetSubject("Lunch");
        // The seconds are there to be dropped: "2026/12/24 12:30:00" has to appear in the quoted
        // message as "Sent: 2026/12/24 12:30".
        message.SetDate("2026/12/24 12:30:00");
        message.SetText("Shall we meet at noon?\r\n");
    }

    // Undoes SetUp in reverse order: first the account, then the view, then the settings.
    void TearDown() override
    {
        account.Shutdown();
        SetSendingView(previousView);
        g_settings = saved;
    }

    // Sends what ReplyOrForward opens the dialog with, after edit; the
    // dialog's To and Subject as it opened.
    std::pair<std::string, std::string> SendFromDialog(const std::function<int()>& reply,
                                                       const std::function<void(HWND)>& edit)
    {
        // Written by the user thread and read only after join, so it needs no lock. It is filled
        // before edit runs, and so holds what the dialog opened with, not what the test typed.
        std::pair<std::string, std::string> shown;
        std::thread user(
            [&]
            {
                HWND dialog = WaitForOwnDialog(kComposeCaption);
                if (dialog == nullptr)
                    return;
                shown = {WindowText(GetDlgItem(dialog, IDC_COMPOSE_TO)),
                         WindowText(GetDlgItem(dialog, IDC_COMPOSE_SUBJECT))};
                edit(dialog);
                PostMessageA(dialog, WM_COMMAND, IDC_COMPOSE_SEND, 0);
            });
        // Blocks on this thread until the dialog is closed by the posted Send. The check must not
        // leave the function early, because destroying a thread that was not joined ends the whole
        // process.
        EXPECT_EQ(reply(), 1);
        user.join();
        return shown;
    }

    CGlobalSettings saved;
    CSendingView* previousView = nullptr;
    const CTestMailbox sender = mail.CreateMailbox("reply-sender", "answers");
    CPop3Account account;
    CMessageInfo message;
};

// Part of a regular expression, hence the escaped dot and question mark. The two leading line
// breaks end the user's text and leave one empty line before the quote; with no text written, the
// body simply starts with them.
const char kQuotedLunch[] = "\n\n----Original Message----\n"
                            "From: Bob <bob@quorbinet\\.test>\n"
                            "Sent: 2026/12/24 12:30\n"
                            "Subject: Lunch\n"
                            "\n"
                            "Shall we meet at noon\\?\n";

TEST_F(ReplyOrForwardTest, ReplyThroughTheDialogArrivesWithTheQuotedMessage)
{
    const CTestMailbox recipient = mail.CreateMailbox("reply-recipient", "reads replies");
    const std::string to = Address(recipient);
    // The last argument chooses the way: 0 opens the dialog, 1 sends without it, as the quiet
    // forward below does. The null before the two numbers means that no text is put ahead of the
    // quote.
    const auto shown = SendFromDialog(
        [&] { return ReplyOrForward(&account, nullptr, message, "Re: ", to.c_str(), nullptr, 1, 0); },
        [](HWND dialog)
        {
            HWND text = GetDlgItem(dialog, IDC_COMPOSE_TEXT);
            // An empty selection at position 0 makes EM_REPLACESEL insert before the quoted
            // message instead of replacing any of it. SendMessage returns once the edit box has
            // done the work, so the text is in place before Send is posted.
            SendMessageA(text, EM_SETSEL, 0, 0);
            SendMessageA(text, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>("Yes, see you."));
        });
    EXPECT_EQ(shown.first, to);
    EXPECT_EQ(shown.second, "Re: Lunch");
    const std::string text = OnlyMessage(recipient);
    EXPECT_TRUE(std::regex_match(
        text, std::regex("Subject: Re: Lunch\nFrom: \"Alice\" <reply-sender@quorbinet\\.test>\n" +
                         std::string(kDateAndId) + "Yes, see you\\." + kQuotedLunch)))
        << text;
}

TEST_F(ReplyOrForwardTest, ForwardThroughTheDialogGoesWhereTheUserSends)
{
    const CTestMailbox recipient = mail.CreateMailbox("forward-recipient", "reads forwards");
    const std::string to = Address(recipient);
    // A null recipient opens the dialog with an empty To box, which the user must fill in. The
    // text box is left alone, so the expected body is the quote alone.
    const auto shown = SendFromDialog(
        [&] { return ReplyOrForward(&account, nullptr, message, "FW: ", nullptr, nullptr, 1, 0); },
        [&](HWND dialog) { SetDlgItemTextA(dialog, IDC_COMPOSE_TO, to.c_str()); });
    EXPECT_EQ(shown.first, "");
    EXPECT_EQ(shown.second, "FW: Lunch");
    const std::string text = OnlyMessage(recipient);
    EXPECT_TRUE(std::regex_match(
        text, std::regex("Subject: FW: Lunch\nFrom: \"Alice\" <reply-sender@quorbinet\\.test>\n" +
                         std::string(kDateAndId) + kQuotedLunch)))
        << text;
}

// A rule's Forward: no dialog, the rule's text before the quoted message,
// and one copy only.
TEST_F(ReplyOrForwardTest, QuietForwardArrivesOnceAndOnlyOnce)
{
    const CTestMailbox recipient = mail.CreateMailbox("rule-recipient", "reads rules");
    const std::string to = Address(recipient);
    // A dialog would hold the call; it is cancelled and noted.
    std::atomic<bool> done{false};
    std::atomic<bool> dialogShown{false};
    // Started before the call it guards: if a dialog did open, ReplyOrForward would wait for a
    // user who is not there and the test would hang.
    std::thread watching(
        [&]
        {
            while (!done)
            {
                HWND dialog = FindWindowA("#32770", kComposeCaption);
                // FindWindowA searches the whole desktop, so a dialog with the same caption in
                // another process could be found; only one belonging to this process is noted and
                // cancelled.
                if (dialog != nullptr && OwnsWindow(GetCurrentProcessId(), dialog))
                {
                    dialogShown = true;
                    PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
                }
                Sleep(20);
            }
        });
    // A failed EXPECT goes on, so that done is still set and the watcher joined; the loop then
    // ends after its current round, about 20 ms at most.
    EXPECT_EQ(ReplyOrForward(&account, nullptr, message, "FW: ", to.c_str(), "Forwarded by a rule.", 1, 1),
              1);
    done = true;
    watching.join();
    EXPECT_FALSE(dialogShown);
    const std::string text = OnlyMessage(recipient);
    EXPECT_TRUE(std::regex_match(
        text, std::regex("Subject: FW: Lunch\nFrom: \"Alice\" <reply-sender@quorbinet\\.test>\n" +
                         std::string(kDateAndId) + "Forwarded by a rule\\." + kQuotedLunch)))
        << text;
}

TEST_F(ReplyOrForwardTest, WithoutAnAccountNothingHappens)
{
    // A null account gives 0, where the sends above return 1.
    EXPECT_EQ(ReplyOrForward(nullptr, nullptr, message, "Re: ", "bob@quorbinet.test", nullptr, 1, 1), 0);
}
} // namespace
