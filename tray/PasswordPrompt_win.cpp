/*
 * Runs the modal password dialog and reports whether the right password was typed.
 * ShowPasswordPrompt leaves the expected text in g_prompt, the dialog procedure compares each
 * entry with it, and EndDialog carries the outcome back as IDOK or IDCANCEL.
 */
#include "tray/PasswordPrompt.h"

#include "base/Program.h"
#include "base/WindowHelpers.h"
#include "base/WindowProc.h"
#include "resources/resource.h"

#include <cstring>

namespace
{

// The edit control takes this many characters; one fewer is compared.
constexpr int kPasswordFieldLength = 30;

// The prompt is modal and only one is open at a time.
struct CPromptState
{
    // Borrowed from the caller and set only while the dialog runs.
    const char* expected = "";
    int attempts = 0;
};

CPromptState g_prompt;

void OnInitDialog(HWND dialog)
{
    SetWaitCursor(TRUE);
    // The state outlives the dialog, so each opening has to start its own count.
    g_prompt.attempts = 0;
    SendDlgItemMessageA(dialog, IDC_PROMPT_PASSWORD, EM_LIMITTEXT, kPasswordFieldLength, 0);
    CentreWindow(dialog, GetDesktopWindow());
    SetWindowPos(dialog, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    SetForegroundWindow(dialog);
    SetWaitCursor(FALSE);
}

void RefuseAttempt(HWND dialog, const char* text)
{
    MessageBoxA(dialog, text, kProgramCaption, MB_OK | MB_ICONINFORMATION);
}

void OnOk(HWND dialog)
{
    char typed[kPasswordFieldLength] = {};
    GetDlgItemTextA(dialog, IDC_PROMPT_PASSWORD, typed, sizeof typed);
    // Counted before the comparison: wrong tries 1 and 2 show a message and leave the dialog open,
    // and the third closes it. A correct third try still passes, because the comparison comes
    // first.
    ++g_prompt.attempts;
    if (std::strcmp(typed, g_prompt.expected) == 0)
        EndDialog(dialog, IDOK);
    else if (g_prompt.attempts < kPasswordAttempts)
        RefuseAttempt(dialog, "Password Incorrect");
    else
    {
        RefuseAttempt(dialog, "Password Incorrect 3 times. Sorry");
        EndDialog(dialog, IDCANCEL);
    }
}

void OnCommand(HWND dialog, UINT command)
{
    switch (command)
    {
    case IDOK:
        OnOk(dialog);
        break;
    case IDCANCEL:
        EndDialog(dialog, IDCANCEL);
        break;
    default:
        break;
    }
}

INT_PTR CALLBACK PasswordPromptProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_INITDIALOG:
        OnInitDialog(dialog);
        return TRUE;
    case WM_COMMAND:
        OnCommand(dialog, LOWORD(wParam));
        return TRUE;
    default:
        return FALSE;
    }
}

} // namespace

BOOL ShowPasswordPrompt(HWND owner, const char* expected)
{
    g_prompt.expected = expected;
    const INT_PTR result = DialogBoxParamA(g_instance, MAKEINTRESOURCEA(IDD_PASSWORD_PROMPT), owner,
                                           GuardedDialogProc<PasswordPromptProc>, 0);
    g_prompt.expected = "";
    // A dialog that could not be created returns 0 or -1, so that counts as not passed.
    return result == IDOK;
}
