/*
 * Shows the activity log in a modeless dialog and lets the user copy it, clear it or change the
 * "show each error" setting. AttachLogWindow hands the log a view object; through it the log can
 * open the window, add a line at the top or have the whole text rebuilt. All paths share one
 * window handle, which ShowLogWindow sets and WM_DESTROY clears, so there is at most one window at
 * a time. A new window is placed against the taskbar by plain rectangle arithmetic.
 */
#include "app/LogWindow.h"

#include "app/Application.h"
#include "app/ProfileSettings.h"
#include "base/ActivityLog.h"
#include "base/WindowProc.h"
#include "resources/resource.h"
#include "settings/GlobalSettings.h"

#include <shellapi.h>

#include <new>
#include <string>

namespace
{

constexpr DWORD kLogHelpTopic = 11;

// Null while no window is open.
HWND g_logWindow = nullptr;

// Topmost and visible, where it is and as large as it is.
void BringToTop(HWND window)
{
    SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
}

HWND LogText(HWND dialog)
{
    return GetDlgItem(dialog, IDC_LOG_TEXT);
}

void InsertAtTop(HWND dialog, const CLogEntry& entry)
{
    char line[kLogLineSize];
    FormatLogLine(entry, line);
    HWND text = LogText(dialog);
    // An empty selection at position 0 makes the replacement below a pure insertion before the
    // existing text, which keeps the newest line first. FALSE keeps the insertion out of the
    // edit's undo.
    SendMessageA(text, EM_SETSEL, 0, 0);
    SendMessageA(text, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(line));
}

// Every entry, newest first, set as one text: inserting them one by one would
// lay the control out again for each line.
void FillLogText(HWND dialog)
{
    try
    {
        std::string all;
        char line[kLogLineSize];
        for (const CLogEntry* entry = g_activityLog.Newest(); entry != nullptr; entry = entry->next)
        {
            FormatLogLine(*entry, line);
            all += line;
        }
        SetWindowTextA(LogText(dialog), all.c_str());
    }
    catch (const std::bad_alloc&)
    {
        // Only the window goes without the lines; the log keeps them.
        SetWindowTextA(LogText(dialog), "");
    }
}

BOOL OnInitDialog(HWND dialog)
{
    // The edit's default limit would soon refuse the newest lines.
    SendMessageA(LogText(dialog), EM_SETLIMITTEXT, 0, 0);
    CheckDlgButton(dialog, IDC_LOG_SHOW_EACH_ERROR, g_settings.ShowEachError ? BST_CHECKED : BST_UNCHECKED);
    FillLogText(dialog);
    return TRUE;
}

void OnClose(HWND dialog)
{
    const bool showEachError = IsDlgButtonChecked(dialog, IDC_LOG_SHOW_EACH_ERROR) == BST_CHECKED;
    // ShowEachError is a number, so it is reduced to true or false before comparing. The profile
    // is written only when the box differs from the setting, since saving also rewrites the
    // notifications and icons.
    if (showEachError != (g_settings.ShowEachError != 0))
    {
        g_settings.ShowEachError = showEachError ? 1 : 0;
        SaveProfileSettings();
    }
    // The dialog is modeless, so it ends with DestroyWindow, not EndDialog. WM_DESTROY is handled
    // inside this call, so g_logWindow is already null when it returns. The check box must
    // therefore be read before.
    DestroyWindow(dialog);
}

void OnClear(HWND dialog)
{
    g_activityLog.Clear();
    SetWindowTextA(LogText(dialog), "");
}

void OnCopy(HWND dialog)
{
    HWND text = LogText(dialog);
    // WM_COPY takes only the selected text, so everything is selected first (0 to -1) and the
    // selection is dropped again afterwards.
    SendMessageA(text, EM_SETSEL, 0, -1);
    SendMessageA(text, WM_COPY, 0, 0);
    SendMessageA(text, EM_SETSEL, 0, 0);
}

void OnCommand(HWND dialog, UINT command)
{
    switch (command)
    {
    // Besides a button with this identifier, Escape and the title bar's close box arrive here, as
    // the dialog manager turns both into IDCANCEL.
    case IDCANCEL:
        OnClose(dialog);
        break;
    case IDC_LOG_CLEAR:
        OnClear(dialog);
        break;
    case IDC_LOG_COPY:
        OnCopy(dialog);
        break;
    default:
        break;
    }
}

// However the window goes, with its Close button or with its parent, the
// handle is forgotten with it.
void OnDestroy()
{
    g_logWindow = nullptr;
}

INT_PTR CALLBACK LogDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_INITDIALOG:
        return OnInitDialog(dialog);
    case WM_COMMAND:
        OnCommand(dialog, LOWORD(wParam));
        return TRUE;
    case WM_DESTROY:
        OnDestroy();
        return TRUE;
    default:
        return FALSE;
    }
}

SIZE WindowSize(HWND window)
{
    RECT rect;
    GetWindowRect(window, &rect);
    return SIZE{rect.right - rect.left, rect.bottom - rect.top};
}

void PlaceBesideTaskbar(HWND window)
{
    RECT screen;
    GetWindowRect(GetDesktopWindow(), &screen);
    // Without an answer from the shell the taskbar counts as on no side.
    APPBARDATA taskbar = {};
    taskbar.cbSize = sizeof taskbar;
    if (!SHAppBarMessage(ABM_GETTASKBARPOS, &taskbar))
        taskbar.rc = screen;
    const POINT at = LogWindowPosition(screen, taskbar.rc, WindowSize(window));
    // The zero size is ignored because of SWP_NOSIZE. The window is shown only now, at its final
    // place.
    SetWindowPos(window, nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_SHOWWINDOW);
}

// ShowLine and ShowAllLines use g_logWindow without testing it, so IsOpen must have returned true
// before either is called.
class CLogWindowView : public CActivityLogView
{
  public:
    bool IsOpen() const override { return g_logWindow != nullptr; }

    void ShowLine(const CLogEntry& entry) override
    {
        BringToTop(g_logWindow);
        InsertAtTop(g_logWindow, entry);
    }

    void ShowAllLines() override
    {
        BringToTop(g_logWindow);
        FillLogText(g_logWindow);
    }

    void Open() override { ShowLogWindow(nullptr); }
};

// Lives as long as the program, because AttachLogWindow gives the log its address.
CLogWindowView g_logWindowView;

} // namespace

HWND ActivityLogWindow()
{
    return g_logWindow;
}

void AttachLogWindow()
{
    g_activityLog.SetView(&g_logWindowView);
}

// Finds the taskbar's side from the one edge that lies inside the screen, then puts the window in
// a corner touching it. On a 1920 by 1080 screen with a 400 by 300 window, a taskbar from y 1040
// to 1080 gives (1520, 740), and one on the left, 60 wide, gives (60, 780). A taskbar equal to the
// screen passes none of the four tests, and the window is centred at (760, 390).
POINT LogWindowPosition(const RECT& screen, const RECT& taskbar, SIZE window)
{
    if (taskbar.top > screen.top)
        return POINT{screen.right - window.cx, taskbar.top - window.cy};
    if (taskbar.bottom < screen.bottom)
        return POINT{screen.right - window.cx, taskbar.bottom};
    if (taskbar.left > screen.left)
        return POINT{taskbar.left - window.cx, screen.bottom - window.cy};
    if (taskbar.right < screen.right)
        return POINT{taskbar.right, screen.bottom - window.cy};
    return POINT{(screen.right - screen.left) / 2 - window.cx / 2,
                 (screen.bottom - screen.top) / 2 - window.cy / 2};
}

void ShowLogWindow(HWND parent)
{
    if (g_logWindow != nullptr)
    {
        BringToTop(g_logWindow);
        return;
    }
    // WM_INITDIALOG runs inside this call, before g_logWindow is assigned, so the handlers work
    // with the dialog handle they are given. If creation fails the handle stays null and the next
    // call tries again.
    g_logWindow = CreateDialogParamA(g_instance, MAKEINTRESOURCEA(IDD_ACTIVITY_LOG), parent,
                                     GuardedDialogProc<LogDialogProc, kLogHelpTopic>, 0);
    if (g_logWindow != nullptr)
        PlaceBesideTaskbar(g_logWindow);
}
