#include "base/ActivityLog.h"

#include "base/TextHelpers.h"

#include <cstdio>
#include <new>

namespace
{

// An account name or a server's reply holding a line break would otherwise
// show as lines of their own, which could pass for lines the program wrote.
void BlankControlCharacters(char* text)
{
    for (; *text != '\0'; ++text)
        if (static_cast<unsigned char>(*text) < 0x20 || *text == 0x7F)
            *text = ' ';
}

void FreeEntries(CLogEntry* entry)
{
    while (entry != nullptr)
    {
        CLogEntry* older = entry->next;
        delete entry;
        entry = older;
    }
}

} // namespace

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
    FreeEntries(first);
    first = nullptr;
    count = 0;
    errorFlag = 0;
}

void CActivityLog::AddEntry(const char* text, bool isError)
{
    // A line that cannot be stored is lost; logging never fails its caller.
    CLogEntry* entry = new (std::nothrow) CLogEntry;
    if (entry == nullptr)
        return;
    CopyText(entry->text, text, sizeof entry->text);
    BlankControlCharacters(entry->text);
    entry->time = ClockNow();
    entry->next = first;
    first = entry;
    const bool dropped = ++count > kMaxLogLines;
    if (dropped)
        DropOldestLines();

    if (view == nullptr)
        return;
    if (view->IsOpen() && dropped)
        view->ShowAllLines();
    else if (view->IsOpen())
        view->ShowLine(*entry);
    else if (isError && options.ShowEachError)
        view->Open();
}

// Dropping a tenth of the lines at a time keeps the window from being filled
// anew for every line of a long check. The first dropped entry becomes the
// note, so that writing it cannot fail.
void CActivityLog::DropOldestLines()
{
    CLogEntry* lastKept = first;
    for (std::uint32_t kept = 1; kept < kLogLinesAfterDrop - 1; ++kept)
        lastKept = lastKept->next;
    CLogEntry* note = lastKept->next;
    FreeEntries(note->next);
    note->next = nullptr;
    std::snprintf(note->text, sizeof note->text,
                  "Older lines were dropped: the log keeps at most its newest %u lines.",
                  static_cast<unsigned>(kMaxLogLines));
    note->time = ClockNow();
    count = kLogLinesAfterDrop;
}

void FormatLogLine(const CLogEntry& entry, char (&line)[kLogLineSize])
{
    char stamp[sizeof "YYYY/MM/DD HH:MM"];
    std::tm local{};
    if (!LocalTimeOf(entry.time, local) || std::strftime(stamp, sizeof stamp, "%Y/%m/%d %H:%M", &local) == 0)
        stamp[0] = '\0';
    std::snprintf(line, sizeof line, "[%s] %s\r\n", stamp, entry.text);
}
