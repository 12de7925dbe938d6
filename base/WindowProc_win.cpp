/*
 * Supplies the answers the guarded procedures fall back on and the help handling tried before a
 * dialog's own messages.
 */
#include "base/WindowProc.h"

#include "base/Help.h"

#include <commctrl.h>
#include <prsht.h>

namespace
{

bool IsNotification(UINT message, LPARAM lParam, UINT code)
{
    // lParam points to an NMHDR only for WM_NOTIFY, so the message is tested first.
    return message == WM_NOTIFY && reinterpret_cast<const NMHDR*>(lParam)->code == code;
}

} // namespace

LRESULT FailedWindowAnswer(UINT message)
{
    return message == WM_CREATE ? -1 : 0;
}

bool AnswerHelp(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, DWORD topic)
{
    switch (message)
    {
    case WM_HELP:
        ShowControlHelp(*reinterpret_cast<const HELPINFO*>(lParam));
        return true;
    case WM_CONTEXTMENU:
        ShowControlHelpMenu(reinterpret_cast<HWND>(wParam));
        return true;
    default:
        break;
    }
    // Without a topic, the Help button and PSN_HELP are left to the dialog's own procedure.
    if (topic == kNoHelpTopic)
        return false;
    if ((message == WM_COMMAND && LOWORD(wParam) == kHelpButton) || IsNotification(message, lParam, PSN_HELP))
    {
        ShowHelpTopic(dialog, topic);
        return true;
    }
    return false;
}

INT_PTR FailedDialogAnswer(HWND dialog, UINT message, LPARAM lParam)
{
    if (!IsNotification(message, lParam, PSN_APPLY))
        return FALSE;
    // The sheet heeds this result only because TRUE is returned.
    SetWindowLongPtrA(dialog, DWLP_MSGRESULT, PSNRET_INVALID_NOCHANGEPAGE);
    return TRUE;
}
