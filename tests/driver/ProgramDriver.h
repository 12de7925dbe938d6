// Drives the real program as a user would: starts it with a command line,
// finds its windows, reads and answers its message boxes. Every wait is
// bounded, so a program that misbehaves fails the test instead of hanging it.
#ifndef QUORBINET_TESTS_DRIVER_PROGRAMDRIVER_H
#define QUORBINET_TESTS_DRIVER_PROGRAMDRIVER_H

#include <windows.h>

#include <string>

constexpr DWORD kDriverTimeoutMs = 15000;

// Writes one POP3 account, "Test Account" on 127.0.0.1 port 9 where nothing
// answers, as the only account of the settings at settingsKey. A start
// without accounts sets one up first, in dialogs that wait for the user; a
// test that is not about that starts with this one. True when it was
// written.
bool SeedTestAccount(const std::string& settingsKey);

// What a test profile holds when the test begins.
enum class ProfileStart
{
    WithTestAccount,
    Empty,
};

// A settings profile of the test's own, so that tests running side by side
// never meet; its registry key is deleted when it goes.
class CTestProfile
{
  public:
    explicit CTestProfile(const std::string& name, ProfileStart start = ProfileStart::WithTestAccount);
    ~CTestProfile();
    CTestProfile(const CTestProfile&) = delete;
    CTestProfile& operator=(const CTestProfile&) = delete;

    const std::string& Name() const { return name; }
    std::string Argument() const { return "mailbox=" + name; }
    std::string WindowTitle() const { return "Quorbinet - " + name; }
    std::string SettingsKey() const;

  private:
    std::string name;
};

// One start of Quorbinet.exe, or of another program found beside the test
// program or given by its full path; it is ended, should it still run, when
// the run goes.
class CProgramRun
{
  public:
    explicit CProgramRun(const std::string& arguments, const char* program = "Quorbinet.exe");
    ~CProgramRun();
    CProgramRun(const CProgramRun&) = delete;
    CProgramRun& operator=(const CProgramRun&) = delete;

    DWORD ProcessId() const { return process.dwProcessId; }
    // True when the process ended within the time; its exit code in code.
    bool WaitForExit(DWORD* code, DWORD timeoutMs = kDriverTimeoutMs);
    // The process's top-level window of that class and title, or null.
    HWND WaitForWindow(const char* className, const char* title, DWORD timeoutMs = kDriverTimeoutMs);
    // A message box of the process whose text is text, or null.
    HWND WaitForMessageBox(const char* text, DWORD timeoutMs = kDriverTimeoutMs);
    // The main window of a copy started with profile's name.
    HWND WaitForMainWindow(const CTestProfile& profile);

  private:
    PROCESS_INFORMATION process{};
};

// Asks the copy that owns mainWindow to end, as "E&xit" does, and waits.
bool ExitProgram(CProgramRun& run, HWND mainWindow);

// Whether the notification area holds the icon of owner with that id.
bool ShellHoldsIcon(HWND owner, UINT id);
// Waits until the notification area holds the icon, or no longer does.
bool WaitForTrayIcon(HWND owner, UINT id, bool held);

std::string WindowText(HWND window);
// The message text of a message box.
std::string MessageBoxText(HWND box);
// Presses the OK button of a message box.
void AnswerMessageBox(HWND box);
// Whether a window of that class and title belongs to the process.
bool OwnsWindow(DWORD processId, HWND window);
// A visible dialog or message box of this process with that caption, within
// kDriverTimeoutMs, or null.
HWND WaitForOwnDialog(const char* caption);

#endif
