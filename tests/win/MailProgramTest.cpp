// Running the user's mail program: the real program started through the
// shell, a running copy found by its window title, and the LastInbox stamp
// that makes the waiting mail count as seen only when the program was reached.
#include "accounts/MailProgram.h"
#include "accounts/MailAccount.h"
#include "accounts/Pop3Account.h"
#include "base/ActivityLog.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <set>
#include <string>

namespace
{

// Has the layout of a real stamp but lies before any run, so finding it unchanged proves that
// LastInbox was not touched.
constexpr char kEarlierStamp[] = "2020/01/01 00:00:00";
constexpr char kWindowClass[] = "MailProgramTestWindow";
// WaitForFile looks every 50 ms, so this allows 300 looks before a start counts as failed.
constexpr DWORD kStartTimeoutMs = 15000;

// The windows that were made active since the set was last cleared.
std::set<HWND> g_activated;

// Window procedure of every test window. The low word of wParam tells how the window became
// active; WA_INACTIVE is left out, since it reports the loss of activation. A set holds each
// window once, however often it is activated.
LRESULT CALLBACK RecordActivation(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_ACTIVATE && LOWORD(wParam) != WA_INACTIVE)
        g_activated.insert(window);
    return DefWindowProcA(window, message, wParam, lParam);
}

void RegisterTestWindowClass()
{
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = RecordActivation;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = kWindowClass;
    RegisterClassA(&windowClass); // fails harmlessly when already registered
}

void DrainMessages()
{
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageA(&message);
}

// Top-level windows of the test's own, shown without taking the activation.
class CTestWindows
{
  public:
    CTestWindows() { RegisterTestWindowClass(); }
    ~CTestWindows()
    {
        for (HWND window : windows)
            DestroyWindow(window);
        DrainMessages();
    }

    // Both ways of showing leave the activation where it is, so adding a window does not put it
    // into g_activated. The object owns the window and destroys it in its destructor; callers only
    // borrow the handle.
    HWND Add(const std::string& title, bool minimised)
    {
        HWND window = CreateWindowExA(0, kWindowClass, title.c_str(), WS_OVERLAPPEDWINDOW, 10, 10, 200, 100,
                                      nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
        ShowWindow(window, minimised ? SW_SHOWMINNOACTIVE : SW_SHOWNOACTIVATE);
        windows.insert(window);
        return window;
    }

    // Activates a window of no interest, so that a match is seen becoming active.
    void ActivateOther()
    {
        SetForegroundWindow(Add("Unrelated window", false));
        DrainMessages();
        // Cleared last, after the pending messages have run, so the set holds only what the code
        // under test activates from here on.
        g_activated.clear();
    }

  private:
    std::set<HWND> windows;
};

std::string UniqueText(const char* base)
{
    // The process id keeps the titles and folders of test processes running side by side apart:
    // process 1234 turns "- Notes" into "- Notes 1234".
    return std::string(base) + " " + std::to_string(GetCurrentProcessId());
}

// Local time in the layout of LastInbox. The fields run from year to second and are padded with
// zeros, so comparing two stamps as text compares their times.
std::string LocalStamp()
{
    SYSTEMTIME now;
    GetLocalTime(&now);
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%04u/%02u/%02u %02u:%02u:%02u", now.wYear, now.wMonth, now.wDay,
                  now.wHour, now.wMinute, now.wSecond);
    return stamp;
}

std::string ProgramFolder()
{
    char path[MAX_PATH] = "";
    GetModuleFileNameA(nullptr, path, sizeof path);
    std::string folder = path;
    // Cuts at the last backslash: "C:\build\tests.exe" gives "C:\build".
    return folder.substr(0, folder.find_last_of('\\'));
}

bool WaitForFile(const std::string& path)
{
    for (DWORD waited = 0; waited < kStartTimeoutMs; waited += 50)
    {
        // Existence is enough, because the stub renames the finished file to this name.
        if (GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES)
            return true;
        Sleep(50);
    }
    return false;
}

class MailProgramTest : public testing::Test
{
  protected:
    void SetUp() override
    {
        // The log is a global shared by all tests; emptying it makes LogIsEmpty and NewestLine
        // speak of this test alone.
        g_activityLog.Clear();
        char temp[MAX_PATH] = "";
        GetTempPathA(sizeof temp, temp);
        directory = std::string(temp) + UniqueText("mail program");
        // The folder must exist before any run, as it is the working directory in which the
        // program is started.
        ASSERT_TRUE(CreateDirectoryA(directory.c_str(), nullptr));
        std::snprintf(account.Name, sizeof account.Name, "Work");
        std::snprintf(account.LastInbox, sizeof account.LastInbox, "%s", kEarlierStamp);
        std::snprintf(account.MailProgramDir, sizeof account.MailProgramDir, "%s", directory.c_str());
    }

    void TearDown() override
    {
        // RemoveDirectoryA takes only an empty folder, so the stub's file goes first. Where
        // nothing was started, this call simply fails.
        DeleteFileA(StartedFile().c_str());
        RemoveDirectoryA(directory.c_str());
        g_activityLog.Clear();
    }

    std::string StartedFile() const { return directory + "\\started.txt"; }
    // Nothing ever creates this file, so every attempt to start it has to fail and leave a trace
    // in the log.
    std::string MissingProgram() const { return directory + "\\no such program.exe"; }

    void SetMailPath(const std::string& path)
    {
        std::snprintf(account.MailPath, sizeof account.MailPath, "%s", path.c_str());
    }
    // The stub is expected in the folder of the test program itself.
    void UseStub() { SetMailPath(ProgramFolder() + "\\mail_program_stub.exe"); }

    // Runs the mail program; expects LastInbox stamped with the time of the call.
    void RunAndExpectStamp()
    {
        // The stamp has to lie between two readings of the clock. They count whole seconds, so all
        // three may be equal and both limits are included.
        const std::string before = LocalStamp();
        RunMailProgram(account);
        const std::string after = LocalStamp();
        // The length of "2020/01/01 00:00:00"; the comparisons as text below are meaningful only
        // for a complete stamp.
        EXPECT_EQ(std::strlen(account.LastInbox), 19u);
        EXPECT_LE(before, account.LastInbox);
        EXPECT_GE(after, account.LastInbox);
    }

    // The command line and working directory the stub wrote.
    void ReadStarted(std::string& commandLine, std::string& workingDirectory)
    {
        // When the file never comes, this leaves the helper with both strings empty, and the
        // caller's ASSERT_GE on the length then ends the test.
        ASSERT_TRUE(WaitForFile(StartedFile())) << "the mail program did not start";
        std::ifstream file(StartedFile());
        std::getline(file, commandLine);
        std::getline(file, workingDirectory);
    }

    static std::string NewestLine() { return g_activityLog.Newest() ? g_activityLog.Newest()->text : ""; }
    static bool LogIsEmpty() { return g_activityLog.Newest() == nullptr; }

    CPop3Account account;
    std::string directory;
};

} // namespace

TEST_F(MailProgramTest, WithoutAMailProgramOnlyTheLineIsWritten)
{
    RunMailProgram(account);
    ASSERT_NE(g_activityLog.Newest(), nullptr);
    EXPECT_EQ(NewestLine(), "No Mail program set for Work");
    // The newest line has no line after it in the list, so it is the only one.
    EXPECT_EQ(g_activityLog.Newest()->next, nullptr);
    EXPECT_EQ(g_activityLog.errorFlag, 0);
    EXPECT_STREQ(account.LastInbox, kEarlierStamp);
}

TEST_F(MailProgramTest, StartsTheProgramWithItsParametersInItsDirectory)
{
    UseStub();
    const std::string parameters = "--folder \"In box\" -n";
    std::snprintf(account.MailProgramParams, sizeof account.MailProgramParams, "%s", parameters.c_str());
    RunAndExpectStamp();
    EXPECT_TRUE(LogIsEmpty()) << NewestLine();

    std::string commandLine;
    std::string workingDirectory;
    ReadStarted(commandLine, workingDirectory);
    ASSERT_GE(commandLine.size(), parameters.size());
    // The command line begins with the program's own path, so only its end is compared. The quotes
    // around "In box" have to arrive unchanged.
    EXPECT_EQ(commandLine.substr(commandLine.size() - parameters.size()), parameters) << commandLine;
    EXPECT_EQ(workingDirectory, directory);
}

// Stamping LastInbox here would make the waiting mail count as seen although
// the user never reached it.
TEST_F(MailProgramTest, AProgramThatCannotStartIsLoggedAndLeavesLastInbox)
{
    SetMailPath(MissingProgram());
    RunMailProgram(account);
    EXPECT_STREQ(account.LastInbox, kEarlierStamp);
    EXPECT_EQ(g_activityLog.errorFlag, 1);
    // The message goes on after the colon with the reason, which is not fixed here, so just the
    // beginning is compared.
    const std::string expected = "Unable to start the mail program \"" + MissingProgram() + "\" for Work: ";
    EXPECT_EQ(NewestLine().substr(0, expected.size()), expected) << NewestLine();
}

// One test for the vendor's cases: a window titled "- Microsoft Outlook" of
// another test running beside it would change what they find.
TEST_F(MailProgramTest, OutlookIsBroughtForwardWhenRunningAndStartedOtherwise)
{
    {
        // The inner block limits the life of these windows: they are destroyed at its end, so the
        // last part of the test finds no Outlook window of this test.
        CTestWindows windows;
        // Added minimised, so that restoring and activating can be checked separately below.
        HWND outlook = windows.Add("Inbox - Microsoft Outlook", true);
        windows.ActivateOther();

        // Any attempt to start the missing program would be logged.
        account.MailVendor = 1;
        SetMailPath(MissingProgram());
        RunAndExpectStamp();
        EXPECT_TRUE(LogIsEmpty()) << NewestLine();
        EXPECT_FALSE(IsIconic(outlook));
        EXPECT_EQ(g_activated.count(outlook), 1u);

        account.MailVendor = 2; // "Outlook Express" has no such window
        // The Outlook window is still open here. The error therefore shows that vendor 2 did not
        // settle for it but went on to start the missing program.
        RunMailProgram(account);
        EXPECT_EQ(g_activityLog.errorFlag, 1) << "the program was not tried";
        // Without this the error just provoked would fail the LogIsEmpty check after the block.
        g_activityLog.Clear();
    }

    account.MailVendor = 1;
    UseStub();
    RunAndExpectStamp();
    EXPECT_TRUE(LogIsEmpty()) << NewestLine();
    // Waiting also lets the stub finish its file before TearDown deletes it and removes the
    // folder.
    EXPECT_TRUE(WaitForFile(StartedFile())) << "without its window the program is started";
}

TEST(RestoreWindowWithTitleTest, RestoresAndActivatesEveryWindowContainingTheText)
{
    const std::string text = UniqueText("- Notes");
    CTestWindows windows;
    // The four windows cover the text at the end of a title, the same in a minimised window, a
    // title that differs only in case, and a title that is nothing but the text.
    HWND draft = windows.Add("Draft " + text, false);
    HWND inbox = windows.Add("Inbox " + text, true);
    HWND otherCase = windows.Add("Inbox " + UniqueText("- notes"), true);
    HWND exact = windows.Add(text, false);
    windows.ActivateOther();

    EXPECT_TRUE(RestoreWindowWithTitle(text.c_str()));
    // Equality of the sets also rules out that the window in other case or the unrelated one was
    // activated.
    EXPECT_EQ(g_activated, (std::set<HWND>{draft, inbox, exact}));
    EXPECT_FALSE(IsIconic(inbox));
    EXPECT_TRUE(IsIconic(otherCase));
}

TEST(RestoreWindowWithTitleTest, FindsNothingWhenNoTitleContainsTheText)
{
    const std::string text = UniqueText("- Notes");
    CTestWindows windows;
    // One letter short: "Inbox - Note 1234" does not contain "- Notes 1234", although the two look
    // alike up to the "s".
    HWND inbox = windows.Add("Inbox " + UniqueText("- Note"), true);
    windows.ActivateOther();

    EXPECT_FALSE(RestoreWindowWithTitle(text.c_str()));
    // ActivateOther emptied the set, so any window activated by the failed search would show here.
    EXPECT_TRUE(g_activated.empty());
    EXPECT_TRUE(IsIconic(inbox));
}
