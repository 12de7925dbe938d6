// Times one check by the real program, started as a user starts it:
// "Quorbinet.exe mailbox=PROFILE", then a second start with "checknow", which
// hands the command to the first and ends. The check is over when the
// activity log shows "Check completed. Total New mail count now %d.".
//
//   check_timing PROFILE [TIMEOUT_SECONDS]
//
// PROFILE's settings must already be there. Prints one line of KEY=VALUE
// pairs: start_ms (from the start until the main window is there), check_ms
// (from the second start until the log line), cpu_ms (the program's
// processor time over that span), peak_kb (the program's peak working set by
// then) and new (the count of the log line). Exits with 0 when the check
// completed in time; otherwise prints the log and exits with 1. The program
// is ended either way.
#include "resources/resource.h"
#include "tests/driver/ProgramDriver.h"

#include <psapi.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace
{

constexpr char kCompleted[] = "Check completed. Total New mail count now ";
constexpr DWORD kPollMs = 10;
constexpr DWORD kDefaultTimeoutSecs = 600;

double Milliseconds(const LARGE_INTEGER& from, const LARGE_INTEGER& to)
{
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return 1000.0 * static_cast<double>(to.QuadPart - from.QuadPart) /
           static_cast<double>(frequency.QuadPart);
}

LARGE_INTEGER Now()
{
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return now;
}

// The process's user and kernel time, in milliseconds.
double CpuMilliseconds(HANDLE process)
{
    FILETIME created, exited, kernel, user;
    if (!GetProcessTimes(process, &created, &exited, &kernel, &user))
        return -1;
    const auto ticks = [](const FILETIME& time)
    { return (static_cast<ULONGLONG>(time.dwHighDateTime) << 32) | time.dwLowDateTime; };
    return static_cast<double>(ticks(kernel) + ticks(user)) / 10000.0;
}

long PeakWorkingSetKb(HANDLE process)
{
    PROCESS_MEMORY_COUNTERS counters = {};
    counters.cb = sizeof counters;
    if (!GetProcessMemoryInfo(process, &counters, sizeof counters))
        return -1;
    return static_cast<long>(counters.PeakWorkingSetSize / 1024);
}

// The new count of the log's completion line, or -1 while there is none.
long CompletedCount(HWND logText)
{
    const std::string text = WindowText(logText);
    const std::size_t line = text.find(kCompleted);
    return line == std::string::npos ? -1 : std::atol(text.c_str() + line + sizeof kCompleted - 1);
}

long WaitForCompletion(HWND logText, DWORD timeoutMs)
{
    const DWORD start = GetTickCount();
    for (;;)
    {
        const long count = CompletedCount(logText);
        if (count >= 0 || GetTickCount() - start >= timeoutMs)
            return count;
        Sleep(kPollMs);
    }
}

int Fail(const char* what)
{
    std::fprintf(stderr, "check_timing: %s\n", what);
    return 1;
}

int TimeCheck(const std::string& profile, DWORD timeoutMs)
{
    const LARGE_INTEGER started = Now();
    CProgramRun program("mailbox=" + profile);
    HWND mainWindow = program.WaitForWindow("Quorbinet", ("Quorbinet - " + profile).c_str());
    if (mainWindow == nullptr)
        return Fail("the program's main window did not appear");
    const LARGE_INTEGER ready = Now();
    HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, program.ProcessId());
    PostMessageA(mainWindow, WM_COMMAND, IDM_VIEW_LOG, 0);
    HWND logWindow = program.WaitForWindow("#32770", "Quorbinet Activity Log");
    HWND logText = logWindow == nullptr ? nullptr : GetDlgItem(logWindow, IDC_LOG_TEXT);
    if (process == nullptr || logText == nullptr)
    {
        ExitProgram(program, mainWindow);
        return Fail("the program's activity log could not be watched");
    }

    const double cpuBefore = CpuMilliseconds(process);
    const LARGE_INTEGER asked = Now();
    CProgramRun command("mailbox=" + profile + " checknow");
    const long count = WaitForCompletion(logText, timeoutMs);
    const LARGE_INTEGER completed = Now();
    const double cpu = CpuMilliseconds(process) - cpuBefore;
    const long peakKb = PeakWorkingSetKb(process);
    const std::string log = WindowText(logText);
    CloseHandle(process);
    ExitProgram(program, mainWindow);
    if (count < 0)
    {
        std::fprintf(stderr, "%s", log.c_str());
        return Fail("the check did not complete in time");
    }
    std::printf("start_ms=%.0f check_ms=%.0f cpu_ms=%.0f peak_kb=%ld new=%ld\n", Milliseconds(started, ready),
                Milliseconds(asked, completed), cpu, peakKb, count);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 3)
        return Fail("usage: check_timing PROFILE [TIMEOUT_SECONDS]");
    const DWORD timeoutSecs = argc == 3 ? std::strtoul(argv[2], nullptr, 10) : kDefaultTimeoutSecs;
    return TimeCheck(argv[1], timeoutSecs * 1000);
}
