/*
 * Creates a modeless dialog per call, fills it, shows it at the cascade position and moves that
 * position on for the next one. The dialog procedure keeps the text box fitted to the window and
 * records which window is active, until that window is destroyed. The windows share one cascade
 * point, one set of text margins and one active handle.
 */
#include "notify/NotificationWindow.h"

#include "base/Program.h"
#include "base/WindowProc.h"
#include "notify/SpecialParams.h"
#include "protocols/MessageInfo.h"
#include "resources/resource.h"

namespace
{

HWND g_activeWindow = nullptr;
POINT g_cascade = {};

// The text box's margins in the client area, the same for every window of
// the template: its left margin also stands for the right and bottom ones.
POINT g_textOffset = {};

void MeasureTextOffset(HWND window)
{
    RECT text;
    GetWindowRect(GetDlgItem(window, IDC_NOTIFY_TEXT), &text);
    POINT corner = {text.left, text.top};
    ScreenToClient(window, &corner);
    g_textOffset = corner;
}

// With the text box at (10, 80) and a client area of 300 by 200, the box becomes 280 wide (300 - 2
// * 10) and 110 high (200 - 80 - 10).
void FitText(HWND window, int clientWidth, int clientHeight)
{
    MoveWindow(GetDlgItem(window, IDC_NOTIFY_TEXT), g_textOffset.x, g_textOffset.y,
               clientWidth - 2 * g_textOffset.x, clientHeight - g_textOffset.y - g_textOffset.x, TRUE);
}

void OnActivate(HWND window, WPARAM state)
{
    if (LOWORD(state) != WA_INACTIVE)
        g_activeWindow = window;
}

void OnDestroy(HWND window)
{
    // Closing another window must leave the handle of the active one in place.
    if (g_activeWindow == window)
        g_activeWindow = nullptr;
}

INT_PTR CALLBACK NotificationProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_INITDIALOG:
        MeasureTextOffset(window);
        return TRUE;
    case WM_SIZE:
        FitText(window, LOWORD(lParam), HIWORD(lParam));
        return TRUE;
    case WM_ACTIVATE:
        OnActivate(window, wParam);
        // FALSE lets the dialog manager still do its own activation work, such as restoring the
        // focus.
        return FALSE;
    case WM_COMMAND:
        // A modeless dialog ends with DestroyWindow; EndDialog is for modal ones.
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)
            DestroyWindow(window);
        return TRUE;
    case WM_DESTROY:
        OnDestroy(window);
        return TRUE;
    default:
        return FALSE;
    }
}

void Fill(HWND window, const CMessageInfo& message, const char* templ)
{
    SetDlgItemTextA(window, IDC_NOTIFY_FROM, message.author);
    SetDlgItemTextA(window, IDC_NOTIFY_SUBJECT, message.subject);
    SetDlgItemTextA(window, IDC_NOTIFY_RECEIVED, message.date);
    char text[kExpandedParamsSize];
    ExpandSpecialParams(text, sizeof text, templ, message);
    SetDlgItemTextA(window, IDC_NOTIFY_TEXT, text);
}

// One caption further right and down; a window that would reach past the
// screen's edge starts again at that edge's side.
void AdvanceCascade(HWND window)
{
    RECT frame;
    GetWindowRect(window, &frame);
    const int step = GetSystemMetrics(SM_CYCAPTION);
    g_cascade.x += step;
    g_cascade.y += step;
    // Each axis wraps alone: on a screen 1920 wide, a window 400 wide goes back to x = 0 once x
    // passes 1520, while y keeps its value.
    if (g_cascade.x + (frame.right - frame.left) > GetSystemMetrics(SM_CXSCREEN))
        g_cascade.x = 0;
    if (g_cascade.y + (frame.bottom - frame.top) > GetSystemMetrics(SM_CYSCREEN))
        g_cascade.y = 0;
}

} // namespace

BOOL ShowNotificationWindow(HWND owner, const CMessageInfo& message, const char* templ)
{
    HWND window = CreateDialogParamA(g_instance, MAKEINTRESOURCEA(IDD_NOTIFICATION), owner,
                                     GuardedDialogProc<NotificationProc>, 0);
    if (window == nullptr)
        return FALSE;
    Fill(window, message, templ);
    // SWP_NOSIZE makes the two zeros ignored, so the window keeps the size it was created with.
    SetWindowPos(window, HWND_TOPMOST, g_cascade.x, g_cascade.y, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW);
    g_activeWindow = window;
    AdvanceCascade(window);
    return TRUE;
}

void RestartNotificationCascade()
{
    g_cascade = {GetSystemMetrics(SM_CXSCREEN) / 4, GetSystemMetrics(SM_CYSCREEN) / 4};
}

HWND ActiveNotificationWindow()
{
    return g_activeWindow;
}
