/*
 * Edits the notification part of one rule on a property page, working on a copy until the page is
 * applied. RuleNotificationPage remembers the rule, OnInitPage copies it into working and fills
 * the controls, and OnCommand lets the media dialog change that copy. OnApply checks the input and
 * only then copies working back into the rule. The state is a single global, so one such page can
 * be in use at a time.
 */
#include "base/FlagBoxes.h"
#include "base/PropertySheet.h"
#include "base/WindowHelpers.h"
#include "base/WindowProc.h"
#include "notify/MediaChoice.h"
#include "notify/NotificationProperties.h"
#include "notify/SpecialParamMenu.h"
#include "resources/resource.h"

namespace
{

constexpr DWORD kRuleNotificationHelpTopic = 60;
// One less than the buffer, leaving room for the terminating zero.
constexpr int kMessageFieldLength = static_cast<int>(kRuleNotifyTextSize) - 1;

const CFlagBox<CNotification> kFlagBoxes[] = {
    {IDC_RULE_BEEP, &CNotification::Beep},
    {IDC_RULE_NO_NOTIFY, &CNotification::NoNotify},
    {IDC_RULE_MEDIA_FILE, &CNotification::MediaFile},
    {IDC_RULE_MESSAGE, &CNotification::Message},
    {IDC_REPEAT, &CNotification::Repeat},
};

// The ways to notify, which "&Do not notifiy" turns off, each with the
// controls that follow its check box.
struct CNotifyChoice
{
    int box;
    int dependents[2];
};

const CNotifyChoice kChoices[] = {
    {IDC_RULE_BEEP, {}},
    {IDC_RULE_MEDIA_FILE, {IDC_RULE_SELECT_MEDIA, IDC_MEDIA_PLAY}},
    {IDC_RULE_MESSAGE, {IDC_RULE_MESSAGE_TEXT, IDC_RULE_SPECIAL}},
    {IDC_REPEAT, {IDC_REPEAT_MINUTES}},
};

struct CRuleNotificationPageState
{
    // Not owned; the rule must stay alive until the sheet has closed.
    CNotification* rule = nullptr;
    // Its notification part is the page's copy.
    CNotification working;
};

CRuleNotificationPageState g_ruleNotificationPage;

void EnableChoices(HWND page)
{
    // A dependent control needs both: notifying not turned off and its own box checked. The boxes
    // keep their check marks while disabled, so clearing "do not notify" brings the earlier
    // choices back.
    const bool notify = !IsChecked(page, IDC_RULE_NO_NOTIFY);
    for (const CNotifyChoice& choice : kChoices)
    {
        EnableWindow(GetDlgItem(page, choice.box), notify);
        const bool on = notify && IsChecked(page, choice.box);
        // Unused places in dependents are 0 and name no control.
        for (int dependent : choice.dependents)
            if (dependent != 0)
                EnableWindow(GetDlgItem(page, dependent), on);
    }
}

void OnInitPage(HWND page)
{
    CNotification& working = g_ruleNotificationPage.working;
    working.CopyNotificationFrom(*g_ruleNotificationPage.rule);
    ShowFlags(page, kFlagBoxes, working);
    ShowMediaPath(page, working);
    // Limits typing to what the buffer in OnApply can read back whole.
    SendDlgItemMessageA(page, IDC_RULE_MESSAGE_TEXT, EM_LIMITTEXT, kMessageFieldLength, 0);
    SetDlgItemTextA(page, IDC_RULE_MESSAGE_TEXT,
                    working.MessageBoxText != nullptr ? working.MessageBoxText : "");
    ShowRepeatMinutes(page, working);
    EnableChoices(page);
}

BOOL OnCommand(HWND page, UINT id, UINT code)
{
    switch (id)
    {
    case IDC_RULE_SELECT_MEDIA:
        SelectMedia(page, g_ruleNotificationPage.working);
        return TRUE;
    case IDC_MEDIA_PLAY:
        PlayMedia(page, g_ruleNotificationPage.working);
        return TRUE;
    case IDC_RULE_SPECIAL:
        ShowSpecialParamMenu(page);
        return TRUE;
    default:
        break;
    }
    // Asked before the code is tested, because a menu command arrives with code 0, the same value
    // as BN_CLICKED.
    if (InsertSpecialParam(GetDlgItem(page, IDC_RULE_MESSAGE_TEXT), id))
        return TRUE;
    if (code != BN_CLICKED)
        return FALSE;
    // Any other click may have changed a check box, so all the controls are worked out again.
    EnableChoices(page);
    return TRUE;
}

// False when the sheet must stay open.
bool OnApply(HWND page)
{
    CNotification& working = g_ruleNotificationPage.working;
    // Taken first, since the checks below read the flags from working. A refused apply has changed
    // only the copy, and the rule stays as it was.
    TakeFlags(page, kFlagBoxes, working);
    char message[kRuleNotifyTextSize] = {};
    GetDlgItemTextA(page, IDC_RULE_MESSAGE_TEXT, message, sizeof message);
    // With NoNotify set, a missing file or an empty message does not hold up the sheet.
    if (!working.NoNotify)
    {
        if (working.MediaFile && !AcceptMediaFile(page))
            return false;
        if (working.Message && message[0] == '\0')
        {
            RefuseInput(page, "You must specify a message.", IDC_RULE_MESSAGE);
            return false;
        }
    }
    ReplaceText(working.MessageBoxText, message);
    working.RepeatMinutes = TakeRepeatMinutes(page);
    // The only write to the rule, placed after the last check that can refuse.
    g_ruleNotificationPage.rule->CopyNotificationFrom(working);
    return true;
}

INT_PTR CALLBACK RuleNotificationPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_INITDIALOG:
        OnInitPage(page);
        return TRUE;
    case WM_COMMAND:
        return OnCommand(page, LOWORD(wParam), HIWORD(wParam));
    case WM_NOTIFY:
        return AnswerApply(page, lParam, OnApply);
    default:
        return FALSE;
    }
}

} // namespace

PROPSHEETPAGEA RuleNotificationPage(CNotification& rule)
{
    // Stored before the sheet runs, because OnInitPage reads the rule through this pointer.
    g_ruleNotificationPage.rule = &rule;
    return PropertyPage(IDD_RULE_NOTIFICATION_PAGE, IDI_PAGE_NOTIFICATION,
                        GuardedDialogProc<RuleNotificationPageProc, kRuleNotificationHelpTopic>);
}
