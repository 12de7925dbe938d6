// The activity log: the info and error lines of everything the program does in
// the background, kept for the whole run, newest first.
#ifndef QUORBINET_BASE_ACTIVITYLOG_H
#define QUORBINET_BASE_ACTIVITYLOG_H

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
    std::time_t time;
    CLogEntry* next; // the next older entry
};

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

    // An info line; dropped at the level "Errors Only".
    void Add(const char* text) override;
    // An error line: sets the error flag and, with ShowEachError, opens the window.
    void AddError(const char* text) override;
    // Frees every entry and clears the error flag.
    void Clear();

    const CLogEntry* Newest() const { return first; }
    void SetView(CActivityLogView* logView) { view = logView; }

    int errorFlag = 0;

  private:
    void AddEntry(const char* text, bool isError);

    const CLogOptions& options;
    CLogEntry* first = nullptr;
    CActivityLogView* view = nullptr;
};

// The process's log, defined beside the global settings whose log options it
// follows.
extern CActivityLog g_activityLog;

#endif
