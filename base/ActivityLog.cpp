#include "base/ActivityLog.h"

#include "base/TextHelpers.h"

#include <cstdio>
#include <new>

CActivityLog::~CActivityLog()
{
    Clear();
}

void CActivityLog::Add(const char* text)
{
    if (options.LogOnlyErrors == LogErrorsOnly)
        return;
    AddEntry(text, false);
}

void CActivityLog::AddError(const char* text)
{
    errorFlag = 1;
    AddEntry(text, true);
}

void CActivityLog::Clear()
{
    while (first != nullptr)
    {
        CLogEntry* older = first->next;
        delete first;
        first = older;
    }
    errorFlag = 0;
}

void CActivityLog::AddEntry(const char* text, bool isError)
{
    // A line that cannot be stored is lost; logging never fails its caller.
    CLogEntry* entry = new (std::nothrow) CLogEntry;
    if (entry == nullptr)
        return;
    CopyText(entry->text, text, sizeof entry->text);
    entry->time = std::time(nullptr);
    entry->next = first;
    first = entry;

    if (view == nullptr)
        return;
    if (view->IsOpen())
        view->ShowLine(*entry);
    else if (isError && options.ShowEachError)
        view->Open();
}

void FormatLogLine(const CLogEntry& entry, char (&line)[kLogLineSize])
{
    char stamp[sizeof "YYYY/MM/DD HH:MM"];
    const std::tm* local = std::localtime(&entry.time);
    if (local == nullptr || std::strftime(stamp, sizeof stamp, "%Y/%m/%d %H:%M", local) == 0)
        stamp[0] = '\0';
    std::snprintf(line, sizeof line, "[%s] %s\r\n", stamp, entry.text);
}
