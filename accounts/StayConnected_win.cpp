/*
 * Runs a modal dialog whose one-second timer ticks a countdown held in g_prompt. ShowStayConnected
 * fills that state before the dialog starts, because the dialog procedure reads it from
 * WM_INITDIALOG on. A button or the end of the countdown goes through End, whose result becomes
 * the return value.
 */
#include "accounts/StayConnected.h"

#include "accounts/DialUp.h"
#include "base/Program.h"
#include "base/WindowHelpers.h"
#include "base/WindowProc.h"
#include "resources/resource.h"

namespace
{

constexpr UINT_PTR kCountdownTimer = 1;
constexpr UINT kTickMs = 1000;

// The prompt is modal and only one is open at a time.
struct CPromptState
{
    CCountdown countdown{0};
    const char* entry = "";
};

CPromptState g_prompt;

void ShowSecondsLeft(HWND dialog)
{
    char text[32];
    g_prompt.countdown.Format(text, sizeof text);
    SetDlgItemTextA(dialog, IDC_STAY_REMAINING, text);
}

void OnInitDialog(HWND dialog)
{
    SetDlgItemTextA(dialog, IDC_STAY_ENTRY, g_prompt.entry);
    ShowSecondsLeft(dialog);
    CentreWindow(dialog, GetDesktopWindow());
    // The zeros are ignored under these flags: only the stacking order changes, so the centring
    // just done stays.
    SetWindowPos(dialog, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    SetForegroundWindow(dialog);
    SetTimer(dialog, kCountdownTimer, kTickMs, nullptr);
}

void End(HWND dialog, INT_PTR result)
{
    KillTimer(dialog, kCountdownTimer);
    EndDialog(dialog, result);
}

void OnTimer(HWND dialog)
{
    const bool over = g_prompt.countdown.Tick();
    ShowSecondsLeft(dialog);
    if (over)
        End(dialog, IDCANCEL);
}

INT_PTR CALLBACK StayConnectedProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_INITDIALOG:
        OnInitDialog(dialog);
        return TRUE;
    case WM_TIMER:
        // Other timers are left to the default handling, so only this one moves the countdown.
        if (wParam != kCountdownTimer)
            return FALSE;
        OnTimer(dialog);
        return TRUE;
    case WM_COMMAND:
        // The dialog manager also sends IDCANCEL for Esc, which therefore disconnects.
        if (LOWORD(wParam) != IDOK && LOWORD(wParam) != IDCANCEL)
            return FALSE;
        End(dialog, LOWORD(wParam));
        return TRUE;
    default:
        return FALSE;
    }
}

} // namespace

BOOL ShowStayConnected(HWND owner, std::int32_t seconds, const char* entry)
{
    g_prompt.countdown = CCountdown(seconds);
    g_prompt.entry = entry;
    const INT_PTR result = DialogBoxParamA(g_instance, MAKEINTRESOURCEA(IDD_STAY_CONNECTED), owner,
                                           GuardedDialogProc<StayConnectedProc>, 0);
    g_prompt.entry = "";
    // A dialog that fails to open returns 0 or -1, which counts as disconnect.
    return result == IDOK;
}
