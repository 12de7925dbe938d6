/*
 * Runs the modal preview of a message and fetches message text for it and for other commands.
 * Opening and stepping both go through Open, which finds the message's account, places and lays
 * out the window, connects, and then fills in the text, the font and the fields. A step starts
 * from the envelope's selected row and moves that selection along, so the list and the preview
 * stay on the same message. The font and text box offsets belong to the open preview, while the
 * remembered place outlives it.
 */
#include "envelope/Preview.h"

#include "accounts/AccountList.h"
#include "base/ActivityLog.h"
#include "base/Program.h"
#include "base/WindowHelpers.h"
#include "base/WindowProc.h"
#include "envelope/Envelope.h"
#include "envelope/ServerCommand.h"
#include "envelope/WindowPlace.h"
#include "notify/NotificationSet.h"
#include "resources/resource.h"
#include "settings/Registry.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>

namespace
{

constexpr DWORD kPreviewHelpTopic = 160;
constexpr int kTextLineLimit = 16384;
// Used when the text goes only to a window, so that a reported size of 0 or one far too small
// still lets some text through.
constexpr std::int32_t kLeastTextRoom = 2048;
constexpr int kTextBoxes[] = {IDC_PREVIEW_FROM, IDC_PREVIEW_SUBJECT, IDC_PREVIEW_DATE, IDC_PREVIEW_TEXT};

struct CPreviewState
{
    CMessageInfo* message = nullptr;
    HFONT font = nullptr;
    // The text box's offsets in the client area, measured when the preview
    // opens.
    int textLeft = 0;
    int textTop = 0;
};

CPreviewState g_preview;
CWindowPlace g_place;

HWND TextBox(HWND dialog)
{
    return GetDlgItem(dialog, IDC_PREVIEW_TEXT);
}

void Place(HWND dialog)
{
    if (g_place.IsKnown())
        g_place.MoveToRemembered(dialog);
    else
        g_place.CentreOnDesktop(dialog);
}

void MeasureTextBox(HWND dialog)
{
    RECT text;
    GetWindowRect(TextBox(dialog), &text);
    // Two points, so that both corners of the rectangle go from screen to client coordinates.
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&text), 2);
    g_preview.textLeft = text.left;
    g_preview.textTop = text.top;
}

// The box keeps its top left corner, and its left offset serves as the right and bottom margins
// too. With offsets 10 and 80 in a client area of 400 by 300, it becomes 380 wide and 210 high.
void LayOut(HWND dialog)
{
    RECT client;
    GetClientRect(dialog, &client);
    MoveWindow(TextBox(dialog), g_preview.textLeft, g_preview.textTop, client.right - 2 * g_preview.textLeft,
               client.bottom - g_preview.textTop - g_preview.textLeft, TRUE);
}

// The font is made once per preview: after a step it is already set and this returns at once. A
// height of 0 leaves the dialog's own font. The controls only borrow the handle, so it must last
// until Close deletes it.
void ApplyFont(HWND dialog)
{
    const CDefaultNotification* settings = g_notifications.defaultNotification;
    if (g_preview.font != nullptr || settings == nullptr || settings->envelopeFont.height == 0)
        return;
    const LOGFONTA font = ToLogFont(settings->envelopeFont);
    g_preview.font = CreateFontIndirectA(&font);
    for (int id : kTextBoxes)
        SendDlgItemMessageA(dialog, id, WM_SETFONT, reinterpret_cast<WPARAM>(g_preview.font), TRUE);
}

void ShowFields(HWND dialog, const CMessageInfo& message)
{
    SetDlgItemTextA(dialog, IDC_PREVIEW_FROM, message.author);
    SetDlgItemTextA(dialog, IDC_PREVIEW_SUBJECT, message.subject);
    SetDlgItemTextA(dialog, IDC_PREVIEW_DATE, message.date);
    HWND text = TextBox(dialog);
    SetFocus(text);
    // Puts the caret at the start with nothing selected.
    SendMessageA(text, EM_SETSEL, 0, 0);
}

// The text the check fetched, or else the server's, which is not kept: every
// preview of the message asks the server again. False when the preview is
// to close.
bool ShowText(HWND dialog, CMailAccount& account, const CMessageInfo& message)
{
    if (message.text != nullptr)
    {
        SetWindowTextA(TextBox(dialog), message.text);
        return true;
    }
    return FetchMessageText(&account, dialog, message.uid, TextBox(dialog), message.size, nullptr) != 0;
}

void Close(HWND dialog)
{
    // The place is read while the window still exists, before EndDialog.
    g_place.Remember(dialog);
    if (g_preview.font != nullptr)
        DeleteObject(g_preview.font);
    g_preview.font = nullptr;
    g_preview.message = nullptr;
    EndDialog(dialog, IDCANCEL);
}

// On opening and on every step to another message. A declined dial leaves
// the preview open with its fields as they were.
void Open(HWND dialog, CMessageInfo& message)
{
    g_preview.message = &message;
    CMailAccount* account = FindAccount(g_accounts, message.account);
    if (account == nullptr)
    {
        Close(dialog);
        return;
    }
    SetWaitCursor(TRUE);
    Place(dialog);
    MeasureTextBox(dialog);
    // Called directly because the program's own placing is remembered but does not lay the window
    // out.
    LayOut(dialog);
    if (account->EnsureConnected(dialog, "Quorbinet Preview Message"))
    {
        // The text comes before the fields, so a failed fetch closes the preview without putting
        // the new message's author and subject above the old text.
        if (!ShowText(dialog, *account, message))
        {
            SetWaitCursor(FALSE);
            Close(dialog);
            return;
        }
        ApplyFont(dialog);
        ShowFields(dialog, message);
    }
    SetWaitCursor(FALSE);
}

// Reply and Forward are the envelope's, on its selected row.
void HandToEnvelope(HWND dialog, UINT command)
{
    // Both commands are posted, the close first, so the preview is ended before the envelope takes
    // up the reply or forward.
    PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    PostMessageA(GetParent(dialog), WM_COMMAND, command, 0);
}

// The envelope's selection follows the preview, row by row; past either end
// the preview closes.
void Step(HWND dialog, int direction)
{
    const int row = FirstSelectedRow();
    if (row == -1)
        return;
    const int target = row + direction;
    CMessageInfo* message = EnvelopeRowMessage(target);
    // From row 0, Previous gives target -1 and closes; Next from the last row finds no message and
    // closes as well.
    if (target < 0 || message == nullptr)
    {
        PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
        return;
    }
    if (GetLockState(message->account) != Unlocked)
    {
        int changed = 0;
        // Without the unlock the preview stays on its present message and the envelope's selection
        // does not move.
        if (!UnlockAccount(dialog, message->account, changed))
            return;
        RefreshRowImages();
    }
    MarkRowPreviewed(target);
    // The arrow key makes the list move its own selection, from which the next step counts. It is
    // sent, not posted, so the list has handled it before Open starts, which may wait on the
    // server.
    SendMessageA(EnvelopeList(), WM_KEYDOWN, direction > 0 ? VK_DOWN : VK_UP, 0);
    Open(dialog, *message);
}

void OnCommand(HWND dialog, UINT command)
{
    switch (command)
    {
    case IDOK:
    case IDCANCEL:
        Close(dialog);
        break;
    case IDC_PREVIEW_REPLY:
        HandToEnvelope(dialog, IDM_ENVELOPE_REPLY);
        break;
    case IDC_PREVIEW_FORWARD:
        HandToEnvelope(dialog, IDM_ENVELOPE_FORWARD);
        break;
    case IDC_PREVIEW_NEXT:
        Step(dialog, 1);
        break;
    case IDC_PREVIEW_PREVIOUS:
        Step(dialog, -1);
        break;
    default:
        break;
    }
}

INT_PTR CALLBACK PreviewDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_INITDIALOG:
        Open(dialog, *reinterpret_cast<CMessageInfo*>(lParam));
        // FALSE keeps the dialog manager from moving the focus that ShowFields gave to the text
        // box.
        return FALSE;
    case WM_COMMAND:
        OnCommand(dialog, LOWORD(wParam));
        return TRUE;
    case WM_MOVE:
        g_place.Moved(dialog);
        return TRUE;
    case WM_SIZE:
        if (g_place.Moved(dialog))
            LayOut(dialog);
        return TRUE;
    default:
        return FALSE;
    }
}

// Also for the text the check has not fetched: a mailbox that no longer
// holds the message gives no text, which is not shown as an empty one.
int FetchInto(CMailbox& mailbox, const char* uid, HWND target, std::int32_t size, char* buffer)
{
    // A size that a server got wrong only limits how much of the text shows.
    const std::int64_t asked = static_cast<std::int64_t>(std::max<std::int32_t>(size, 0)) + 1;
    // Room counts the terminating null. A size of 500 gives 501 for a buffer, but 2048 when only a
    // window is filled; a negative size counts as 0. The sum is made in 64 bits because the
    // largest 32-bit size plus one would overflow, and is then cut to INT_MAX.
    const int room = static_cast<int>(std::min<std::int64_t>(
        buffer != nullptr ? asked : std::max<std::int64_t>(asked, kLeastTextRoom), INT_MAX));
    std::string text;
    if (!mailbox.FetchText(kTextLineLimit, uid, text, room))
    {
        g_activityLog.AddError("Unable to fetch the message's text. It may no longer be available from Mail "
                               "Server.");
        return 0;
    }
    if (buffer != nullptr)
    {
        // Limits the copy to the caller's size + 1 bytes, whatever length came back: with room
        // 501, at most 500 characters and the null.
        const std::size_t length = std::min(text.size(), static_cast<std::size_t>(room) - 1);
        std::memcpy(buffer, text.data(), length);
        buffer[length] = '\0';
    }
    if (target != nullptr)
        SetWindowTextA(target, text.c_str());
    return 1;
}

} // namespace

int PreviewMessage(HWND owner, CMessageInfo* message)
{
    if (message == nullptr)
        return 0;
    DialogBoxParamA(g_instance, MAKEINTRESOURCEA(IDD_PREVIEW), owner,
                    GuardedDialogProc<PreviewDialogProc, kPreviewHelpTopic>,
                    reinterpret_cast<LPARAM>(message));
    return 1;
}

int FetchMessageText(CMailAccount* account, HWND owner, const char* uid, HWND target, std::int32_t size,
                     char* buffer)
{
    if (account == nullptr)
        return 0;
    // The 0 for quiet means that a connection or protocol failure is also shown to the user, over
    // owner.
    return RunOnMailbox(*account, owner, 0,
                        [uid, target, size, buffer](CMailbox& mailbox)
                        { return FetchInto(mailbox, uid, target, size, buffer); });
}
