#include "notify/PrintMessage.h"

#include <windows.h>

#include <string>
#include <vector>

namespace
{

constexpr char kPrintFileName[] = "Quorbinet Message Print";

// A text editor prints and ends within moments; one that does not end by
// itself (Wine's stays open when no printer is installed) must not hold up
// the notification pass, which runs on the user-interface thread.
constexpr DWORD kPrintWaitMs = 10000;

// The print program that outlived its wait, which may still read the file.
HANDLE g_runningPrint = nullptr;

std::string PrintFilePath()
{
    char folder[MAX_PATH] = {};
    const DWORD length = GetTempPathA(sizeof folder, folder);
    if (length == 0 || length >= sizeof folder)
        return std::string();
    return std::string(folder) + kPrintFileName;
}

bool WriteWhole(const std::string& path, const std::string& text)
{
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_TEMPORARY, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    const bool whole = WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
                       written == text.size();
    CloseHandle(file);
    return whole;
}

// The print program's process, or null when it could not be started.
HANDLE StartPrinting(const std::string& path)
{
    std::string command = "notepad.exe /p \"" + path + "\"";
    std::vector<char> line(command.begin(), command.end());
    line.push_back('\0');
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_HIDE;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process))
        return nullptr;
    CloseHandle(process.hThread);
    return process.hProcess;
}

void ForgetRunningPrint()
{
    if (g_runningPrint == nullptr)
        return;
    CloseHandle(g_runningPrint);
    g_runningPrint = nullptr;
}

// The file stays while its print program runs; a new print overwrites it.
void RemoveFileOfEndedPrint()
{
    if (g_runningPrint == nullptr || WaitForSingleObject(g_runningPrint, 0) == WAIT_TIMEOUT)
        return;
    ForgetRunningPrint();
    DeleteFileA(PrintFilePath().c_str());
}

} // namespace

void PrintMessage(const CMessageInfo& message)
{
    RemoveFileOfEndedPrint();
    const std::string path = PrintFilePath();
    if (path.empty())
        return;
    if (!WriteWhole(path, PrintText(message)))
    {
        DeleteFileA(path.c_str());
        return;
    }
    HANDLE process = StartPrinting(path);
    if (process != nullptr && WaitForSingleObject(process, kPrintWaitMs) == WAIT_TIMEOUT)
    {
        ForgetRunningPrint();
        g_runningPrint = process;
        return;
    }
    if (process != nullptr)
        CloseHandle(process);
    DeleteFileA(path.c_str());
}

void RemoveLeftPrintFile()
{
    if (g_runningPrint == nullptr)
        return;
    ForgetRunningPrint();
    DeleteFileA(PrintFilePath().c_str());
}
