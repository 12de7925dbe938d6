/*
 * Edits the default notification on a working copy held in g_notificationPage. Opening the page
 * fills the copy and the controls; the button handlers work on the copy directly, while the check
 * boxes and the repeat minutes are read back only in OnApply. OnApply then puts a copy into
 * g_notifications and calls saveSettings. NotificationPage must run before the sheet opens, since
 * it stores the two callbacks the handlers use.
 */
#include "notify/NotificationPage.h"

#include "base/FlagBoxes.h"
#include "base/PropertySheet.h"
#include "base/WindowHelpers.h"
#include "base/WindowProc.h"
#include "notify/MediaChoice.h"
#include "notify/NotificationSet.h"
#include "resources/resource.h"
#include "settings/GlobalSettings.h"

namespace
{

constexpr DWORD kNotificationHelpTopic = 6;

// One table serves both ways: ShowFlags sets the boxes from it and TakeFlags reads them back, so a
// row added here covers both.
const CFlagBox<CDefaultNotification> kFlagBoxes[] = {
    {IDC_DEFAULT_ENVELOPE, &CDefaultNotification::Envelope},
    {IDC_DEFAULT_BEEP, &CDefaultNotification::Beep},
    {IDC_DEFAULT_MEDIA_FILE, &CDefaultNotification::MediaFile},
    {IDC_REPEAT, &CDefaultNotification::Repeat},
};

// In the order of UseDefaultMode.
const char* const kUseDefaultChoices[] = {"Always", "When no custom notification matches", "Never"};

// The page is modal and opens once per sheet.
struct CNotificationPageState
{
    void (*saveSettings)() = nullptr;
    EnvelopeOptionsDialog envelopeOptions = nullptr;
    CDefaultNotification working;
};

CNotificationPageState g_notificationPage;

// Goes by the boxes on screen, not by working, whose flags stay old until OnApply takes them.
void EnableDependents(HWND page)
{
    const bool envelope = IsChecked(page, IDC_DEFAULT_ENVELOPE);
    EnableWindow(GetDlgItem(page, IDC_DEFAULT_ENVELOPE_OPTIONS),
                 envelope && g_notificationPage.envelopeOptions != nullptr);
    const bool media = IsChecked(page, IDC_DEFAULT_MEDIA_FILE);
    EnableWindow(GetDlgItem(page, IDC_DEFAULT_SELECT_MEDIA), media);
    EnableWindow(GetDlgItem(page, IDC_MEDIA_PLAY), media);
    EnableWindow(GetDlgItem(page, IDC_REPEAT_MINUTES), IsChecked(page, IDC_REPEAT));
}

void OnInitPage(HWND page)
{
    CDefaultNotification& working = g_notificationPage.working;
    // Starting from the set again drops edits left by a sheet that was cancelled. With no default
    // notification in the set, the class's initial values are shown.
    if (g_notifications.defaultNotification != nullptr)
        working.CopyFrom(*g_notifications.defaultNotification);
    else
        working.CopyFrom(CDefaultNotification());
    ShowFlags(page, kFlagBoxes, working);
    ShowMediaPath(page, working);
    ShowRepeatMinutes(page, working);
    for (const char* choice : kUseDefaultChoices)
        SendDlgItemMessageA(page, IDC_DEFAULT_USE_DEFAULT, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(choice));
    // The mode is the list index, so 1 selects the second choice. A stored value such as 7 selects
    // nothing; OnApply then gets CB_ERR and keeps it.
    SendDlgItemMessageA(page, IDC_DEFAULT_USE_DEFAULT, CB_SETCURSEL, g_notifications.UseDefault, 0);
    EnableDependents(page);
}

BOOL OnCommand(HWND page, UINT id)
{
    switch (id)
    {
    case IDC_DEFAULT_ENVELOPE:
    case IDC_DEFAULT_MEDIA_FILE:
    case IDC_REPEAT:
        EnableDependents(page);
        return TRUE;
    case IDC_DEFAULT_ENVELOPE_OPTIONS:
        // The result is not needed here, as changes wait in working until OK.
        if (g_notificationPage.envelopeOptions != nullptr)
            g_notificationPage.envelopeOptions(page, g_notificationPage.working);
        return TRUE;
    case IDC_DEFAULT_SELECT_MEDIA:
        SelectMedia(page, g_notificationPage.working);
        return TRUE;
    case IDC_MEDIA_PLAY:
        PlayMedia(page, g_notificationPage.working);
        return TRUE;
    default:
        return FALSE;
    }
}

// False when the sheet must stay open.
bool OnApply(HWND page)
{
    CDefaultNotification& working = g_notificationPage.working;
    TakeFlags(page, kFlagBoxes, working);
    // The flags must be taken first, as this test reads MediaFile. Refusing here leaves
    // g_notifications untouched.
    if (working.MediaFile && !AcceptMediaFile(page))
        return false;
    const LRESULT useDefault = SendDlgItemMessageA(page, IDC_DEFAULT_USE_DEFAULT, CB_GETCURSEL, 0, 0);
    if (useDefault != CB_ERR)
        g_notifications.UseDefault = static_cast<std::uint32_t>(useDefault);
    working.RepeatMinutes = TakeRepeatMinutes(page);
    g_notifications.SetDefaultNotification(working);
    // Comes after the set is updated, because it writes what g_notifications holds.
    g_notificationPage.saveSettings();
    return true;
}

INT_PTR CALLBACK NotificationPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_INITDIALOG:
        OnInitPage(page);
        return TRUE;
    case WM_COMMAND:
        return OnCommand(page, LOWORD(wParam));
    case WM_NOTIFY:
        return AnswerIndexedPage(page, lParam, g_settings.LastPropPage, kNotificationPageIndex, OnApply);
    default:
        return FALSE;
    }
}

} // namespace

PROPSHEETPAGEA NotificationPage(void (*saveSettings)(), EnvelopeOptionsDialog envelopeOptions)
{
    // saveSettings is called without a null test, so the caller must pass a function;
    // envelopeOptions may be null.
    g_notificationPage.saveSettings = saveSettings;
    g_notificationPage.envelopeOptions = envelopeOptions;
    return PropertyPage(IDD_NOTIFICATION_PAGE, IDI_PAGE_NOTIFICATION,
                        GuardedDialogProc<NotificationPageProc, kNotificationHelpTopic>);
}
