// The activity log: the info and error lines of everything the program does in
// the background, kept for the whole run, newest first.
#ifndef QUORBINET_BASE_ACTIVITYLOG_H
#define QUORBINET_BASE_ACTIVITYLOG_H

#include "base/Clock.h"
#include "base/LogSink.h"

#include <cstdint>
#include <ctime>

// Log levels, the values of LogOnlyErrors.
enum LogLevel
{
    LogNormal = 0,
    LogErrorsOnly = 1,
    LogTroubleshooting = 2,
};

// The two global settings that the log follows; the global settings hold them.
struct CLogOptions
{
    std::uint32_t ShowEachError = 0;
    std::uint32_t LogOnlyErrors = LogNormal;
};

struct CLogEntry
{
    char text[256];
    ClockSeconds time;
    CLogEntry* next; // the next older entry
};

// The most lines the log holds. A line that would pass the bound drops the
// oldest lines, down to kLogLinesAfterDrop, the oldest of which then says that
// older lines were dropped; so the log and its window stay bounded however
// much a long check writes.
constexpr std::uint32_t kMaxLogLines = 5000;
constexpr std::uint32_t kLogLinesAfterDrop = kMaxLogLines - kMaxLogLines / 10;

// Room for one line of the window: the stamp, the longest text and the line end.
constexpr unsigned kLogLineSize =
    sizeof "[YYYY/MM/DD HH:MM] " - 1 + sizeof CLogEntry::text - 1 + sizeof "\r\n";

// The entry as the log window shows it: "[%Y/%m/%d %H:%M] text\r\n", in local time.
void FormatLogLine(const CLogEntry& entry, char (&line)[kLogLineSize]);

// What the log needs of the window that shows it. The window half sets one up
// on Windows; without one, lines are only kept.
class CActivityLogView
{
  public:
    virtual ~CActivityLogView() = default;
    virtual bool IsOpen() const = 0;
    // The window is open: bring it to the top and insert the line there.
    virtual void ShowLine(const CLogEntry& entry) = 0;
    // The window is open and the log dropped its oldest lines: bring it to
    // the top and show every line the log holds now.
    virtual void ShowAllLines() = 0;
    // Open the window with no parent.
    virtual void Open() = 0;
};

class CActivityLog : public CLogSink
{
  public:
    explicit CActivityLog(const CLogOptions& logOptions) : options(logOptions) {}
    CActivityLog(const CActivityLog&) = delete;
    CActivityLog& operator=(const CActivityLog&) = delete;
    ~CActivityLog() override;

    // An info line; dropped at the level "Errors Only". Control characters
    // of a text are kept as blanks, so that every entry is one line.
    void Add(const char* text) override;
    // An error line: sets the error flag and, with ShowEachError, opens the window.
    void AddError(const char* text) override;
    // Frees every entry and clears the error flag.
    void Clear();

    const CLogEntry* Newest() const { return first; }
    std::uint32_t LineCount() const { return count; }
    void SetView(CActivityLogView* logView) { view = logView; }

    int errorFlag = 0;

  private:
    void AddEntry(const char* text, bool isError);
    void DropOldestLines();

    const CLogOptions& options;
    CLogEntry* first = nullptr;
    std::uint32_t count = 0;
    CActivityLogView* view = nullptr;
};

// The process's log, defined beside the global settings whose log options it
// follows.
extern CActivityLog g_activityLog;

#endif
