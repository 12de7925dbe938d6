// Times two checks by the real program, started as a user starts it:
// "Quorbinet.exe mailbox=PROFILE", then a second start with "checknow", which
// hands the command to the first and ends, and a third once that check is
// over: the first check, and a later one of the unchanged mailbox. A check is
// over when the activity log shows "Check completed. Total New mail count
// now %d.".
//
//   check_timing PROFILE [TIMEOUT_SECONDS]
//
// PROFILE's settings must already be there. Prints one line of KEY=VALUE
// pairs: start_ms (from the start until the main window is there), check_ms
// (from the second start until the log line), cpu_ms (the processor time of
// the program and of the Wine server over that span), again_ms and
// again_cpu_ms (the same for the later check), peak_kb (the program's peak
// resident size by then) and new (the count of the log line). Exits with 0 when the check
// completed in time; otherwise prints the log and exits with 1. The program
// is ended either way.
#include "resources/resource.h"
#include "tests/driver/ProgramDriver.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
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

// Wine gives no processor times of another process, so the program is
// measured as the Unix process that runs it, whose /proc entry drive Z: (the
// Unix root) shows: found by its command line, which holds the program's name
// and its "mailbox=" word and nothing after it. Every system call of the
// program costs the Wine server as much again, so it is measured too: the
// wineserver of this prefix.
class CUnixProcess
{
  public:
    static CUnixProcess Program(const std::string& mailboxWord)
    {
        return CUnixProcess([&mailboxWord](const std::string& folder)
                            { return IsProgramWith(ReadFile(folder + "\\cmdline"), mailboxWord); });
    }

    static CUnixProcess WineServer()
    {
        char prefix[MAX_PATH] = {};
        GetEnvironmentVariableA("WINEPREFIX", prefix, sizeof prefix);
        const std::string variable = std::string("WINEPREFIX=") + prefix + '\0';
        return CUnixProcess(
            [&variable](const std::string& folder)
            {
                return ReadFile(folder + "\\comm").rfind("wineserver", 0) == 0 &&
                       (std::string(1, '\0') + ReadFile(folder + "\\environ")).find('\0' + variable) !=
                           std::string::npos;
            });
    }

    template <typename Wanted> explicit CUnixProcess(Wanted isWanted)
    {
        WIN32_FIND_DATAA entry;
        HANDLE search = FindFirstFileA("Z:\\proc\\*", &entry);
        if (search == INVALID_HANDLE_VALUE)
            return;
        do
        {
            const std::string folder = std::string("Z:\\proc\\") + entry.cFileName;
            if (entry.cFileName[0] >= '1' && entry.cFileName[0] <= '9' && isWanted(folder))
                path = folder;
        } while (path.empty() && FindNextFileA(search, &entry));
        FindClose(search);
    }

    bool Found() const { return !path.empty(); }

    // User and system time, which /proc/PID/stat gives in its 14th and 15th
    // fields, in ticks of 1/100 s.
    double CpuMilliseconds() const
    {
        const std::string stat = ReadFile(path + "\\stat");
        const std::size_t nameEnd = stat.rfind(')');
        if (nameEnd == std::string::npos)
            return -1;
        // The fields from the 3rd on follow the command name in parentheses.
        std::istringstream fields(stat.substr(nameEnd + 1));
        std::string skipped;
        for (int field = 3; field < 14; ++field)
            fields >> skipped;
        double user = -1, system = 0;
        fields >> user >> system;
        return (user + system) * 10;
    }

    // The peak resident size, VmHWM of /proc/PID/status.
    long PeakKb() const
    {
        std::istringstream lines(ReadFile(path + "\\status"));
        for (std::string line; std::getline(lines, line);)
        {
            if (line.rfind("VmHWM:", 0) == 0)
                return std::atol(line.c_str() + sizeof "VmHWM:" - 1);
        }
        return -1;
    }

  private:
    static std::string ReadFile(const std::string& name)
    {
        std::ifstream in(name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    static bool IsProgramWith(const std::string& commandLine, const std::string& mailboxWord)
    {
        const std::string word = std::string(1, '\0') + mailboxWord;
        const std::size_t at = commandLine.find(word);
        return commandLine.find("Quorbinet.exe") != std::string::npos && at != std::string::npos &&
               commandLine.find_first_not_of('\0', at + word.size()) == std::string::npos;
    }

    std::string path;
};

// The new count of a completion line once the log holds checks of them, or
// -1 until it does.
long CompletedCount(const std::string& log, int checks)
{
    std::size_t line = std::string::npos;
    for (std::size_t from = 0; checks > 0; --checks, from = line + 1)
    {
        line = log.find(kCompleted, from);
        if (line == std::string::npos)
            return -1;
    }
    return std::atol(log.c_str() + line + sizeof kCompleted - 1);
}

// The count of the completion line of the check, or -1 when the time ran
// out. Only the time tells a failed check: the program's thread answers the
// log's readers also in the middle of a check, whenever it waits on another
// process.
long WaitForCompletion(HWND logText, int checks, DWORD timeoutMs)
{
    const DWORD start = GetTickCount();
    for (;;)
    {
        const long count = CompletedCount(WindowText(logText), checks);
        if (count >= 0 || GetTickCount() - start >= timeoutMs)
            return count;
        Sleep(kPollMs);
    }
}

struct CCheckTimes
{
    double wallMs;
    double cpuMs;
    long count;
};

// The checks'th check of the program, asked for as a user asks.
CCheckTimes TimeOneCheck(const std::string& profile, HWND logText, int checks, DWORD timeoutMs,
                         const CUnixProcess& program, const CUnixProcess& wineServer)
{
    const double cpuBefore = program.CpuMilliseconds() + wineServer.CpuMilliseconds();
    const LARGE_INTEGER asked = Now();
    CProgramRun command("mailbox=" + profile + " checknow");
    const long count = WaitForCompletion(logText, checks, timeoutMs);
    const LARGE_INTEGER completed = Now();
    const double cpu = program.CpuMilliseconds() + wineServer.CpuMilliseconds() - cpuBefore;
    return {Milliseconds(asked, completed), cpu, count};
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
    PostMessageA(mainWindow, WM_COMMAND, IDM_VIEW_LOG, 0);
    HWND logWindow = program.WaitForWindow("#32770", "Quorbinet Activity Log");
    HWND logText = logWindow == nullptr ? nullptr : GetDlgItem(logWindow, IDC_LOG_TEXT);
    const CUnixProcess process = CUnixProcess::Program("mailbox=" + profile);
    const CUnixProcess wineServer = CUnixProcess::WineServer();
    if (!process.Found() || !wineServer.Found() || logText == nullptr)
    {
        ExitProgram(program, mainWindow);
        return Fail("the program's activity log, its process or the Wine server could not be watched");
    }

    const CCheckTimes first = TimeOneCheck(profile, logText, 1, timeoutMs, process, wineServer);
    const CCheckTimes again =
        first.count < 0 ? first : TimeOneCheck(profile, logText, 2, timeoutMs, process, wineServer);
    const long peakKb = process.PeakKb();
    const std::string log = WindowText(logText);
    ExitProgram(program, mainWindow);
    if (again.count < 0)
    {
        std::fprintf(stderr, "%s", log.c_str());
        return Fail("a check did not complete in time (its log is above)");
    }
    std::printf("start_ms=%.0f check_ms=%.0f cpu_ms=%.0f again_ms=%.0f again_cpu_ms=%.0f peak_kb=%ld new=%ld\n",
                Milliseconds(started, ready), first.wallMs, first.cpuMs, again.wallMs, again.cpuMs, peakKb,
                first.count);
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
