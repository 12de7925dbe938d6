#include "accounts/MailProgram.h"

#include "accounts/MailAccount.h"
#include "base/ActivityLog.h"

#include <shellapi.h>

#include <cstdio>
#include <cstring>

namespace
{

// The index of "Outlook" in g_mailVendors: a running copy is found by its
// window title instead of being started again.
constexpr std::int32_t kOutlookVendor = 1;
constexpr char kOutlookTitle[] = "- Microsoft Outlook";

struct CTitleSearch
{
    const char* text;
    BOOL found;
};

BOOL CALLBACK RestoreIfTitleMatches(HWND window, LPARAM param)
{
    auto& search = *reinterpret_cast<CTitleSearch*>(param);
    char title[512];
    if (GetWindowTextA(window, title, sizeof title) > 0 && std::strstr(title, search.text) != nullptr)
    {
        if (IsIconic(window))
            ShowWindow(window, SW_RESTORE);
        SetForegroundWindow(window);
        search.found = TRUE;
    }
    return TRUE;
}

// The system's text for error, without its line end.
void DescribeError(DWORD error, char* text, DWORD size)
{
    if (FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0, text,
                       size, nullptr) == 0)
    {
        text[0] = '\0';
        return;
    }
    std::size_t length = std::strlen(text);
    while (length > 0 && (text[length - 1] == '\r' || text[length - 1] == '\n' || text[length - 1] == ' '))
        text[--length] = '\0';
}

// "%Y/%m/%d %H:%M:%S" of the current local time.
void FormatLocalNow(char* stamp, std::size_t size)
{
    SYSTEMTIME now;
    GetLocalTime(&now);
    std::snprintf(stamp, size, "%04u/%02u/%02u %02u:%02u:%02u", now.wYear, now.wMonth, now.wDay, now.wHour,
                  now.wMinute, now.wSecond);
}

// Opens MailPath with the shell's default action; a failure is logged.
bool StartMailProgram(const CMailAccount& account)
{
    SHELLEXECUTEINFOA run = {};
    run.cbSize = sizeof run;
    run.fMask = SEE_MASK_FLAG_NO_UI;
    run.lpFile = account.MailPath;
    run.lpParameters = account.MailProgramParams;
    run.lpDirectory = account.MailProgramDir;
    run.nShow = SW_SHOWNORMAL;
    if (ShellExecuteExA(&run))
        return true;

    const DWORD error = GetLastError();
    char reason[200];
    DescribeError(error, reason, sizeof reason);
    char line[sizeof CLogEntry::text];
    std::snprintf(line, sizeof line, "Unable to start the mail program \"%s\" for %s: %s (error %lu)",
                  account.MailPath, account.Name, reason, static_cast<unsigned long>(error));
    g_activityLog.AddError(line);
    return false;
}

} // namespace

BOOL RestoreWindowWithTitle(const char* text)
{
    CTitleSearch search{text, FALSE};
    EnumWindows(RestoreIfTitleMatches, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// LastInbox makes every message received before it count as seen, so it is
// stamped only when the program was started or found running: a program that
// could not be started leaves the waiting mail new, and says why in the log.
void RunMailProgram(CMailAccount& account)
{
    if (account.MailPath[0] == '\0')
    {
        char line[sizeof CLogEntry::text];
        std::snprintf(line, sizeof line, "No Mail program set for %s", account.Name);
        g_activityLog.Add(line);
        return;
    }
    const bool running = account.MailVendor == kOutlookVendor && RestoreWindowWithTitle(kOutlookTitle);
    if (!running && !StartMailProgram(account))
        return;
    FormatLocalNow(account.LastInbox, sizeof account.LastInbox);
}
