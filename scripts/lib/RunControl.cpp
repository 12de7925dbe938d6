// The run command's part inside Wine: what a start with given arguments would
// do, and ending the running copies the way "E&xit" does.
//
//   run_control outcome ARGUMENTS...   the exit code tells what Quorbinet.exe
//       started with ARGUMENTS would do; the copy's window title is written
//       to standard output
//   run_control exit SECONDS [TITLE]   asks every running copy (or the one of
//       that window title) to exit, waits up to SECONDS for each to end and
//       ends the ones that did not; one line a copy on standard output
#include "app/CommandLine.h"
#include "app/MainWindow.h"
#include "resources/resource.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{

// Exit codes of "outcome".
enum StartOutcome
{
    OutcomeNewCopy = 0,
    OutcomeHandedOver = 10,
    OutcomeActivatesRunningCopy = 11,
    OutcomeRefused = 12,
};

// Exit codes of "exit".
constexpr int kAllEnded = 0;
constexpr int kSomeKilled = 1;
constexpr int kUsageError = 2;

// The exit code of a copy that had to be ended (the program itself always
// ends with 0), and how long it may take to go once ended.
constexpr UINT kKilledExitCode = 1;
constexpr DWORD kKilledGoneMs = 5000;

// The arguments as the program's command line joins them.
std::string JoinArguments(int count, char** arguments)
{
    std::string line;
    for (int i = 0; i < count; ++i)
        line += (i > 0 ? " " : "") + std::string(arguments[i]);
    return line;
}

// As WinMain decides: a running copy of the profile gets the command, and a
// command word never starts a copy.
int Outcome(const std::string& commandLine)
{
    const CStartParameters start = ParseCommandLine(commandLine.c_str());
    std::printf("%s\n", start.windowTitle);
    const bool running = FindWindowA(kMainWindowClass, start.windowTitle) != nullptr;
    const bool activate = start.startCommand == StartActivate;
    if (running)
        return activate ? OutcomeActivatesRunningCopy : OutcomeHandedOver;
    return activate ? OutcomeNewCopy : OutcomeRefused;
}

struct CRunningCopy
{
    HWND window;
    std::string title;
    HANDLE process;
};

struct CCopySearch
{
    const char* title; // null: every copy
    std::vector<CRunningCopy> copies;
};

std::string TitleOf(HWND window)
{
    char title[kWindowTitleSize] = "";
    GetWindowTextA(window, title, sizeof title);
    return title;
}

BOOL CALLBACK CollectCopy(HWND window, LPARAM data)
{
    CCopySearch& search = *reinterpret_cast<CCopySearch*>(data);
    char className[sizeof kMainWindowClass + 1] = "";
    GetClassNameA(window, className, sizeof className);
    const std::string title = TitleOf(window);
    if (lstrcmpA(className, kMainWindowClass) != 0 || (search.title != nullptr && title != search.title))
        return TRUE;
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    // A copy that ends meanwhile cannot be opened and needs nothing more.
    if (HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, processId))
        search.copies.push_back(CRunningCopy{window, title, process});
    return TRUE;
}

// Waits for the copy until the deadline and ends it if it is still there.
// True when it ended by itself.
bool AwaitOrEnd(const CRunningCopy& copy, DWORD deadline)
{
    const DWORD now = GetTickCount();
    const DWORD left = static_cast<int>(deadline - now) > 0 ? deadline - now : 0;
    if (WaitForSingleObject(copy.process, left) == WAIT_OBJECT_0)
        return true;
    TerminateProcess(copy.process, kKilledExitCode);
    WaitForSingleObject(copy.process, kKilledGoneMs);
    return false;
}

int ExitCopies(unsigned seconds, const char* title)
{
    CCopySearch search{title, {}};
    EnumWindows(CollectCopy, reinterpret_cast<LPARAM>(&search));
    if (search.copies.empty())
        std::printf("No copy of Quorbinet is running.\n");
    for (const CRunningCopy& copy : search.copies)
        PostMessageA(copy.window, WM_COMMAND, IDM_EXIT, 0);
    const DWORD deadline = GetTickCount() + seconds * 1000;
    int result = kAllEnded;
    for (const CRunningCopy& copy : search.copies)
    {
        if (AwaitOrEnd(copy, deadline))
            std::printf("%s: exited.\n", copy.title.c_str());
        else
        {
            std::printf("%s: did not exit within %u seconds and was ended.\n", copy.title.c_str(), seconds);
            result = kSomeKilled;
        }
        CloseHandle(copy.process);
    }
    return result;
}

int Usage()
{
    std::fprintf(stderr, "usage: run_control outcome ARGUMENTS...\n"
                         "       run_control exit SECONDS [TITLE]\n");
    return kUsageError;
}

} // namespace

int main(int argc, char** argv)
{
    // Each line shows as soon as it is written, while later copies are awaited.
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "outcome")
        return Outcome(JoinArguments(argc - 2, argv + 2));
    if (mode == "exit" && (argc == 3 || argc == 4))
        return ExitCopies(static_cast<unsigned>(std::strtoul(argv[2], nullptr, 10)),
                          argc == 4 ? argv[3] : nullptr);
    return Usage();
}
