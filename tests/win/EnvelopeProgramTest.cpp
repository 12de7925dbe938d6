// The envelope window of the real program after checks against the tests'
// Dovecot: its rows and columns read from the running copy's list view, its
// commands given as the window's own, and what it stores read from the
// profile.
#include "accounts/AccountList.h"
#include "accounts/ImapAccount.h"
#include "accounts/Pop3Account.h"
#include "base/ActivityLog.h"
#include "resources/resource.h"
#include "schedule/Schedule.h"
#include "settings/RegistryStore.h"
#include "tests/core/TestMailServer.h"
#include "tests/driver/ProgramDriver.h"
#include "tests/driver/RemoteListView.h"
#include "tests/win/TestSending.h"
#include "tray/IconList.h"

#include <commctrl.h>
#include <gtest/gtest.h>
#include <shlwapi.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{

using Texts = std::vector<std::string>;
using Rows = std::vector<Texts>;

constexpr char kEnvelopeTitle[] = "New Message Envelope Information";
constexpr char kPreviewTitle[] = "Quorbinet Message Preview";
// The prompt is found by its title, so the spelling has to match the program's window letter for
// letter.
constexpr char kPromptTitle[] = "Quorbinet Password Requried";
constexpr char kLogTitle[] = "Quorbinet Activity Log";
constexpr char kOptionsTitle[] = "Quorbinet Properties";
constexpr int kLogText = 2153;
constexpr int kPasswordField = 2049;
// The message by which the tray icon reports the mouse: the icon's number in wParam, the mouse
// message in lParam. Posting it to the main window stands in for a real click.
constexpr UINT kTrayNotify = WM_USER + 1;
constexpr UINT kFirstIcon = 1;
constexpr char kGoneText[] = "Unable to delete message. It may no longer available from Mail Server.";
constexpr char kLocked[] = "This message is locked";
// What a guarded row shows in place of the author, the received time and the size.
constexpr char kBlank[] = "           ";

// The row icons: closed, opened, locked.
constexpr int kClosedImage = 0;
constexpr int kOpenedImage = 1;
constexpr int kLockedImage = 2;

// The process number keeps two test processes running at once from sharing a profile.
std::string UniqueName(const char* base)
{
    return std::string(base) + std::to_string(GetCurrentProcessId());
}

// Ends with the empty line that closes a message's headers, so a body can be appended directly.
std::string Header(const std::string& author, const std::string& subject, const std::string& date)
{
    return "From: " + author + "\r\nSubject: " + subject + "\r\nDate: " + date + "\r\n\r\n";
}

std::string Message(const std::string& subject, const std::string& date,
                    const std::string& body = "The body.",
                    const std::string& author = "Ann <ann@example.org>")
{
    return Header(author, subject, date) + body + "\r\n";
}

// A message of exactly size bytes as the server counts them, CR LF ends
// included.
std::string SizedMessage(const std::string& subject, const std::string& date, std::size_t size)
{
    std::string text = Header("Ann <ann@example.org>", subject, date);
    // Each turn adds 78 bytes and runs only while more than 80 are missing, so between 3 and 80
    // are left for the last line. With 81 missing, one turn leaves 3: one x and its CR LF. The
    // size has to exceed the headers by at least 2, or the unsigned subtraction wraps round.
    while (size - text.size() > 80)
        text += std::string(76, 'x') + "\r\n";
    text += std::string(size - text.size() - 2, 'x') + "\r\n";
    return text;
}

// A date of 1 July 2003 at that hour, and the received text the envelope
// shows for it in the machine's local time.
std::string DateAt(int hour)
{
    char date[40];
    // The hour is padded to two digits: 9 gives "Tue, 1 Jul 2003 09:00:00 +0000", whose 30
    // characters fit the buffer.
    std::snprintf(date, sizeof date, "Tue, 1 Jul 2003 %02d:00:00 +0000", hour);
    return date;
}

DWORD ReadProfileDword(const std::string& key, const char* name)
{
    DWORD value = 0;
    DWORD size = sizeof value;
    DWORD type = 0;
    // A missing value comes back as 0xFFFFFFFF, so that it can't pass for a stored 0, which some
    // tests expect.
    if (SHGetValueA(HKEY_CURRENT_USER, key.c_str(), name, &type, &value, &size) != ERROR_SUCCESS)
        return 0xFFFFFFFF;
    return value;
}

std::string ReadProfileText(const std::string& key, const char* name)
{
    char value[256] = {};
    DWORD size = sizeof value;
    DWORD type = 0;
    // A missing value gives a text of its own, which differs from a value stored empty.
    if (SHGetValueA(HKEY_CURRENT_USER, key.c_str(), name, &type, value, &size) != ERROR_SUCCESS)
        return "(missing)";
    return value;
}

// Asks every 20 ms and once more after the last sleep, so the condition is tried even with a
// timeout of 0. Only the sleeps count towards the timeout, not the time the condition takes. The
// condition may run many times and must bear repeating.
template <typename Condition> bool WaitUntil(Condition condition, DWORD timeoutMs = kDriverTimeoutMs)
{
    for (DWORD waited = 0; waited < timeoutMs; waited += 20)
    {
        if (condition())
            return true;
        Sleep(20);
    }
    return condition();
}

class EnvelopeProgramTest : public testing::Test
{
  protected:
    // The profile's one account and, when guards is not 0, an icon of every
    // account whose password guards the envelope's headers (1) or actions
    // (2); then the running copy with its log window open.
    void Start(const CTestMailbox& mailbox, std::int32_t kind = MailSystemPop3, int guards = 0)
    {
        // Accounts, certificate trust, schedule and icons all go into the profile before the copy
        // is started, so that it finds them there when it loads.
        const std::string key = profile.SettingsKey();
        auto settings = OpenRegistryKey(HKEY_CURRENT_USER, key.c_str(), true);
        ASSERT_NE(settings, nullptr);
        CItemList accounts(true);
        // The account is allocated in MakeAccount() and handed to the list; the test does not
        // delete it.
        accounts.AddTail(MakeAccount(mailbox, kind));
        ASSERT_TRUE(SaveAccounts(accounts, *settings));
        TrustTestCa(*settings, server);
        // No check but those the test asks for.
        CSchedule schedule;
        schedule.CheckOnStart = 0;
        ASSERT_TRUE(schedule.Save(*settings, g_activityLog));
        if (guards != 0)
            SaveGuardingIcon(guards);

        running = std::make_unique<CProgramRun>(profile.Argument());
        mainWindow = running->WaitForMainWindow(profile);
        ASSERT_NE(mainWindow, nullptr);
        // Check() counts lines in the log window, so the window has to be open before the first
        // check.
        Forward("viewlog");
        log = running->WaitForWindow("#32770", kLogTitle);
        ASSERT_NE(log, nullptr);
    }

    void TearDown() override
    {
        // Start() may have ended before there was a copy or a main window, and then there is
        // nothing to ask to exit.
        if (running != nullptr && mainWindow != nullptr)
        {
            EXPECT_TRUE(ExitProgram(*running, mainWindow));
        }
    }

    CMailAccount* MakeAccount(const CTestMailbox& mailbox, std::int32_t kind)
    {
        // The protocol decides only the class and the port. The rest is filled in through the
        // common base, so both kinds of account log in to the same mailbox alike.
        CServerAccount* account = nullptr;
        if (kind == MailSystemImap)
        {
            auto* imap = new CImapAccount;
            imap->Port = server.ImapPort();
            account = imap;
        }
        else
        {
            auto* pop3 = new CPop3Account;
            pop3->Port = server.Pop3Port();
            account = pop3;
        }
        std::strcpy(account->Name, kAccount);
        std::strcpy(account->MailServer, "127.0.0.1");
        std::strcpy(account->Profile, mailbox.User().c_str());
        std::strcpy(account->MailPassword, mailbox.Password().c_str());
        SendThrough(*account, smtp, mailbox);
        return account;
    }

    void SaveGuardingIcon(int guards)
    {
        CItemList icons(true);
        auto* icon = new CTrayIcon;
        std::strcpy(icon->Name, "Guarded");
        std::strcpy(icon->Password, kIconPassword);
        // The two guards exclude each other here: 1 guards only the headers and 2 only the
        // actions, so a test sees the effect of one at a time.
        icon->PromptEnvelopeHeaders = guards == 1 ? 1 : 0;
        icon->PromptEnvelopeActions = guards == 2 ? 1 : 0;
        icons.AddTail(icon);
        auto key = OpenRegistryKey(HKEY_CURRENT_USER, (profile.SettingsKey() + "\\Icons").c_str(), true);
        ASSERT_NE(key, nullptr);
        SaveIcons(icons, *key);
    }

    void Forward(const char* word)
    {
        // Starts another copy on the same profile with the word as its command and waits until it
        // exits with 0. What the word sets off in the running copy may still be going on then, so
        // callers wait for its result themselves.
        CProgramRun forward(profile.Argument() + " " + word);
        DWORD code = 1;
        ASSERT_TRUE(forward.WaitForExit(&code));
        EXPECT_EQ(code, 0u);
    }

    int CompletedChecks() const
    {
        const std::string text = WindowText(GetDlgItem(log, kLogText));
        int count = 0;
        // Each search starts one character after the last find, so every occurrence is counted
        // once.
        for (std::size_t at = text.find("Check completed."); at != std::string::npos;
             at = text.find("Check completed.", at + 1))
            ++count;
        return count;
    }

    // The copy answers its messages while it checks: the check is over once
    // its last line is in the log, and the notification after it once the
    // main window answers again.
    void Check()
    {
        // Counted before the request goes out: a quick check could otherwise be in the count
        // already, and the wait for a higher one would run out.
        const int before = CompletedChecks();
        Forward("checknow");
        ASSERT_TRUE(WaitUntil([&] { return CompletedChecks() > before; }));
        // WM_NULL asks for nothing. Its answer only shows that the main window handles messages
        // again, which it does once the notification has run.
        DWORD_PTR result = 0;
        ASSERT_NE(SendMessageTimeoutA(mainWindow, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, kDriverTimeoutMs, &result),
                  0);
    }

    HWND OpenEnvelope()
    {
        Forward("envelope");
        return WaitForEnvelope();
    }

    HWND WaitForEnvelope() { return running->WaitForWindow("#32770", kEnvelopeTitle); }

    HWND CheckAndOpenEnvelope()
    {
        Check();
        return OpenEnvelope();
    }

    // Sent, so that the command has run when it returns; the modal windows a
    // command opens are answered by answer, on this thread, meanwhile.
    void Command(HWND window, UINT command, const std::function<void()>& answer = {})
    {
        // Without an answer the message is sent, so the command's effect can be read on the next
        // line.
        if (!answer)
        {
            SendMessageA(window, WM_COMMAND, command, 0);
            return;
        }
        // Sending would block this thread until the modal windows are closed, and this same thread
        // has to close them. A posted command may still be running when answer returns, so callers
        // wait for its effect.
        PostMessageA(window, WM_COMMAND, command, 0);
        answer();
    }

    bool Closed(HWND window) const
    {
        // The window belongs to another process and goes in its own time, so its end is waited
        // for.
        return WaitUntil([window] { return !IsWindow(window); });
    }

    void AnswerBox(const char* text)
    {
        HWND box = running->WaitForMessageBox(text);
        ASSERT_NE(box, nullptr) << text;
        AnswerMessageBox(box);
        // Waiting for the box to go keeps a following call from finding this same box again.
        ASSERT_TRUE(Closed(box));
    }

    void GivePassword(const char* password)
    {
        HWND prompt = running->WaitForWindow("#32770", kPromptTitle);
        ASSERT_NE(prompt, nullptr);
        // WM_SETTEXT is sent directly because SetWindowText() does not change a control that
        // belongs to another process.
        SendMessageA(GetDlgItem(prompt, kPasswordField), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(password));
        // Posted, so that this thread does not wait for whatever the command does after the
        // prompt.
        PostMessageA(prompt, WM_COMMAND, IDOK, 0);
        ASSERT_TRUE(Closed(prompt));
    }

    HWND List(HWND envelope) const { return GetDlgItem(envelope, IDC_ENVELOPE_LIST); }

    std::string NotificationsKey() const { return profile.SettingsKey() + "\\Notifications"; }

    // The account's name, which the envelope shows in its last column, on guarded rows too.
    static constexpr char kAccount[] = "Home";
    static constexpr char kIconPassword[] = "sesame";

    CTestSmtpServer smtp = CTestSmtpServer::FromEnvironment();
    CTestMailServer server = CTestMailServer::FromEnvironment();
    CTestProfile profile{UniqueName("rows")};
    // Declared after profile and so destroyed before it: the profile outlasts the object that runs
    // the program on it.
    std::unique_ptr<CProgramRun> running;
    HWND mainWindow = nullptr;
    HWND log = nullptr;
};

TEST_F(EnvelopeProgramTest, HoldingTheIconShowsTheNewMessagesNewestFirstWithTheDefaultColumns)
{
    // The messages are put in neither ascending nor descending order of time, so the expected
    // order, 18, 12 and 9 hours, can't come from the order of arrival or its reverse.
    CTestMailbox mailbox = server.CreateMailbox("envelope-rows", "rows");
    mailbox.Put(Message("morning", DateAt(9)));
    mailbox.Put(Message("evening", DateAt(18)));
    mailbox.Put(Message("noon", DateAt(12)));
    Start(mailbox);
    Check();

    // The left button held on the icon for a second.
    PostMessageA(mainWindow, kTrayNotify, kFirstIcon, WM_LBUTTONDOWN);
    HWND envelope = WaitForEnvelope();
    ASSERT_NE(envelope, nullptr);
    CRemoteListView list(List(envelope));
    EXPECT_EQ(list.Headers(), (Texts{"From", "Subject", "Received", "Size", "Account"}));
    const Rows rows = list.Rows();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0][1], "evening");
    EXPECT_EQ(rows[1][1], "noon");
    EXPECT_EQ(rows[2][1], "morning");
    EXPECT_EQ(rows[0][0], "Ann <ann@example.org>");
    // The message is far smaller than 1024 bytes and still shows as 1 KB, not 0 KB.
    EXPECT_EQ(rows[0][3], "1 KB");
    EXPECT_EQ(rows[0][4], kAccount);
    EXPECT_GT(rows[2][2].size(), 0u);
    EXPECT_LT(rows[1][2], rows[0][2]) << "the received texts sort as time stamps";
    // The selection may come after the rows, so it is waited for.
    EXPECT_TRUE(WaitUntil([&] { return list.IsSelected(0); })) << "the newest row is selected";
    for (int column = 0; column < list.ColumnCount(); ++column)
        EXPECT_GT(list.ColumnWidth(column), 0) << column;
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(list.Image(row), kClosedImage);

    // A second request leaves the open window as it is.
    Forward("envelope");
    // The same handle shows that the first window was kept and not closed and opened anew.
    EXPECT_EQ(WaitForEnvelope(), envelope);
}

TEST_F(EnvelopeProgramTest, SizesShowInWholeKilobytesAndMegabytes)
{
    struct SizeCase
    {
        std::size_t size;
        const char* text;
    };
    // Sizes are cut, not rounded: 2047 is one byte short of 2 KB and shows 1 KB, 1048575 is one
    // short of a megabyte and shows 1023 KB, and 3670016, three and a half megabytes, shows 3 MB.
    const SizeCase cases[] = {
        {2047, "1 KB"}, {2048, "2 KB"}, {1048575, "1023 KB"}, {1048576, "1 MB"}, {3670016, "3 MB"}};
    CTestMailbox mailbox = server.CreateMailbox("envelope-sizes", "sizes");
    // The dates are all the same, so the order of the rows says nothing. The size serves as the
    // subject, and each row is found by it.
    for (const SizeCase& sizeCase : cases)
        mailbox.Put(SizedMessage(std::to_string(sizeCase.size), DateAt(10), sizeCase.size));
    Start(mailbox);
    HWND envelope = CheckAndOpenEnvelope();
    ASSERT_NE(envelope, nullptr);
    CRemoteListView list(List(envelope));
    const Rows rows = list.Rows();
    ASSERT_EQ(rows.size(), std::size(cases));
    for (const SizeCase& sizeCase : cases)
    {
        bool found = false;
        for (const Texts& row : rows)
        {
            if (row[1] == std::to_string(sizeCase.size))
            {
                found = true;
                EXPECT_EQ(row[3], sizeCase.text) << sizeCase.size;
            }
        }
        EXPECT_TRUE(found) << sizeCase.size;
    }
}

TEST_F(EnvelopeProgramTest, HideAndUnhideAllTakeRowsOutAndBringThemBack)
{
    CTestMailbox mailbox = server.CreateMailbox("envelope-hide", "hide");
    mailbox.Put(Message("first", DateAt(9)));
    mailbox.Put(Message("second", DateAt(10)));
    mailbox.Put(Message("third", DateAt(11)));
    Start(mailbox);
    HWND envelope = CheckAndOpenEnvelope();
    ASSERT_NE(envelope, nullptr);
    CRemoteListView list(List(envelope));
    // The newest comes first, so rows 0 and 2 are "third" and "first", and "second" is left.
    list.Select({0, 2});
    Command(envelope, IDM_ENVELOPE_HIDE);
    // The command was sent and not posted, so the row count can be read without waiting.
    ASSERT_EQ(list.RowCount(), 1);
    EXPECT_EQ(list.Text(0, 1), "second");

    // Hidden messages stay hidden through a check.
    Check();
    EXPECT_EQ(list.RowCount(), 1);

    Command(envelope, IDM_ENVELOPE_UNHIDE_ALL);
    const Rows rows = list.Rows();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0][1], "third");
    EXPECT_EQ(rows[2][1], "first");
}

// One message of the two was taken by another mail program already: its
// delete says so once, and both rows leave the list. The list left empty
// closes the window at the next check.
TEST_F(EnvelopeProgramTest, DeleteRemovesTheMessagesFromTheServerAndTheList)
{
    CTestMailbox mailbox = server.CreateMailbox("envelope-delete", "delete");
    const std::string kept = mailbox.Put(Message("kept", DateAt(9)));
    const std::string gone = mailbox.Put(Message("gone elsewhere", DateAt(10)));
    mailbox.Put(Message("deleted here", DateAt(11)));
    Start(mailbox);
    Check();
    // Removed after the check and before the window opens: the program still lists a message that
    // the server no longer has.
    ASSERT_TRUE(mailbox.Remove(gone));
    HWND envelope = OpenEnvelope();
    ASSERT_NE(envelope, nullptr);
    CRemoteListView list(List(envelope));
    ASSERT_EQ(list.RowCount(), 3);
    // Row 0 is "deleted here" and row 1 is "gone elsewhere"; "kept", the oldest, is row 2 and not
    // selected.
    list.Select({0, 1});
    Command(envelope, IDM_ENVELOPE_DELETE,
            [&]
            {
                AnswerBox("Delete selected messages ?");
                AnswerBox(kGoneText);
            });
    // The command was posted, and the rows may leave only after the last box has closed.
    ASSERT_TRUE(WaitUntil([&] { return list.RowCount() == 1; }));
    // A short wait for a second box, which would appear if the notice were given again.
    EXPECT_EQ(running->WaitForMessageBox(kGoneText, 500), nullptr) << "shown once";
    EXPECT_EQ(list.Text(0, 1), "kept");
    // The server holds just the message that was not selected, so the one that failed did not stop
    // the other's delete.
    EXPECT_EQ(mailbox.Messages(), (Texts{kept}));

    list.Select({0});
    // This message is still on the server, so only the question needs an answer and no notice
    // follows it.
    Command(envelope, IDM_ENVELOPE_DELETE, [&] { AnswerBox("Delete selected messages ?"); });
    ASSERT_TRUE(WaitUntil([&] { return list.RowCount() == 0; }));
    EXPECT_TRUE(IsWindow(envelope)) << "an emptied window stays until the next refresh";
    Check();
    EXPECT_TRUE(Closed(envelope));
    EXPECT_TRUE(mailbox.Messages().empty());
}

TEST_F(EnvelopeProgramTest, ClosingStoresThePlaceAndWidthsThatTheNextWindowTakes)
{
    CTestMailbox mailbox = server.CreateMailbox("envelope-place", "place");
    mailbox.Put(Message("placed", DateAt(9)));
    Start(mailbox);
    HWND envelope = CheckAndOpenEnvelope();
    ASSERT_NE(envelope, nullptr);
    SetWindowPos(envelope, nullptr, 40, 50, 600, 300, SWP_NOZORDER | SWP_NOACTIVATE);
    // Column 1 is the subject. Its width is set to a value of the test's own, which is looked for
    // in EnvelopeWidth1 and in the next window.
    SendMessageA(List(envelope), LVM_SETCOLUMNWIDTH, 1, 123);
    Command(envelope, IDC_ENVELOPE_CLOSE);
    ASSERT_TRUE(Closed(envelope));

    const std::string key = NotificationsKey() + "\\Default";
    EXPECT_EQ(ReadProfileDword(key, "EnvelopeX"), 40u);
    EXPECT_EQ(ReadProfileDword(key, "EnvelopeY"), 50u);
    EXPECT_EQ(ReadProfileDword(key, "EnvelopeW"), 600u);
    EXPECT_EQ(ReadProfileDword(key, "EnvelopeH"), 300u);
    EXPECT_EQ(ReadProfileDword(key, "EnvelopeWidth1"), 123u);
    // This column was not resized, so its exact width is not known here. The upper limit also
    // catches the 0xFFFFFFFF of a missing value.
    const DWORD fromWidth = ReadProfileDword(key, "EnvelopeWidth0");
    EXPECT_GT(fromWidth, 0u);
    EXPECT_LT(fromWidth, 1000u);

    // Acknowledged by the close, the mail still counts as new.
    HWND again = OpenEnvelope();
    ASSERT_NE(again, nullptr);
    RECT place;
    GetWindowRect(again, &place);
    EXPECT_EQ(place.left, 40);
    EXPECT_EQ(place.top, 50);
    EXPECT_EQ(place.right - place.left, 600);
    EXPECT_EQ(place.bottom - place.top, 300);
    // The width comes back in the message's result, so it can be read from another process without
    // sharing a buffer.
    EXPECT_EQ(SendMessageA(List(again), LVM_GETCOLUMNWIDTH, 1, 0), 123);
}

TEST_F(EnvelopeProgramTest, GuardedHeadersShowLockedUntilTheIconsPasswordIsGiven)
{
    CTestMailbox mailbox = server.CreateMailbox("envelope-locked", "locked");
    mailbox.Put(Message("secret plans", DateAt(9), "Plans."));
    mailbox.Put(Message("more plans", DateAt(10), "More."));
    Start(mailbox, MailSystemPop3, 1);
    HWND envelope = CheckAndOpenEnvelope();
    ASSERT_NE(envelope, nullptr);
    CRemoteListView list(List(envelope));
    // Both rows look the same while locked, apart from nothing but their position; only the
    // account's name is shown as it is.
    EXPECT_EQ(list.Rows(), (Rows{{kBlank, kLocked, kBlank, kBlank, kAccount},
                                 {kBlank, kLocked, kBlank, kBlank, kAccount}}));
    EXPECT_EQ(list.Image(0), kLockedImage);

    // Row 1 is the older message, "secret plans", although the list does not show that yet.
    list.Select({1});
    Command(envelope, IDC_ENVELOPE_PREVIEW, [&] { GivePassword(kIconPassword); });
    HWND preview = running->WaitForWindow("#32770", kPreviewTitle);
    ASSERT_NE(preview, nullptr);
    // The preview window opens before its text has been fetched, so the text is waited for.
    EXPECT_TRUE(WaitUntil([&] { return WindowText(GetDlgItem(preview, IDC_PREVIEW_TEXT)) == "Plans.\r\n"; }));
    PostMessageA(preview, WM_COMMAND, IDCANCEL, 0);
    ASSERT_TRUE(Closed(preview));

    // One password unlocks the texts of both rows, not only of the row that was previewed.
    EXPECT_EQ(list.Text(0, 1), "more plans");
    EXPECT_EQ(list.Text(1, 1), "secret plans");
    // Row 0 loses its lock but was not previewed, so it shows as closed; row 1 shows as opened.
    EXPECT_EQ(list.Image(0), kClosedImage);
    EXPECT_EQ(list.Image(1), kOpenedImage);
}

// Guarded actions show the texts, but a command asks first; a refused
// password ends it.
TEST_F(EnvelopeProgramTest, GuardedActionsAskForThePasswordBeforeAPreview)
{
    CTestMailbox mailbox = server.CreateMailbox("envelope-actions", "actions");
    mailbox.Put(Message("open plans", DateAt(9)));
    Start(mailbox, MailSystemPop3, 2);
    HWND envelope = CheckAndOpenEnvelope();
    ASSERT_NE(envelope, nullptr);
    CRemoteListView list(List(envelope));
    EXPECT_EQ(list.Text(0, 1), "open plans");
    EXPECT_EQ(list.Image(0), kLockedImage);

    list.Select({0});
    Command(envelope, IDC_ENVELOPE_PREVIEW,
            [&]
            {
                HWND prompt = running->WaitForWindow("#32770", kPromptTitle);
                ASSERT_NE(prompt, nullptr);
                PostMessageA(prompt, WM_COMMAND, IDCANCEL, 0);
                ASSERT_TRUE(Closed(prompt));
            });
    // An absence can only be shown by waiting, here for a second.
    EXPECT_EQ(running->WaitForWindow("#32770", kPreviewTitle, 1000), nullptr);
    // Still locked: cancelling the prompt unlocked nothing.
    EXPECT_EQ(list.Image(0), kLockedImage);
}

// Options OK closes the window, and the main window opens it again with the
// new settings.
TEST_F(EnvelopeProgramTest, OptionsOkReopensTheWindow)
{
    CTestMailbox mailbox = server.CreateMailbox("envelope-options", "options");
    mailbox.Put(Message("optional", DateAt(9)));
    Start(mailbox);
    HWND envelope = CheckAndOpenEnvelope();
    ASSERT_NE(envelope, nullptr);
    // On top is the setting the window starts with, so the change below has something to turn off.
    EXPECT_NE(GetWindowLongA(envelope, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
    Command(envelope, IDC_ENVELOPE_OPTIONS,
            [&]
            {
                HWND options = running->WaitForWindow("#32770", "Envelope Options");
                ASSERT_NE(options, nullptr);
                // BM_SETCHECK only changes the look of the box; the OK that follows makes the
                // dialog take the setting over.
                SendMessageA(GetDlgItem(options, IDC_ENVELOPE_ON_TOP), BM_SETCHECK, BST_UNCHECKED, 0);
                PostMessageA(options, WM_COMMAND, IDOK, 0);
                ASSERT_TRUE(Closed(options));
            });
    // Both windows have the same title, so the first has to be gone before the second is looked
    // for, or the search could find the old one.
    ASSERT_TRUE(Closed(envelope));
    HWND again = WaitForEnvelope();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(GetWindowLongA(again, GWL_EXSTYLE) & WS_EX_TOPMOST, 0) << "no longer on top";
    EXPECT_EQ(ReadProfileDword(NotificationsKey() + "\\Default", "EnvelopeOnTop"), 0u);
}

TEST_F(EnvelopeProgramTest, ARuleFromEachSelectedMessageIsStoredWhenTheWindowCloses)
{
    // Long enough to be cut in the rule's name: "Ignore Author: " has 15 characters, and with
    // these 49 makes 64.
    const std::string author(49, 'a');
    CTestMailbox mailbox = server.CreateMailbox("envelope-rules", "rules");
    mailbox.Put(Message("one", DateAt(9), "One.", author));
    mailbox.Put(Message("two", DateAt(10), "Two.", author));
    Start(mailbox);
    HWND envelope = CheckAndOpenEnvelope();
    ASSERT_NE(envelope, nullptr);
    CRemoteListView list(List(envelope));
    list.Select({0, 1});
    // Sent without an answer although the Options sheet follows: the command has to return while
    // the sheet is open, or the test would hang here.
    Command(envelope, IDM_ENVELOPE_IGNORE_AUTHOR);
    // The Options sheet opens once, at the Custom Notifications page.
    HWND sheet = running->WaitForWindow("#32770", kOptionsTitle);
    ASSERT_NE(sheet, nullptr);
    PostMessageA(sheet, WM_COMMAND, IDCANCEL, 0);
    ASSERT_TRUE(Closed(sheet));
    // Two messages were selected, yet no second sheet follows the first.
    EXPECT_EQ(running->WaitForWindow("#32770", kOptionsTitle, 500), nullptr);

    // The sheet was cancelled, and the rules are expected all the same: closing the envelope is
    // what stores them.
    Command(envelope, IDC_ENVELOPE_CLOSE);
    ASSERT_TRUE(Closed(envelope));
    const std::string key = NotificationsKey();
    EXPECT_EQ(ReadProfileDword(key, "Count"), 2u);
    // The name is cut to 59 characters, which leaves 44 of the author's 49, while AuthorText keeps
    // the author whole.
    const std::string name = ("Ignore Author: " + author).substr(0, 59);
    for (const char* rule : {"\\0", "\\1"})
    {
        EXPECT_EQ(ReadProfileText(key + rule, "DisplayName"), name) << rule;
        EXPECT_EQ(ReadProfileText(key + rule, "AuthorText"), author) << rule;
        EXPECT_EQ(ReadProfileDword(key + rule, "NoNotify"), 1u) << rule;
    }
}

// The rule notifies nothing itself: with the default notification only for
// mail that no rule matches, such mail comes without the envelope, other mail
// still with it.
TEST_F(EnvelopeProgramTest, CustomNotificationFromAMessageSilencesSuchMessages)
{
    CTestMailbox mailbox = server.CreateMailbox("envelope-custom", "custom");
    mailbox.Put(Message("Lunch", DateAt(9)));
    auto notifications = OpenRegistryKey(HKEY_CURRENT_USER, NotificationsKey().c_str(), true);
    ASSERT_NE(notifications, nullptr);
    // Written before Start(), so that the copy loads it with the rest of its profile.
    ASSERT_TRUE(WriteDword(*notifications, "UseDefault", 1));
    Start(mailbox);
    HWND envelope = CheckAndOpenEnvelope();
    ASSERT_NE(envelope, nullptr);
    CRemoteListView(List(envelope)).Select({0});
    Command(envelope, IDM_ENVELOPE_ADD_RULE);
    HWND sheet = running->WaitForWindow("#32770", kOptionsTitle);
    ASSERT_NE(sheet, nullptr);
    PostMessageA(sheet, WM_COMMAND, IDCANCEL, 0);
    ASSERT_TRUE(Closed(sheet));
    // The rule is stored by this close, so the profile is read only after it.
    Command(envelope, IDC_ENVELOPE_CLOSE);
    ASSERT_TRUE(Closed(envelope));
    const std::string key = NotificationsKey();
    EXPECT_EQ(ReadProfileText(key + "\\0", "DisplayName"),
              "Notify when Author=Ann <ann@example.org>, Subject=Lunch");
    // The rule does not forbid notifying, unlike an Ignore Author rule, which stores 1 here.
    EXPECT_EQ(ReadProfileDword(key + "\\0", "NoNotify"), 0u);

    // Same author and the same subject in capitals: the rule matches without regard to case, so
    // the default notification stays out.
    mailbox.Put(Message("LUNCH", DateAt(10)));
    Check();
    // No time to wait is needed: Check() returns only after the main window has answered again,
    // and by then the notification has run.
    EXPECT_EQ(running->WaitForWindow("#32770", kEnvelopeTitle, 0), nullptr) << "the default notification ran";

    // Author and subject both differ from the rule's, so the default notification applies and
    // opens the envelope.
    mailbox.Put(Message("Minutes", DateAt(11), "The minutes.", "Bob <bob@example.org>"));
    Check();
    EXPECT_NE(running->WaitForWindow("#32770", kEnvelopeTitle, 0), nullptr);
}

struct CEnvelopeSendingCase
{
    // Names the test and its mailboxes, so the reply and the forward do not share mail on the
    // server.
    const char* name;
    UINT command;
    const char* subject;
    // Whether the dialog opens addressed to the author.
    bool toAuthor;
};

// Takes the running program and its helpers from EnvelopeProgramTest and adds the command as the
// parameter.
class EnvelopeSendingTest : public EnvelopeProgramTest,
                            public testing::WithParamInterface<CEnvelopeSendingCase>
{
};

// The reader wrote the message: a reply goes back to the reader as the
// dialog opens, a forward where the user addresses it.
TEST_P(EnvelopeSendingTest, MessageSentFromTheComposeDialogArrives)
{
    const CEnvelopeSendingCase& c = GetParam();
    CTestMailbox mailbox = server.CreateMailbox(std::string("envelope-") + c.name, "home");
    // The reader's mailbox is where the sent message must arrive; the program's own account uses
    // the other one.
    const CTestMailbox reader = server.CreateMailbox(std::string("envelope-") + c.name + "-reader", "reader");
    const std::string author = "Reader <" + AddressOf(smtp, reader) + ">";
    mailbox.Put(Message("Lunch", DateAt(9), "Shall we?", author));
    Start(mailbox);
    HWND envelope = CheckAndOpenEnvelope();
    ASSERT_NE(envelope, nullptr);
    CRemoteListView(List(envelope)).Select({0});
    // Posted, so that the test is free to work the dialog even if the command lasts as long as the
    // dialog does.
    PostMessageA(envelope, WM_COMMAND, c.command, 0);
    HWND dialog = running->WaitForWindow("#32770", "Quorbinet Compose Message");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(WindowText(GetDlgItem(dialog, IDC_COMPOSE_TO)), c.toAuthor ? author : "");
    EXPECT_EQ(WindowText(GetDlgItem(dialog, IDC_COMPOSE_SUBJECT)), c.subject);
    // A forward opens without an address, so the test gives the reader's; a reply is sent with the
    // one it opened with.
    if (!c.toAuthor)
        SetDlgItemTextA(dialog, IDC_COMPOSE_TO, AddressOf(smtp, reader).c_str());
    PostMessageA(dialog, WM_COMMAND, IDC_COMPOSE_SEND, 0);

    const std::vector<std::string> sent = reader.WaitForMessages(1, 20);
    ASSERT_EQ(sent.size(), 1u);
    // The lines that mail servers add on the way are taken out, so that the text starts with the
    // program's own first header.
    const std::string text = WithoutTraceLines(reader.Text(sent[0]));
    // rfind() from position 0 can only match at the very start, so this asks whether the text
    // begins with the subject line.
    EXPECT_EQ(text.rfind(std::string("Subject: ") + c.subject + "\n", 0), 0u) << text;
    // The original is quoted under its divider with its author, its subject and its body.
    EXPECT_NE(text.find("\n----Original Message----\nFrom: " + author + "\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nSubject: Lunch\n\nShall we?\n"), std::string::npos) << text;
}

INSTANTIATE_TEST_SUITE_P(Commands, EnvelopeSendingTest,
                         testing::Values(CEnvelopeSendingCase{"reply", IDM_ENVELOPE_REPLY, "Re: Lunch", true},
                                         CEnvelopeSendingCase{"forward", IDM_ENVELOPE_FORWARD, "FW: Lunch",
                                                              false}),
                         [](const testing::TestParamInfo<CEnvelopeSendingCase>& tested)
                         { return tested.param.name; });

// The parameter is the mail system of the account, so the same steps run over POP3 and over IMAP.
class EnvelopePreviewTest : public EnvelopeProgramTest, public testing::WithParamInterface<std::int32_t>
{
  protected:
    // The preview of the envelope's selected row, and the text it shows.
    HWND OpenPreview(HWND envelope)
    {
        // Posted and not sent, so that waiting for the preview does not depend on the command
        // having returned.
        PostMessageA(envelope, WM_COMMAND, IDC_ENVELOPE_PREVIEW, 0);
        return running->WaitForWindow("#32770", kPreviewTitle);
    }

    static std::string Shown(HWND preview, int field)
    {
        std::string text;
        // A field may be empty until the message has been fetched. If it stays so, the empty text
        // is returned and fails the caller's comparison.
        WaitUntil(
            [&]
            {
                text = WindowText(GetDlgItem(preview, field));
                return !text.empty();
            });
        return text;
    }
};

TEST_P(EnvelopePreviewTest, ShowsTheTextFetchedEachTimeAndWalksTheRows)
{
    // Each protocol gets a mailbox of its own, so that the removal in one run does not change the
    // other.
    CTestMailbox mailbox =
        server.CreateMailbox(GetParam() == MailSystemImap ? "preview-imap" : "preview-pop3", "preview");
    mailbox.Put(Message("older", DateAt(9), "Older body."));
    const std::string newer = mailbox.Put(Message("newer", DateAt(10), "Newer body."));
    Start(mailbox, GetParam());
    HWND envelope = CheckAndOpenEnvelope();
    ASSERT_NE(envelope, nullptr);
    CRemoteListView list(List(envelope));
    // The preview opens for the selected row, so the selection of the newest has to be in place
    // first.
    ASSERT_TRUE(WaitUntil([&] { return list.IsSelected(0); }));

    HWND preview = OpenPreview(envelope);
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(Shown(preview, IDC_PREVIEW_TEXT), "Newer body.\r\n");
    EXPECT_EQ(Shown(preview, IDC_PREVIEW_SUBJECT), "newer");
    EXPECT_EQ(Shown(preview, IDC_PREVIEW_FROM), "Ann <ann@example.org>");
    EXPECT_EQ(list.Image(0), kOpenedImage);

    // Previous on the first row closes the preview.
    PostMessageA(preview, WM_COMMAND, IDC_PREVIEW_PREVIOUS, 0);
    ASSERT_TRUE(Closed(preview));

    // Next shows the older message and moves the selection with it; past the
    // last row the preview closes.
    preview = OpenPreview(envelope);
    ASSERT_NE(preview, nullptr);
    PostMessageA(preview, WM_COMMAND, IDC_PREVIEW_NEXT, 0);
    // The old message stays visible until the next one is there. Waiting for the new subject keeps
    // the test from reading the body of the old one.
    EXPECT_TRUE(WaitUntil([&] { return WindowText(GetDlgItem(preview, IDC_PREVIEW_SUBJECT)) == "older"; }));
    EXPECT_EQ(WindowText(GetDlgItem(preview, IDC_PREVIEW_TEXT)), "Older body.\r\n");
    EXPECT_TRUE(list.IsSelected(1));
    EXPECT_FALSE(list.IsSelected(0));
    EXPECT_EQ(list.Image(1), kOpenedImage);
    PostMessageA(preview, WM_COMMAND, IDC_PREVIEW_NEXT, 0);
    ASSERT_TRUE(Closed(preview));

    // The text is not kept: with the message gone from the server, the next
    // preview of it fails and closes.
    ASSERT_TRUE(mailbox.Remove(newer));
    // Next moved the selection to row 1, so row 0, the removed message, has to be selected again.
    list.Select({0});
    PostMessageA(envelope, WM_COMMAND, IDC_ENVELOPE_PREVIEW, 0);
    // The row is still listed, since no check has run; the failure shows first in the log, and
    // after it no preview may remain.
    EXPECT_TRUE(WaitUntil(
        [&] { return WindowText(GetDlgItem(log, kLogText)).find("Unable to fetch") != std::string::npos; }));
    EXPECT_EQ(running->WaitForWindow("#32770", kPreviewTitle, 1000), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Protocols, EnvelopePreviewTest, testing::Values(MailSystemPop3, MailSystemImap),
                         [](const testing::TestParamInfo<std::int32_t>& kind) {
                             // The names replace the running numbers that would otherwise tell the
                             // two runs apart in the results.
                             return kind.param == MailSystemImap ? std::string("Imap") : std::string("Pop3");
                         });

} // namespace
