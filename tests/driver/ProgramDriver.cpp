/*
 * Runs the program as a separate process and operates it from outside, through its windows, posted
 * messages, tray icon and exit code. A profile gives each run its own settings key, which is
 * cleared before and after use; declared before the run, it is destroyed after it, so the key goes
 * last. Windows appear in their own time, so the waiting functions repeat a quick look through
 * Poll until it succeeds or the time is up. Searches are limited to windows of the process in
 * question, which keeps other programs' windows out.
 */
#include "tests/driver/ProgramDriver.h"

#include <shellapi.h>
#include <shlwapi.h>

#include <vector>

namespace
{

const char kSettingsRoot[] = "Software\\Velmarine\\Quorbinet 2.0";
constexpr DWORD kPollMs = 20;

// program when it is a full path, otherwise the file of that name beside the
// test program.
std::string ProgramPath(const char* program)
{
    if (!PathIsRelativeA(program))
        return program;
    char path[MAX_PATH];
    GetModuleFileNameA(nullptr, path, sizeof path);
    PathRemoveFileSpecA(path);
    return std::string(path) + "\\" + program;
}

// Calls attempt until it yields a true value or the time runs out, and
// returns its last value.
template <typename Attempt> auto Poll(Attempt attempt, DWORD timeoutMs) -> decltype(attempt())
{
    // The unsigned subtraction below stays correct when the tick counter wraps round to 0. The
    // attempt runs at least once, even with a timeout of 0.
    const DWORD start = GetTickCount();
    for (;;)
    {
        if (auto result = attempt())
            return result;
        if (GetTickCount() - start >= timeoutMs)
            return {};
        Sleep(kPollMs);
    }
}

// Carries the criteria into the EnumWindows callback and the match back out, since the callback
// has just one free parameter.
struct WindowSearch
{
    DWORD processId;
    const char* className;
    const char* title; // null: any title
    const char* text;  // message box text, or null
    HWND found;
};

BOOL CALLBACK MatchWindow(HWND window, LPARAM data)
{
    WindowSearch& search = *reinterpret_cast<WindowSearch*>(data);
    char className[64];
    GetClassNameA(window, className, sizeof className);
    // The owner is checked before title and text, because reading those sends messages that could
    // wait on an unrelated, hanging program.
    if (!OwnsWindow(search.processId, window) || lstrcmpA(className, search.className) != 0)
        return TRUE;
    if (search.title != nullptr && WindowText(window) != search.title)
        return TRUE;
    if (search.text != nullptr && MessageBoxText(window) != search.text)
        return TRUE;
    search.found = window;
    // Ends the enumeration at the first match. EnumWindows then returns FALSE as well, which is
    // why the caller looks at found and not at that result.
    return FALSE;
}

HWND FindProcessWindow(DWORD processId, const char* className, const char* title, const char* text)
{
    WindowSearch search{processId, className, title, text, nullptr};
    EnumWindows(MatchWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

} // namespace

bool SeedTestAccount(const std::string& settingsKey)
{
    const std::string accounts = settingsKey + "\\Accounts";
    const DWORD count = 1;
    const DWORD pop3 = 2;
    const DWORD port = 9;
    const std::string account = accounts + "\\Account0";
    // Removes all earlier accounts first, so that exactly the one counted below remains.
    SHDeleteKeyA(HKEY_CURRENT_USER, accounts.c_str());
    // The string sizes include the terminating zero: 12 characters of account name make 13.
    // Writing stops at the first value that fails, and the result is then false.
    return SHSetValueA(HKEY_CURRENT_USER, accounts.c_str(), "Count", REG_DWORD, &count, sizeof count) ==
               ERROR_SUCCESS &&
           SHSetValueA(HKEY_CURRENT_USER, account.c_str(), "MailSystemType", REG_DWORD, &pop3, sizeof pop3) ==
               ERROR_SUCCESS &&
           SHSetValueA(HKEY_CURRENT_USER, account.c_str(), "Name", REG_SZ, "Test Account", 13) ==
               ERROR_SUCCESS &&
           SHSetValueA(HKEY_CURRENT_USER, account.c_str(), "MailServer", REG_SZ, "127.0.0.1", 10) ==
               ERROR_SUCCESS &&
           SHSetValueA(HKEY_CURRENT_USER, account.c_str(), "Port", REG_DWORD, &port, sizeof port) ==
               ERROR_SUCCESS;
}

CTestProfile::CTestProfile(const std::string& profileName, ProfileStart start) : name(profileName)
{
    // Clears what a run that was cut short may have left under the same name.
    SHDeleteKeyA(HKEY_CURRENT_USER, SettingsKey().c_str());
    if (start == ProfileStart::WithTestAccount)
        SeedTestAccount(SettingsKey());
}

CTestProfile::~CTestProfile()
{
    SHDeleteKeyA(HKEY_CURRENT_USER, SettingsKey().c_str());
}

std::string CTestProfile::SettingsKey() const
{
    return std::string(kSettingsRoot) + "\\" + name;
}

CProgramRun::CProgramRun(const std::string& arguments, const char* program)
{
    // The quotes keep a path with spaces together as one argument.
    std::string commandLine = "\"" + ProgramPath(program) + "\" " + arguments;
    // CreateProcessA takes a non-const command line, hence a writable copy with its own
    // terminator.
    std::vector<char> buffer(commandLine.begin(), commandLine.end());
    buffer.push_back('\0');
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    if (!CreateProcessA(nullptr, buffer.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process))
        process = PROCESS_INFORMATION{};
}

CProgramRun::~CProgramRun()
{
    if (process.hProcess == nullptr)
        return;
    // A timeout of 0 only asks whether the process still runs. One left over by a failed test is
    // ended here so that it cannot disturb later tests.
    if (WaitForSingleObject(process.hProcess, 0) == WAIT_TIMEOUT)
        TerminateProcess(process.hProcess, 1);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
}

bool CProgramRun::WaitForExit(DWORD* code, DWORD timeoutMs)
{
    // A program that failed to start has a null handle and counts as not exited; code is left
    // untouched whenever the result is false.
    if (process.hProcess == nullptr || WaitForSingleObject(process.hProcess, timeoutMs) != WAIT_OBJECT_0)
        return false;
    GetExitCodeProcess(process.hProcess, code);
    return true;
}

HWND CProgramRun::WaitForWindow(const char* className, const char* title, DWORD timeoutMs)
{
    return Poll([&] { return FindProcessWindow(ProcessId(), className, title, nullptr); }, timeoutMs);
}

HWND CProgramRun::WaitForMessageBox(const char* text, DWORD timeoutMs)
{
    return Poll([&] { return FindProcessWindow(ProcessId(), "#32770", "Quorbinet", text); }, timeoutMs);
}

HWND CProgramRun::WaitForMainWindow(const CTestProfile& profile)
{
    return WaitForWindow("Quorbinet", profile.WindowTitle().c_str());
}

// Posts the command, so the caller does not block while the program closes. Only an exit with code
// 0 within the time limit counts as success.
bool ExitProgram(CProgramRun& run, HWND mainWindow)
{
    PostMessageA(mainWindow, WM_COMMAND, 106, 0);
    DWORD code = 1;
    return run.WaitForExit(&code) && code == 0;
}

bool ShellHoldsIcon(HWND owner, UINT id)
{
    // The shell changes only an icon it has. The change carries no flags, so
    // the icon stays as it is.
    NOTIFYICONDATAA record{};
    record.cbSize = NOTIFYICONDATAA_V1_SIZE;
    record.hWnd = owner;
    record.uID = id;
    return Shell_NotifyIconA(NIM_MODIFY, &record) != FALSE;
}

bool WaitForTrayIcon(HWND owner, UINT id, bool held)
{
    // With held false this waits for the icon to disappear.
    return Poll([&] { return ShellHoldsIcon(owner, id) == held; }, kDriverTimeoutMs);
}

std::string WindowText(HWND window)
{
    // WM_GETTEXT itself: GetWindowText does not ask a control of another
    // process, such as an edit control, for its text.
    std::vector<char> text(65536, '\0');
    DWORD_PTR length = 0;
    // If the window hangs or the time runs out, the zero-filled buffer yields an empty string
    // instead of blocking the test.
    SendMessageTimeoutA(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()),
                        SMTO_ABORTIFHUNG, kDriverTimeoutMs, &length);
    return std::string(text.data());
}

std::string MessageBoxText(HWND box)
{
    // The message of a message box is its static control with id 0xFFFF on
    // Windows and 100 under Wine.
    for (int id : {0xFFFF, 100})
    {
        if (HWND text = GetDlgItem(box, id))
            return WindowText(text);
    }
    return "";
}

void AnswerMessageBox(HWND box)
{
    // Posted as if the OK button had been pressed; the box may still be open when this returns.
    PostMessageA(box, WM_COMMAND, IDOK, 0);
}

bool OwnsWindow(DWORD processId, HWND window)
{
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    return owner == processId;
}

// Looks for a dialog of the calling process itself. A modal dialog keeps its own thread busy, so
// this has to be called from another one. The dialog counts only once it is visible, not as soon
// as it exists.
HWND WaitForOwnDialog(const char* caption)
{
    for (DWORD waited = 0; waited < kDriverTimeoutMs; waited += 20)
    {
        HWND window = FindWindowA("#32770", caption);
        if (window != nullptr && OwnsWindow(GetCurrentProcessId(), window) && IsWindowVisible(window))
            return window;
        Sleep(20);
    }
    return nullptr;
}
