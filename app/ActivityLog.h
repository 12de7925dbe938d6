// The activity log: the info and error lines of everything the program does in
// the background, kept for the whole run, newest first.
#ifndef QUORBINET_APP_ACTIVITYLOG_H
#define QUORBINET_APP_ACTIVITYLOG_H

#include <ctime>

#ifdef _WIN32
#include <windows.h>
#endif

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

class CActivityLog
{
  public:
    CActivityLog() = default;
    CActivityLog(const CActivityLog&) = delete;
    CActivityLog& operator=(const CActivityLog&) = delete;
    ~CActivityLog();

    // An info line; dropped at the level "Errors Only".
    void Add(const char* text);
    // An error line: sets the error flag and, with ShowEachError, opens the window.
    void AddError(const char* text);
    // Frees every entry and clears the error flag.
    void Clear();

#ifdef _WIN32
    // Opens the log window, or brings the open one forward.
    void Show(HWND parent);
#endif

    const CLogEntry* Newest() const
    {
        return first;
    }
    void SetView(CActivityLogView* logView)
    {
        view = logView;
    }

    int errorFlag = 0;

  private:
    void AddEntry(const char* text, bool isError);

    CLogEntry* first = nullptr;
    CActivityLogView* view = nullptr;
};

extern CActivityLog g_activityLog;

#ifdef _WIN32
// The log window while it is open, else null.
HWND ActivityLogWindow();

// Lets g_activityLog update and open its window; called once, before the first
// error line can be written.
void AttachLogWindow();

// Where a window of that size opens beside the taskbar (centred on the screen
// when the taskbar is on no side of it).
POINT LogWindowPosition(const RECT& screen, const RECT& taskbar, SIZE window);
#endif

#endif
