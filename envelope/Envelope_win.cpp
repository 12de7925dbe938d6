/*
 * Runs the modeless envelope dialog over the program's message list. ShowEnvelope creates the
 * dialog or refreshes the open one, and Initialise places it, sorts the messages and fills the
 * rows. A row keeps a pointer to a record it does not own, so RowMessage checks that pointer
 * against g_messages before the record is used. Cell texts are not stored but asked for as they
 * are needed, from the settings and the current lock state. Commands go through OnCommand, which
 * refuses those that need a server while a check runs. OnDestroy resets the window's state, but
 * g_place stays for the next opening.
 */
#include "envelope/Envelope.h"

#include "accounts/AccountList.h"
#include "accounts/MailProgram.h"
#include "base/ActivityLog.h"
#include "base/Program.h"
#include "base/WindowHelpers.h"
#include "base/WindowProc.h"
#include "check/MessageList.h"
#include "envelope/Compose.h"
#include "envelope/DeleteOnServer.h"
#include "envelope/EnvelopeLocks.h"
#include "envelope/EnvelopeOptions.h"
#include "envelope/Preview.h"
#include "envelope/RuleFromMessage.h"
#include "envelope/WindowPlace.h"
#include "notify/NotificationSet.h"
#include "notify/NotifyPass.h"
#include "resources/resource.h"
#include "settings/GlobalSettings.h"
#include "settings/Registry.h"
#include "tray/IconList.h"

#include <commctrl.h>

namespace
{

constexpr DWORD kEnvelopeHelpTopic = 18;
// The Options sheet's Custom Notifications page, as LastPropPage holds it.
constexpr std::uint32_t kCustomNotificationsPage = 3;
// Used for both the image list and the loaded icons, which have to agree in size.
constexpr int kRowIconSize = 16;
// A locked row shows the envelope with a key of the Security page.
constexpr UINT kRowIcons[] = {IDI_ROW_CLOSED, IDI_ROW_OPENED, IDI_PAGE_SECURITY};

// The state of the one envelope window. A null window means closed, and the open window's handle
// is what the other functions test.
struct CEnvelopeState
{
    HWND window = nullptr;
    // The main window: it gets the icon click of the close and the commands
    // that reopen the window or open the Options sheet.
    HWND owner = nullptr;
    // Set at the end of showing, so that IsEnvelopeOpen stays false while the dialog is still
    // being created and filled.
    bool shown = false;
    // Created at most once in the window's life and deleted in OnDestroy; null while the dialog's
    // own font is in use.
    HFONT font = nullptr;
    // Client offsets measured when the window is created: the list's top,
    // the list's left and the pane's left.
    int top = 0;
    int listLeft = 0;
    // Also serves LayOut as the margin at the right and the bottom.
    int paneLeft = 0;
    CEnvelopeLocks locks;
};

CEnvelopeState g_envelope;
CEnvelopeProgram g_program;
// Outlives the window, so a reopened window returns to its last place before the stored settings
// are considered.
CWindowPlace g_place;

// Every modal dialog and message box of a command opens inside one.
class CModalScope
{
  public:
    CModalScope()
    {
        // The callbacks are null until SetEnvelopeProgram has supplied them; commands work without
        // them.
        if (g_program.beginModal != nullptr)
            g_program.beginModal();
    }
    ~CModalScope()
    {
        if (g_program.endModal != nullptr)
            g_program.endModal();
    }
    // A copy would call endModal a second time for one beginModal.
    CModalScope(const CModalScope&) = delete;
    CModalScope& operator=(const CModalScope&) = delete;
};

CDefaultNotification& Settings()
{
    // Sets a default notification first when there is none, so callers get a reference and need no
    // null check.
    if (g_notifications.defaultNotification == nullptr)
        g_notifications.SetDefaultNotification(CDefaultNotification{});
    return *g_notifications.defaultNotification;
}

HWND List(HWND dialog)
{
    return GetDlgItem(dialog, IDC_ENVELOPE_LIST);
}

int RowCount(HWND list)
{
    return static_cast<int>(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
}

int NextSelectedRow(HWND list, int after)
{
    // The search starts below the given row: -1 starts at the top, and -1 as the result means that
    // no further row is selected.
    return static_cast<int>(SendMessageA(list, LVM_GETNEXTITEM, after, LVNI_SELECTED));
}

// Null for a row whose record the message list no longer holds.
CMessageInfo* RowMessage(HWND list, int row)
{
    LVITEMA item = {};
    item.mask = LVIF_PARAM;
    item.iItem = row;
    if (!SendMessageA(list, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item)))
        return nullptr;
    // This may point to a deleted record. HoldsRecord compares it by address only, and it must not
    // be read before that check.
    auto* message = reinterpret_cast<CMessageInfo*>(item.lParam);
    return HoldsRecord(g_messages, message) ? message : nullptr;
}

void SetRowImage(HWND list, int row, int image)
{
    LVITEMA item = {};
    item.mask = LVIF_IMAGE;
    item.iItem = row;
    item.iImage = image;
    SendMessageA(list, LVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&item));
}

// Takes the lock state at this moment, so the image has to be set again after an unlock.
int RowImageOf(const CMessageInfo& message)
{
    return EnvelopeRowImageOf(g_envelope.locks.GetLockState(message.account), message);
}

// The control's rectangle in the client coordinates of the dialog.
RECT ClientRectOf(HWND dialog, HWND control)
{
    RECT rect;
    GetWindowRect(control, &rect);
    // A null source window stands for the screen; the two points are the rectangle's corners.
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

void PlaceWindow(HWND dialog)
{
    const CDefaultNotification& settings = Settings();
    // The place remembered in this run comes first, then the stored one. A stored x of -1 means
    // that none was stored, and the window is centred.
    if (g_place.IsKnown())
        g_place.MoveToRemembered(dialog);
    else if (settings.EnvelopeX == -1)
        g_place.CentreOnDesktop(dialog);
    else
        g_place.MoveTo(dialog,
                       RECT{settings.EnvelopeX, settings.EnvelopeY, settings.EnvelopeX + settings.EnvelopeW,
                            settings.EnvelopeY + settings.EnvelopeH});
}

// Must run before the first LayOut. That may move the list to the pane's left edge, after which
// the list's own offset could no longer be measured.
void MeasureLayout(HWND dialog)
{
    const RECT list = ClientRectOf(dialog, List(dialog));
    const RECT pane = ClientRectOf(dialog, GetDlgItem(dialog, IDC_ENVELOPE_PANE));
    g_envelope.top = list.top;
    g_envelope.listLeft = list.left;
    g_envelope.paneLeft = pane.left;
}

void LayOut(HWND dialog)
{
    RECT client;
    GetClientRect(dialog, &client);
    // In a client area 600 wide and 400 high, with top 40, pane left 10 and list left 120, the
    // height is 400 - 40 - 10 = 350. The list is 600 - 120 - 10 = 470 wide beside the pane and 580
    // without it.
    const int height = client.bottom - g_envelope.top - g_envelope.paneLeft;
    HWND pane = GetDlgItem(dialog, IDC_ENVELOPE_PANE);
    int listLeft = g_envelope.paneLeft;
    if (Settings().ShowEnvelopePane != 0)
    {
        const RECT paneRect = ClientRectOf(dialog, pane);
        // The pane keeps its width; only its height follows the window.
        MoveWindow(pane, g_envelope.paneLeft, g_envelope.top, paneRect.right - paneRect.left, height, TRUE);
        ShowWindow(pane, SW_SHOW);
        listLeft = g_envelope.listLeft;
    }
    else
        ShowWindow(pane, SW_HIDE);
    MoveWindow(List(dialog), listLeft, g_envelope.top, client.right - listLeft - g_envelope.paneLeft, height,
               TRUE);
}

void ApplyFont(HWND dialog)
{
    const CStoredFont& stored = Settings().envelopeFont;
    // Initialise comes here on every refresh, and the existing font is kept then. A newly chosen
    // font therefore shows when the window is opened again. Height 0 leaves the dialog's own font.
    if (g_envelope.font != nullptr || stored.height == 0)
        return;
    const LOGFONTA font = ToLogFont(stored);
    g_envelope.font = CreateFontIndirectA(&font);
    if (g_envelope.font != nullptr)
        SendMessageA(List(dialog), WM_SETFONT, reinterpret_cast<WPARAM>(g_envelope.font), TRUE);
}

void SetUpRowImages(HWND list)
{
    // The icons are added in the order of kRowIcons, which has to match EnvelopeRowImage, because
    // a row's image is that enum's value used as an index.
    HIMAGELIST images = ImageList_Create(kRowIconSize, kRowIconSize, ILC_COLOR32 | ILC_MASK, 3, 0);
    for (UINT id : kRowIcons)
    {
        HICON icon = static_cast<HICON>(
            LoadImageA(g_instance, MAKEINTRESOURCEA(id), IMAGE_ICON, kRowIconSize, kRowIconSize, 0));
        ImageList_AddIcon(images, icon);
        // The image list has its own copy of the picture, so the loaded icon can go at once.
        DestroyIcon(icon);
    }
    // The list destroys its small image list with itself.
    SendMessageA(list, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(images));
}

void InsertColumns(HWND list)
{
    const CDefaultNotification& settings = Settings();
    // Ends at the first column without a visible position. The list's columns are thus numbered
    // without gaps, even when hidden positions lie between them.
    for (int column = 0; VisiblePosition(settings, column) >= 0; ++column)
    {
        LVCOLUMNA header = {};
        header.mask = LVCF_FMT | LVCF_TEXT;
        header.fmt = LVCFMT_LEFT;
        // The cast only satisfies the structure's type: the control reads the text on insertion
        // and does not write to it.
        header.pszText = const_cast<char*>(EnvelopeColumnHeader(VisibleColumnKind(settings, column)));
        SendMessageA(list, LVM_INSERTCOLUMNA, column, reinterpret_cast<LPARAM>(&header));
    }
}

// 0 also when the list has no header yet; FillEnvelopeList takes that as the sign of a first fill.
int ColumnCount(HWND list)
{
    HWND header = reinterpret_cast<HWND>(SendMessageA(list, LVM_GETHEADER, 0, 0));
    return header != nullptr ? static_cast<int>(SendMessageA(header, HDM_GETITEMCOUNT, 0, 0)) : 0;
}

// The stored widths, on every fill: a width the user dragged returns to the
// stored one at the next refresh, until the window closes and stores it.
void SetColumnWidths(HWND list)
{
    const CDefaultNotification& settings = Settings();
    for (int column = 0; column < ColumnCount(list); ++column)
    {
        const int width = settings.EnvelopeWidth[VisiblePosition(settings, column)];
        // A negative stored width lets the control fit the column to its texts.
        SendMessageA(list, LVM_SETCOLUMNWIDTH, column, width < 0 ? LVSCW_AUTOSIZE : width);
    }
}

void AppendRow(HWND list, CMessageInfo* message)
{
    LVITEMA item = {};
    item.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM;
    // The index after the last row appends, which keeps the order of EnvelopeRows.
    item.iItem = RowCount(list);
    // The control asks for the text through LVN_GETDISPINFOA, which OnGetDispInfo answers. After
    // an unlock a redraw is therefore enough to show the real texts.
    item.pszText = LPSTR_TEXTCALLBACKA;
    item.iImage = RowImageOf(*message);
    item.lParam = reinterpret_cast<LPARAM>(message);
    SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
}

void FillEnvelopeList(HWND list)
{
    // Images and columns are set up once per window; a refresh replaces only the rows.
    if (ColumnCount(list) > 0)
        SendMessageA(list, LVM_DELETEALLITEMS, 0, 0);
    else
    {
        SetUpRowImages(list);
        InsertColumns(list);
    }
    // Has to come before EnvelopeRows, which takes the records in the list's order.
    SortByDate(g_messages);
    // Drawn once when every row is in, not again after each row.
    SendMessageA(list, WM_SETREDRAW, FALSE, 0);
    for (CMessageInfo* message : EnvelopeRows(g_messages))
        AppendRow(list, message);
    // Follows the rows, because a column that fits itself needs their texts to measure.
    SetColumnWidths(list);
    SendMessageA(list, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(list, nullptr, TRUE);
}

// On creation and on every refresh. An empty list closes the window, after
// the messages already posted to it.
void Initialise(HWND dialog)
{
    PlaceWindow(dialog);
    LayOut(dialog);
    ApplyFont(dialog);
    HWND list = List(dialog);
    // Keeps the selection visible while another control or window has the focus.
    SetWindowLongA(list, GWL_STYLE, GetWindowLongA(list, GWL_STYLE) | LVS_SHOWSELALWAYS);
    FillEnvelopeList(list);
    // The Down key makes the first row, the newest message, the focused and
    // selected one.
    SetFocus(list);
    PostMessageA(list, WM_KEYDOWN, VK_DOWN, 0);
    if (RowCount(list) == 0)
        PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
}

BOOL OnInitDialog(HWND dialog)
{
    // Stored first, because ShowEnvelope tells from this handle whether the dialog was created,
    // and EnvelopeList depends on it.
    g_envelope.window = dialog;
    SendMessageA(dialog, WM_SETICON, ICON_SMALL,
                 reinterpret_cast<LPARAM>(LoadIconA(g_instance, MAKEINTRESOURCEA(IDI_PROGRAM_SMALL))));
    HWND list = List(dialog);
    SendMessageA(list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
    // Initialise lays the controls out, so their original offsets have to be taken before it.
    MeasureLayout(dialog);
    Initialise(dialog);
    // FALSE keeps the focus that Initialise gave to the list; TRUE would let the dialog manager
    // set its own.
    return FALSE;
}

// The widths of the columns go to their positions, the rectangle to the
// settings, and the whole notification set into the profile.
void StoreGeometry(HWND dialog)
{
    CDefaultNotification& settings = Settings();
    g_place.Remember(dialog);
    const RECT& place = g_place.Rect();
    HWND list = List(dialog);
    for (int column = 0; column < kEnvelopeColumns; ++column)
    {
        // With positions 0, 2 and 3 visible, the width of column 1 is stored at position 2.
        // Columns 3 and 4 give -1 and are skipped, so hidden positions keep their widths.
        const int position = VisiblePosition(settings, column);
        const int width = static_cast<int>(SendMessageA(list, LVM_GETCOLUMNWIDTH, column, 0));
        if (position >= 0 && width > 0)
            settings.EnvelopeWidth[position] = width;
    }
    settings.EnvelopeX = place.left;
    settings.EnvelopeY = place.top;
    settings.EnvelopeW = place.right - place.left;
    settings.EnvelopeH = place.bottom - place.top;
    if (g_program.saveNotifications != nullptr)
        g_program.saveNotifications();
}

// The widths are read from the living list, so storing has to come before the destruction.
void StoreAndDestroy(HWND dialog)
{
    StoreGeometry(dialog);
    DestroyWindow(dialog);
}

void RedrawIcons()
{
    std::int32_t newCount = 0;
    std::int32_t unreadCount = 0;
    CountNewAndUnread(g_messages, newCount, unreadCount, g_icons);
    // Mail that is still new, for example when the window is closed with unread rows, is not
    // acknowledged here.
    if (newCount == 0)
        Acknowledge(1);
    UpdateAll(g_envelope.owner);
}

// Closing counts as a click on an icon, which acknowledges the new mail.
void CloseEnvelope(HWND dialog)
{
    // Posted, not sent: the main window takes the click from its queue instead of handling it
    // inside this call.
    PostMessageA(g_envelope.owner, WM_TRAY_NOTIFY, kNoTrayIcon, WM_LBUTTONDOWN);
    PostMessageA(g_envelope.owner, WM_TRAY_NOTIFY, kNoTrayIcon, WM_LBUTTONUP);
    RedrawIcons();
    StoreAndDestroy(dialog);
}

// Whatever the answer to the icons' passwords, the window closes as read.
void RunMail(HWND dialog)
{
    const CMessageInfo* message = EnvelopeRowMessage(FirstSelectedRow());
    // Without a selected message the window stays open and nothing is acknowledged.
    if (message == nullptr)
        return;
    if (ConfirmRunComposeForAccount(dialog, message->account))
    {
        // An account that is no longer in the list starts no program, but the window still closes.
        if (CMailAccount* account = FindAccount(g_accounts, message->account))
            RunMailProgram(*account);
    }
    Acknowledge(1);
    std::int32_t newCount = 0;
    std::int32_t unreadCount = 0;
    CountNewAndUnread(g_messages, newCount, unreadCount, g_icons);
    Acknowledge(1);
    UpdateAll(g_envelope.owner);
    StoreAndDestroy(dialog);
}

// False when the message's account stays locked: the command ends there.
bool UnlockIfNeeded(HWND owner, const CMessageInfo& message)
{
    if (GetLockState(message.account) == Unlocked)
        return true;
    int changed = 0;
    if (!UnlockAccount(owner, message.account, changed))
        return false;
    // The password may have freed several rows, and other accounts under the same icon, so all
    // rows are refreshed and not just this one.
    if (changed != 0)
        RefreshRowImages();
    return true;
}

void Preview(HWND dialog)
{
    const int row = FirstSelectedRow();
    CMessageInfo* message = EnvelopeRowMessage(row);
    if (message == nullptr || !UnlockIfNeeded(dialog, *message))
        return;
    // Marked before the preview opens, so the row shows the opened icon whatever becomes of the
    // preview.
    MarkRowPreviewed(row);
    PreviewMessage(dialog, message);
}

void ShowCommands(HWND dialog)
{
    POINT at;
    GetCursorPos(&at);
    // The dialog is passed as the menu's owner, so the chosen command comes back to OnCommand.
    if (g_program.showCommandsMenu != nullptr)
        g_program.showCommandsMenu(dialog, at.x, at.y);
}

// Options OK: the window closes and the main window opens it again with the
// new columns, font and placing.
void ShowOptions(HWND dialog)
{
    // A font chosen before Cancel is already in the settings; it reaches the profile when the
    // window closes and StoreGeometry saves the set.
    if (!ShowEnvelopeOptions(dialog, Settings()))
        return;
    if (g_program.saveNotifications != nullptr)
        g_program.saveNotifications();
    // The close has to come before the reopening: ShowEnvelope would only refresh a window that is
    // still open, and its columns and font would stay as they were.
    PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    PostMessageA(g_envelope.owner, WM_COMMAND, IDM_ENVELOPE_INFORMATION, 0);
}

// Reply and Forward take the first selected row that holds a message.
CMessageInfo* FirstSelectedMessage(HWND list)
{
    // Selected rows whose record is gone are passed over, not taken as the end.
    for (int row = NextSelectedRow(list, -1); row != -1; row = NextSelectedRow(list, row))
    {
        if (CMessageInfo* message = RowMessage(list, row))
            return message;
    }
    return nullptr;
}

void ReplyOrForwardSelected(HWND dialog, bool reply)
{
    CMessageInfo* message = FirstSelectedMessage(List(dialog));
    if (message == nullptr || !UnlockIfNeeded(dialog, *message))
        return;
    CMailAccount* account = FindAccount(g_accounts, message->account);
    if (account == nullptr)
        return;
    // A reply is addressed to the author, while a forward leaves the recipient empty. Both quote
    // the message, and neither is quiet.
    if (reply)
        ReplyOrForward(account, dialog, *message, "Re: ", message->author, "", 1, 0);
    else
        ReplyOrForward(account, dialog, *message, "FW: ", "", "", 1, 0);
}

// Calls handle with each selected row that holds a message, from the top,
// after unlocking its account; handle returns true when it deleted the row,
// whose place the next row then takes. A refused password ends the walk.
template <typename Handle> void ForEachSelectedMessage(HWND dialog, Handle handle)
{
    HWND list = List(dialog);
    for (int row = NextSelectedRow(list, -1); row != -1; row = NextSelectedRow(list, row))
    {
        CMessageInfo* message = RowMessage(list, row);
        if (message == nullptr)
            continue;
        // Asked for each message, but a given password drops the icons of its account, so later
        // rows of that account raise no second prompt.
        if (!UnlockIfNeeded(dialog, *message))
            return;
        if (handle(*message))
        {
            SendMessageA(list, LVM_DELETEITEM, row, 0);
            // With rows 2 and 3 selected, deleting row 2 moves the other up to 2. Stepping back to
            // 1 lets the search, which starts below the given row, find it. For row 0 the step
            // gives -1, the start from the top.
            --row;
        }
    }
}

// The record stays until the next notification pass removes it; if the
// server still has the message, the next check lists it again.
void DeleteSelected(HWND dialog)
{
    // Nothing selected: no question is asked.
    if (NextSelectedRow(List(dialog), -1) == -1)
        return;
    if (MessageBoxA(dialog, "Delete selected messages ?", kProgramCaption, MB_OKCANCEL | MB_ICONQUESTION) !=
        IDOK)
        return;
    ForEachSelectedMessage(dialog,
                           [dialog](CMessageInfo& message)
                           {
                               // A missing account or a failed delete does not keep the row, since
                               // the result is not used.
                               if (CMailAccount* account = FindAccount(g_accounts, message.account))
                                   DeleteOnServer(account, dialog, message.uid, 0);
                               // EnvelopeRows takes only new and announced messages, so a refresh
                               // does not bring the row back while the record remains.
                               message.state = MessageUnseen;
                               return true;
                           });
}

void HideSelected(HWND dialog)
{
    ForEachSelectedMessage(dialog,
                           [](CMessageInfo& message)
                           {
                               // Only the local state changes and no server is asked, so this
                               // command also works during a check. "Unhide all" is the way back.
                               message.state = MessageHidden;
                               return true;
                           });
}

// The main window opens the Options sheet once: it ignores the command while
// the sheet is open.
void AddRulesFromSelected(HWND dialog, int kind)
{
    ForEachSelectedMessage(dialog,
                           [kind](CMessageInfo& message)
                           {
                               AddRuleFromMessage(g_notifications, kind, message, g_activityLog);
                               // Set before the command is posted, so the page is already chosen
                               // when the main window handles it.
                               g_settings.LastPropPage = kCustomNotificationsPage;
                               PostMessageA(g_envelope.owner, WM_COMMAND, IDM_OPTIONS, 0);
                               // The message stays in the list; only a rule was made from it.
                               return false;
                           });
    SetWaitCursor(FALSE);
}

void UnhideAllMessages(HWND dialog)
{
    UnhideAll(g_messages);
    // The rows are built from the records' states, so the list is filled again to show the
    // messages that came back.
    Initialise(dialog);
}

// The commands that use an account's session, which a running check holds.
bool TalksToServer(UINT command)
{
    return command == IDC_ENVELOPE_PREVIEW || command == IDM_ENVELOPE_REPLY ||
           command == IDM_ENVELOPE_FORWARD || command == IDM_ENVELOPE_DELETE;
}

void OnCommand(HWND dialog, UINT command)
{
    // Checked before the modal scope starts. A refused command only beeps and does not wait; the
    // user has to give it again. Without the callback no check is assumed.
    if (TalksToServer(command) && g_program.isChecking != nullptr && g_program.isChecking())
    {
        MessageBeep(MB_OK);
        return;
    }
    // Lasts until this function returns, so it also covers password prompts and message boxes
    // opened deeper in a command.
    const CModalScope modal;
    switch (command)
    {
    // Besides the user's cancel, this comes from Initialise when the list is empty and from
    // ShowOptions before it reopens the window.
    case IDCANCEL:
    case IDC_ENVELOPE_CLOSE:
        CloseEnvelope(dialog);
        break;
    case IDC_ENVELOPE_RUN_MAIL:
        RunMail(dialog);
        break;
    case IDC_ENVELOPE_PREVIEW:
        Preview(dialog);
        break;
    case IDC_ENVELOPE_COMMANDS:
        ShowCommands(dialog);
        break;
    case IDC_ENVELOPE_OPTIONS:
        ShowOptions(dialog);
        break;
    case IDM_ENVELOPE_REPLY:
        ReplyOrForwardSelected(dialog, true);
        break;
    case IDM_ENVELOPE_FORWARD:
        ReplyOrForwardSelected(dialog, false);
        break;
    case IDM_ENVELOPE_DELETE:
        DeleteSelected(dialog);
        break;
    case IDM_ENVELOPE_HIDE:
        HideSelected(dialog);
        break;
    case IDM_ENVELOPE_UNHIDE_ALL:
        UnhideAllMessages(dialog);
        break;
    case IDM_ENVELOPE_IGNORE_AUTHOR:
        AddRulesFromSelected(dialog, IgnoreAuthorRule);
        break;
    case IDM_ENVELOPE_IGNORE_SUBJECT:
        AddRulesFromSelected(dialog, IgnoreSubjectRule);
        break;
    case IDM_ENVELOPE_ADD_RULE:
        AddRulesFromSelected(dialog, NotifyAuthorSubjectRule);
        break;
    default:
        break;
    }
}

void OnGetDispInfo(NMLVDISPINFOA& info)
{
    // Only text is supplied on request; the image was set with the row. Without a buffer there is
    // nothing to write to.
    if ((info.item.mask & LVIF_TEXT) == 0 || info.item.pszText == nullptr || info.item.cchTextMax <= 0)
        return;
    const CMessageInfo* message = RowMessage(info.hdr.hwndFrom, info.item.iItem);
    if (message == nullptr)
    {
        // The record was deleted after the last fill; its row stays blank until the next refresh.
        info.item.pszText[0] = '\0';
        return;
    }
    // The lock state is looked up for each request, so an unlocked account shows its texts at the
    // next drawing.
    GetEnvelopeItemText(Settings(), *message, info.item.iSubItem, GetLockState(message->account),
                        info.item.pszText, static_cast<std::size_t>(info.item.cchTextMax));
}

void OnNotify(HWND dialog, NMHDR& header)
{
    if (header.idFrom != IDC_ENVELOPE_LIST)
        return;
    if (header.code == LVN_GETDISPINFOA)
        OnGetDispInfo(reinterpret_cast<NMLVDISPINFOA&>(header));
    else if (header.code == NM_DBLCLK)
        OnCommand(dialog, IDC_ENVELOPE_PREVIEW);
}

// However the window goes, with its own close or with the main window.
void OnDestroy()
{
    if (g_envelope.font != nullptr)
        DeleteObject(g_envelope.font);
    g_envelope.font = nullptr;
    // From here on the window counts as closed, and the next ShowEnvelope creates a new one.
    g_envelope.window = nullptr;
    g_envelope.shown = false;
    // Passwords given in this window end with it: the next window builds the list of guarding
    // icons anew.
    g_envelope.locks.Clear();
}

INT_PTR CALLBACK EnvelopeDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_INITDIALOG:
        return OnInitDialog(dialog);
    case WM_COMMAND:
        OnCommand(dialog, LOWORD(wParam));
        return TRUE;
    case WM_NOTIFY:
        OnNotify(dialog, *reinterpret_cast<NMHDR*>(lParam));
        return TRUE;
    case WM_MOVE:
        g_place.Moved(dialog);
        return TRUE;
    case WM_SIZE:
        // A size change that g_place does not accept causes no new layout.
        if (g_place.Moved(dialog))
            LayOut(dialog);
        return TRUE;
    case WM_DESTROY:
        OnDestroy();
        return TRUE;
    default:
        return FALSE;
    }
}

} // namespace

int ShowEnvelope(HWND owner)
{
    const bool wasOpen = g_envelope.window != nullptr;
    if (!wasOpen)
    {
        // Built before the dialog, because the rows are filled and get their lock icons during its
        // creation. An open window keeps its list, and so the passwords already given.
        g_envelope.locks.BuildLockedIconList(g_icons);
        g_envelope.owner = owner;
        CreateDialogParamA(g_instance, MAKEINTRESOURCEA(IDD_ENVELOPE), owner,
                           GuardedDialogProc<EnvelopeDialogProc, kEnvelopeHelpTopic>, 0);
        // OnInitDialog sets the handle, so null here means that the dialog was not created.
        if (g_envelope.window == nullptr)
        {
            g_envelope.locks.Clear();
            g_activityLog.AddError("Unable to show envelope information");
            return 0;
        }
    }
    HWND window = g_envelope.window;
    // Applied on every call, so a changed setting also reaches a window that is already open. The
    // flags keep its place and size.
    SetWindowPos(window, Settings().EnvelopeOnTop != 0 ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
    g_envelope.shown = true;
    // A new window has already been through this in OnInitDialog.
    if (wasOpen)
        Initialise(window);
    // Within the window, the list has the focus, which the keyboard works.
    SetForegroundWindow(window);
    SetFocus(List(window));
    return 1;
}

void RefreshEnvelope()
{
    // Does nothing while the window is closed: a refresh never opens it.
    if (g_envelope.window != nullptr)
        Initialise(g_envelope.window);
}

bool IsEnvelopeOpen()
{
    return g_envelope.window != nullptr && g_envelope.shown;
}

void SetEnvelopeProgram(const CEnvelopeProgram& program)
{
    // Keeps a copy, so the caller's structure may go afterwards, but the functions it points to
    // must stay callable.
    g_program = program;
}

HWND EnvelopeWindow()
{
    return g_envelope.window;
}

HWND EnvelopeList()
{
    return g_envelope.window != nullptr ? List(g_envelope.window) : nullptr;
}

CMessageInfo* EnvelopeRowMessage(int row)
{
    HWND list = EnvelopeList();
    // Negative rows give null, so callers can pass the result of FirstSelectedRow on without
    // testing for -1.
    return list != nullptr && row >= 0 ? RowMessage(list, row) : nullptr;
}

int FirstSelectedRow()
{
    HWND list = EnvelopeList();
    return list != nullptr ? NextSelectedRow(list, -1) : -1;
}

EnvelopeLockState GetLockState(const char* account)
{
    return g_envelope.locks.GetLockState(account);
}

int UnlockAccount(HWND owner, const char* account, int& changed)
{
    // Redraws nothing itself: changed tells the caller whether RefreshRowImages is needed.
    return g_envelope.locks.UnlockAccount(
        account, [owner](CTrayIcon& icon) { return icon.AskPassword(owner) != FALSE; }, changed);
}

void RefreshRowImages()
{
    HWND list = EnvelopeList();
    if (list == nullptr)
        return;
    for (int row = 0; row < RowCount(list); ++row)
    {
        // A row whose record is gone keeps its icon.
        if (const CMessageInfo* message = RowMessage(list, row))
            SetRowImage(list, row, RowImageOf(*message));
    }
    // The texts depend on the lock as well, so the whole list is drawn again and not just the
    // icons.
    InvalidateRect(list, nullptr, TRUE);
}

void MarkRowPreviewed(int row)
{
    CMessageInfo* message = EnvelopeRowMessage(row);
    if (message == nullptr)
        return;
    message->previewed = 1;
    HWND list = EnvelopeList();
    // Computed and not simply set to RowOpened, because a row that is still locked keeps the lock
    // icon.
    SetRowImage(list, row, RowImageOf(*message));
    SendMessageA(list, LVM_REDRAWITEMS, row, row);
}
