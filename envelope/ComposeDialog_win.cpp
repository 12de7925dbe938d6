/*
 * Runs the modal compose window, carrying the texts of a CComposeRecord into its fields and, on
 * sending, back out. The record arrives as the dialog parameter and is kept in g_compose from
 * WM_INITDIALOG to WM_DESTROY, where the message handlers find it. Its texts are emptied once the
 * fields hold them, and only OnSend fills them again. The window rectangle is kept outside that
 * state, so it outlives one dialog and places the next.
 */
#include "envelope/ComposeDialog.h"

#include "accounts/ComposeRecord.h"
#include "accounts/SmtpSending.h"
#include "base/Program.h"
#include "base/WindowHelpers.h"
#include "base/WindowProc.h"
#include "resources/resource.h"

#include <commctrl.h>

#include <algorithm>
#include <string>

namespace
{
constexpr DWORD kComposeHelpTopic = 32;
constexpr UINT_PTR kSendKeySubclass = 1;

// Where the dialog was last closed or moved to, once it has been shown.
RECT g_composeRectangle = {-1, -1, -1, -1};
bool g_composeRemembered = false;

// The dialog is modal and only one is open at a time.
struct CComposeState
{
    // Null while no dialog is set up; ComposeProc then ignores size and move messages.
    CComposeRecord* record = nullptr;
    // The text box's distance from the client area's left and top edges.
    int textLeft = 0;
    int textTop = 0;
    // Set while the dialog moves itself, which needs no layout.
    bool placing = false;
};

CComposeState g_compose;

void Remember(HWND dialog)
{
    // A minimised window reports a rectangle that is not its normal place, so the last good one is
    // kept.
    if (!IsIconic(dialog) && GetWindowRect(dialog, &g_composeRectangle))
        g_composeRemembered = true;
}

std::string ControlText(HWND dialog, int control)
{
    HWND field = GetDlgItem(dialog, control);
    // The reported length leaves out the terminating null, which GetWindowTextA also writes, hence
    // the extra character. For "abc" the buffer is 4 long, the call returns 3, and the resize
    // drops the null.
    std::string text(static_cast<std::size_t>(GetWindowTextLengthA(field)) + 1, '\0');
    text.resize(static_cast<std::size_t>(GetWindowTextA(field, &text[0], static_cast<int>(text.size()))));
    return text;
}

// The text box fills the client area below the fields, keeping its left
// margin on the other three sides.
void LayOut(HWND dialog)
{
    RECT client;
    GetClientRect(dialog, &client);
    // With a client area of 400 by 300, textLeft 10 and textTop 80, the box becomes 380 wide and
    // 210 high. The floor of 0 covers a window smaller than its margins.
    const int width = std::max(0, static_cast<int>(client.right) - 2 * g_compose.textLeft);
    const int height = std::max(0, static_cast<int>(client.bottom) - g_compose.textTop - g_compose.textLeft);
    MoveWindow(GetDlgItem(dialog, IDC_COMPOSE_TEXT), g_compose.textLeft, g_compose.textTop, width, height,
               TRUE);
}

void MeasureTextBox(HWND dialog)
{
    RECT box;
    GetWindowRect(GetDlgItem(dialog, IDC_COMPOSE_TEXT), &box);
    // Passing two points converts the whole rectangle from screen to client coordinates, the ones
    // MoveWindow expects for a child window.
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&box), 2);
    g_compose.textLeft = box.left;
    g_compose.textTop = box.top;
}

void Place(HWND dialog)
{
    // Moving the dialog sends WM_SIZE and WM_MOVE at once. The margins are not measured yet, so a
    // layout now would shift the text box by stale values, which MeasureTextBox would then take
    // for the real ones.
    g_compose.placing = true;
    if (g_composeRemembered)
        MoveWindow(dialog, g_composeRectangle.left, g_composeRectangle.top,
                   g_composeRectangle.right - g_composeRectangle.left,
                   g_composeRectangle.bottom - g_composeRectangle.top, FALSE);
    else
        CentreWindow(dialog, GetDesktopWindow());
    g_compose.placing = false;
}

bool IsControlDown()
{
    // The high bit says the key is down; the low bit is only its toggle state.
    return (GetKeyState(VK_CONTROL) & 0x8000) != 0;
}

// Ctrl+Enter sends from any of the three fields; the text box would
// otherwise take it as a line break.
LRESULT CALLBACK SendKeyProc(HWND field, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR)
{
    if (message == WM_KEYDOWN && wParam == VK_RETURN && IsControlDown())
    {
        // Posted rather than sent, so the field is done with the keystroke before the dialog reads
        // the texts and closes.
        PostMessageA(GetParent(field), WM_COMMAND, IDC_COMPOSE_SEND, 0);
        return 0;
    }
    // The key press also yields a character message of its own, which must be swallowed too or the
    // text box would still insert a line break.
    if (message == WM_CHAR && (wParam == '\n' || wParam == '\r') && IsControlDown())
        return 0;
    return DefSubclassProc(field, message, wParam, lParam);
}

void FillFields(HWND dialog, const CComposeRecord& record)
{
    // A limit of 0 raises the edit control's default cap on typed text to the largest it allows.
    SendDlgItemMessageA(dialog, IDC_COMPOSE_TEXT, EM_SETLIMITTEXT, 0, 0);
    if (!record.subject.empty())
        SetDlgItemTextA(dialog, IDC_COMPOSE_SUBJECT, record.subject.c_str());
    if (!record.recipients.empty())
        SetDlgItemTextA(dialog, IDC_COMPOSE_TO, record.recipients.c_str());
    if (!record.body.empty())
        SetDlgItemTextA(dialog, IDC_COMPOSE_TEXT, record.body.c_str());
}

// The field the user most likely writes next.
int FirstFieldToWrite(const CComposeRecord& record)
{
    if (record.recipients.empty())
        return IDC_COMPOSE_TO;
    return record.subject.empty() ? IDC_COMPOSE_SUBJECT : IDC_COMPOSE_TEXT;
}

void OnInitDialog(HWND dialog, CComposeRecord& record)
{
    g_compose.record = &record;
    Place(dialog);
    MeasureTextBox(dialog);
    LayOut(dialog);
    for (const int field : {IDC_COMPOSE_TO, IDC_COMPOSE_SUBJECT, IDC_COMPOSE_TEXT})
        SetWindowSubclass(GetDlgItem(dialog, field), SendKeyProc, kSendKeySubclass, 0);
    FillFields(dialog, record);
    SetFocus(GetDlgItem(dialog, FirstFieldToWrite(record)));
    // An empty selection at 0 puts the caret before any prefilled body, so typing neither replaces
    // it nor starts below it.
    SendDlgItemMessageA(dialog, IDC_COMPOSE_TEXT, EM_SETSEL, 0, 0);
    // Cleared only here, because FillFields and FirstFieldToWrite still read these texts.
    record.subject.clear();
    record.body.clear();
    record.recipients.clear();
}

void OnSend(HWND dialog)
{
    Remember(dialog);
    CComposeRecord& record = *g_compose.record;
    record.body = ControlText(dialog, IDC_COMPOSE_TEXT);
    record.recipients = ControlText(dialog, IDC_COMPOSE_TO);
    // Only the space character goes, wherever it stands: "ann, bob" becomes "ann,bob", while tabs
    // stay.
    record.recipients.erase(std::remove(record.recipients.begin(), record.recipients.end(), ' '),
                            record.recipients.end());
    record.subject = ControlText(dialog, IDC_COMPOSE_SUBJECT);
    EndDialog(dialog, IDOK);
}

void OnCommand(HWND dialog, UINT command)
{
    switch (command)
    {
    case IDC_COMPOSE_SEND:
        OnSend(dialog);
        break;
    // Enter in a one-line field: the dialog has no default button, so only
    // Ctrl+Enter sends.
    case IDOK:
        if (IsControlDown())
            OnSend(dialog);
        break;
    case IDCANCEL:
        Remember(dialog);
        EndDialog(dialog, IDCANCEL);
        break;
    default:
        break;
    }
}

void OnDestroy(HWND dialog)
{
    // A parent gets WM_DESTROY before its children are destroyed, so the fields still exist and
    // their subclass can be taken off.
    for (const int field : {IDC_COMPOSE_TO, IDC_COMPOSE_SUBJECT, IDC_COMPOSE_TEXT})
        RemoveWindowSubclass(GetDlgItem(dialog, field), SendKeyProc, kSendKeySubclass);
    g_compose.record = nullptr;
}

INT_PTR CALLBACK ComposeProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_INITDIALOG:
        OnInitDialog(dialog, *reinterpret_cast<CComposeRecord*>(lParam));
        return FALSE; // the focus is set
    case WM_COMMAND:
        OnCommand(dialog, LOWORD(wParam));
        return TRUE;
    case WM_SIZE:
        if (!g_compose.placing && g_compose.record != nullptr)
            LayOut(dialog);
        return TRUE;
    case WM_MOVE:
        if (!g_compose.placing && g_compose.record != nullptr)
            Remember(dialog);
        return TRUE;
    case WM_DESTROY:
        OnDestroy(dialog);
        return TRUE;
    default:
        return FALSE;
    }
}

class CComposeDialogView : public CSendingView
{
  public:
    // Anything but IDOK counts as not composed, which covers both a cancel and a dialog that could
    // not be created.
    bool Compose(CComposeRecord& record) override { return ShowComposeDialog(record) == IDOK; }
    void ShowError(OwnerWindow owner, const char* text) override
    {
        MessageBoxA(owner, text, kProgramCaption, MB_OK | MB_ICONERROR);
    }
    void ShowWaitCursor(bool waiting) override { SetWaitCursor(waiting ? TRUE : FALSE); }
};
} // namespace

INT_PTR ShowComposeDialog(CComposeRecord& record)
{
    // The call returns only after the dialog has ended, so the record behind the pointer outlives
    // every message that uses it.
    return DialogBoxParamA(g_instance, MAKEINTRESOURCEA(IDD_COMPOSE), record.ownerWindow,
                           GuardedDialogProc<ComposeProc, kComposeHelpTopic>,
                           reinterpret_cast<LPARAM>(&record));
}

CSendingView& ComposeDialogView()
{
    // Created on the first call and shared by all later ones; it holds no data, so callers cannot
    // affect each other through it.
    static CComposeDialogView view;
    return view;
}
