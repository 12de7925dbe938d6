// The wrappers that every window and dialog procedure of the program runs in.
// Procedures are called from the system's frames, which an exception must
// never unwind: what escapes one is reported to the activity log, the message
// is answered as failed and the program goes on.
#ifndef QUORBINET_BASE_WINDOWPROC_H
#define QUORBINET_BASE_WINDOWPROC_H

#include "base/Guard.h"

#include <windows.h>

// What a window procedure answers for a message it failed to handle: the
// creation fails; any other message gets 0.
LRESULT FailedWindowAnswer(UINT message);

// The procedure to register for a window whose own procedure is Procedure.
template <WNDPROC Procedure>
LRESULT CALLBACK GuardedWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept
{
    try
    {
        return Procedure(window, message, wParam, lParam);
    }
    catch (...)
    {
        ReportEscapedException();
        return FailedWindowAnswer(message);
    }
}

// Every dialog's Help button has this id.
constexpr int kHelpButton = 3;
// The topic of a dialog whose Help button opens none.
constexpr DWORD kNoHelpTopic = 0;

// The help that every dialog and property page gives alike: WM_HELP and
// WM_CONTEXTMENU show the control's popup topic; with a topic, the Help
// button and a property sheet's Help (PSN_HELP) open it. True when the
// message was one of these.
bool AnswerHelp(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, DWORD topic);

// What a dialog answers for a message it failed to handle: FALSE, and a
// property page refuses the sheet's OK, so that nothing half applied counts
// as applied.
INT_PTR FailedDialogAnswer(HWND dialog, UINT message, LPARAM lParam);

// The procedure to give a dialog or property page whose own messages
// OwnMessages handles: help as every dialog gives it (HelpTopic is the
// dialog's topic), inside the guard.
template <DLGPROC OwnMessages, DWORD HelpTopic = kNoHelpTopic>
INT_PTR CALLBACK GuardedDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) noexcept
{
    try
    {
        if (AnswerHelp(dialog, message, wParam, lParam, HelpTopic))
            return TRUE;
        return OwnMessages(dialog, message, wParam, lParam);
    }
    catch (...)
    {
        ReportEscapedException();
        return FailedDialogAnswer(dialog, message, lParam);
    }
}

#endif
