// Times checks by the real program, started as a user starts it with
// "Quorbinet.exe mailbox=PROFILE": first the program left idle, then a first
// check and a later one of the unchanged mailbox, each asked for with the
// command that a start with "checknow" hands to the running copy, posted to
// its main window; then one more later check asked for by such a second
// start, which shows what the start of that second process adds. A check is
// over when the activity log shows "Check completed. Total New mail count
// now %d.".
//
//   check_timing PROFILE [TIMEOUT_SECONDS [IDLE_SECONDS]]
//
// PROFILE's settings must already be there. Prints one line of KEY=VALUE
// pairs: start_ms (from the start until the main window is there), check_ms
// (from the command until the log line), cpu_ms (the processor time of the
// program and of the Wine server over that span), again_ms and again_cpu_ms
// (the same for the later check), asked_ms and asked_cpu_ms (the third
// check, from the second start until the log line), handover_ms (the life of that second start),
// peak_kb (the program's peak working set by then), new (the count of the
// log line), and, over IDLE_SECONDS (none when 0 or not given) before any
// check, idle_cpu_pct: the share of one processor that the program, the
// shell of the Wine desktop and the Wine server take together, and each
// alone in idle_program_pct, idle_shell_pct and idle_server_pct, and what
// the shell and the Wine server take over as long before the program starts
// (before_shell_pct, before_server_pct; no shell may run yet). Exits with 0
// when every check completed in time; otherwise prints the log and exits
// with 1. The program is ended either way.
#include "resources/resource.h"
#include "tests/driver/ProgramDriver.h"

#include <psapi.h>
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
constexpr DWORD kPollMs = 2;
constexpr DWORD kSettleMs = 2000;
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

std::string ReadFile(const std::string& name)
{
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Wine gives no processor times of another process, so each process is
// measured as the Unix process that runs it, whose /proc entry drive Z: (the
// Unix root) shows. Only the processes of this Wine prefix count: those whose
// environment holds its WINEPREFIX.
class CUnixProcess
{
  public:
    // Found by its command line, which holds the program's name and its
    // "mailbox=" word and nothing after it: Wine 8 shows a Unix process
    // neither the Windows process id nor the Windows environment it runs with.
    static CUnixProcess Program(const std::string& mailboxWord)
    {
        return CUnixProcess([&mailboxWord](const std::string& folder)
                            { return IsProgramWith(ReadFile(folder + "\\cmdline"), mailboxWord); });
    }

    // Every system call of a program costs the Wine server as much again.
    static CUnixProcess WineServer()
    {
        return CUnixProcess([](const std::string& folder)
                            { return ReadFile(folder + "\\comm").rfind("wineserver", 0) == 0; });
    }

    // The desktop's explorer.exe, which draws the notification area.
    static CUnixProcess Shell()
    {
        return CUnixProcess(
            [](const std::string& folder)
            { return ReadFile(folder + "\\cmdline").find("explorer.exe") != std::string::npos; });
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

  private:
    template <typename Wanted> explicit CUnixProcess(Wanted isWanted)
    {
        const std::string prefix = PrefixVariable();
        WIN32_FIND_DATAA entry;
        HANDLE search = FindFirstFileA("Z:\\proc\\*", &entry);
        if (search == INVALID_HANDLE_VALUE)
            return;
        do
        {
            const std::string folder = std::string("Z:\\proc\\") + entry.cFileName;
            if (entry.cFileName[0] >= '1' && entry.cFileName[0] <= '9' && isWanted(folder) &&
                HasVariable(folder, prefix))
                path = folder;
        } while (path.empty() && FindNextFileA(search, &entry));
        FindClose(search);
    }

    static std::string PrefixVariable()
    {
        char prefix[MAX_PATH] = {};
        GetEnvironmentVariableA("WINEPREFIX", prefix, sizeof prefix);
        return std::string("WINEPREFIX=") + prefix;
    }

    static bool IsProgramWith(const std::string& commandLine, const std::string& mailboxWord)
    {
        const std::string word = std::string(1, '\0') + mailboxWord;
        const std::size_t at = commandLine.find(word);
        return commandLine.find("Quorbinet.exe") != std::string::npos && at != std::string::npos &&
               commandLine.find_first_not_of('\0', at + word.size()) == std::string::npos;
    }

    static bool HasVariable(const std::string& folder, const std::string& variable)
    {
        const std::string environment = std::string(1, '\0') + ReadFile(folder + "\\environ");
        return environment.find('\0' + variable + '\0') != std::string::npos;
    }

    std::string path;
};

// The peak working set, which Wine takes from the Unix process's VmHWM, of
// the process with that id.
long PeakKb(DWORD processId)
{
    HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, processId);
    if (process == nullptr)
        return -1;
    PROCESS_MEMORY_COUNTERS counters = {};
    counters.cb = sizeof counters;
    const BOOL read = GetProcessMemoryInfo(process, &counters, sizeof counters);
    CloseHandle(process);
    return read ? static_cast<long>(counters.PeakWorkingSetSize / 1024) : -1;
}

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

// The log's length alone is asked for while it stays the same, so that the
// watching costs the program as little as it can.
LRESULT TextLength(HWND window)
{
    DWORD_PTR length = 0;
    SendMessageTimeoutA(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, kDriverTimeoutMs, &length);
    return static_cast<LRESULT>(length);
}

// The count of the completion line of the check, or -1 when the time ran
// out. Only the time tells a failed check: the program's thread answers the
// log's readers also in the middle of a check, whenever it waits on another
// process.
long WaitForCompletion(HWND logText, int checks, DWORD timeoutMs)
{
    const DWORD start = GetTickCount();
    LRESULT lengthRead = -1;
    for (;;)
    {
        const LRESULT length = TextLength(logText);
        if (length != lengthRead)
        {
            lengthRead = length;
            const long count = CompletedCount(WindowText(logText), checks);
            if (count >= 0)
                return count;
        }
        if (GetTickCount() - start >= timeoutMs)
            return -1;
        Sleep(kPollMs);
    }
}

struct CCheckTimes
{
    double wallMs;
    double cpuMs;
    long count;
};

struct CWatched
{
    HWND logText;
    CUnixProcess program;
    CUnixProcess wineServer;
    CUnixProcess shell;
};

double ProgramAndServerCpu(const CWatched& watched)
{
    return watched.program.CpuMilliseconds() + watched.wineServer.CpuMilliseconds();
}

// The checks'th check of the program, asked for by ask.
template <typename Ask>
CCheckTimes TimeOneCheck(const CWatched& watched, int checks, DWORD timeoutMs, Ask ask)
{
    const double cpuBefore = ProgramAndServerCpu(watched);
    const LARGE_INTEGER asked = Now();
    ask();
    const long count = WaitForCompletion(watched.logText, checks, timeoutMs);
    const LARGE_INTEGER completed = Now();
    return {Milliseconds(asked, completed), ProgramAndServerCpu(watched) - cpuBefore, count};
}

struct CIdleShares
{
    double program;
    double shell;
    double server;
};

// Percent of one processor over the seconds, once what came before has
// settled; a process that is not there takes none.
CIdleShares MeasureIdle(const CUnixProcess& program, const CUnixProcess& shell, const CUnixProcess& server,
                        DWORD seconds)
{
    Sleep(kSettleMs);
    const double programMs = program.CpuMilliseconds();
    const double shellMs = shell.CpuMilliseconds();
    const double serverMs = server.CpuMilliseconds();
    const LARGE_INTEGER from = Now();
    Sleep(seconds * 1000);
    const double percent = 100 / Milliseconds(from, Now());
    return {(program.CpuMilliseconds() - programMs) * percent, (shell.CpuMilliseconds() - shellMs) * percent,
            (server.CpuMilliseconds() - serverMs) * percent};
}

int Fail(const char* what)
{
    std::fprintf(stderr, "check_timing: %s\n", what);
    return 1;
}

int TimeCheck(const std::string& profile, DWORD timeoutMs, DWORD idleSeconds)
{
    // What the prefix's own processes take before the program runs.
    const CIdleShares before =
        idleSeconds > 0 ? MeasureIdle(CUnixProcess::Program("mailbox=" + profile), CUnixProcess::Shell(),
                                      CUnixProcess::WineServer(), idleSeconds)
                        : CIdleShares{};
    const LARGE_INTEGER started = Now();
    CProgramRun program("mailbox=" + profile);
    HWND mainWindow = program.WaitForWindow("Quorbinet", ("Quorbinet - " + profile).c_str());
    if (mainWindow == nullptr)
        return Fail("the program's main window did not appear");
    const LARGE_INTEGER ready = Now();
    CWatched watched{nullptr, CUnixProcess::Program("mailbox=" + profile), CUnixProcess::WineServer(),
                     CUnixProcess::Shell()};
    if (!watched.program.Found() || !watched.wineServer.Found() || !watched.shell.Found())
    {
        ExitProgram(program, mainWindow);
        return Fail("the program's process, the shell or the Wine server could not be found");
    }
    const CIdleShares idle =
        idleSeconds > 0 ? MeasureIdle(watched.program, watched.shell, watched.wineServer, idleSeconds)
                        : CIdleShares{};
    PostMessageA(mainWindow, WM_COMMAND, IDM_VIEW_LOG, 0);
    HWND logWindow = program.WaitForWindow("#32770", "Quorbinet Activity Log");
    watched.logText = logWindow == nullptr ? nullptr : GetDlgItem(logWindow, IDC_LOG_TEXT);
    if (watched.logText == nullptr)
    {
        ExitProgram(program, mainWindow);
        return Fail("the program's activity log could not be watched");
    }

    const auto post = [mainWindow] { PostMessageA(mainWindow, WM_COMMAND, IDM_CHECK_NOW, 0); };
    double handoverMs = 0;
    const auto secondStart = [&profile, &handoverMs]
    {
        const LARGE_INTEGER from = Now();
        CProgramRun command("mailbox=" + profile + " checknow");
        DWORD code = 0;
        command.WaitForExit(&code);
        handoverMs = Milliseconds(from, Now());
    };
    const CCheckTimes first = TimeOneCheck(watched, 1, timeoutMs, post);
    const CCheckTimes again = first.count < 0 ? first : TimeOneCheck(watched, 2, timeoutMs, post);
    const CCheckTimes asked = again.count < 0 ? again : TimeOneCheck(watched, 3, timeoutMs, secondStart);
    const long peakKb = PeakKb(program.ProcessId());
    const std::string log = WindowText(watched.logText);
    if (asked.count < 0)
    {
        ExitProgram(program, mainWindow);
        std::fprintf(stderr, "%s", log.c_str());
        return Fail("a check did not complete in time (its log is above)");
    }
    std::printf("start_ms=%.0f check_ms=%.0f cpu_ms=%.0f again_ms=%.0f again_cpu_ms=%.0f asked_ms=%.0f "
                "asked_cpu_ms=%.0f handover_ms=%.0f peak_kb=%ld new=%ld",
                Milliseconds(started, ready), first.wallMs, first.cpuMs, again.wallMs, again.cpuMs,
                asked.wallMs, asked.cpuMs, handoverMs, peakKb, first.count);
    if (idleSeconds > 0)
    {
        std::printf(" idle_cpu_pct=%.3f idle_program_pct=%.3f idle_shell_pct=%.3f idle_server_pct=%.3f",
                    idle.program + idle.shell + idle.server, idle.program, idle.shell, idle.server);
        std::printf(" before_shell_pct=%.3f before_server_pct=%.3f", before.shell, before.server);
    }
    std::printf("\n");
    ExitProgram(program, mainWindow);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 4)
        return Fail("usage: check_timing PROFILE [TIMEOUT_SECONDS [IDLE_SECONDS]]");
    const DWORD timeoutSecs = argc >= 3 ? std::strtoul(argv[2], nullptr, 10) : kDefaultTimeoutSecs;
    const DWORD idleSeconds = argc == 4 ? std::strtoul(argv[3], nullptr, 10) : 0;
    return TimeCheck(argv[1], timeoutSecs * 1000, idleSeconds);
}
