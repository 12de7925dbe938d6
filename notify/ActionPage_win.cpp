/*
 * Runs the property page that edits what a rule does with a message. ActionPage records the rule
 * in the one file-wide state, OnInitPage loads a working copy of its action into the controls, and
 * OnApply reads the controls back into that copy. The copy reaches the rule only after the input
 * has been accepted, so a refusal leaves the rule as it was. As the state is shared, only one such
 * page can be in use at a time.
 */
#include "base/FlagBoxes.h"
#include "base/Program.h"
#include "base/PropertySheet.h"
#include "base/WindowHelpers.h"
#include "base/WindowProc.h"
#include "notify/NotificationProperties.h"
#include "resources/resource.h"

namespace
{

constexpr DWORD kActionHelpTopic = 41;
// One less than the buffer in TakeText: EM_LIMITTEXT counts characters without the terminating
// null.
constexpr int kActionFieldLength = static_cast<int>(kRuleActionTextSize) - 1;

struct CActionButton
{
    int id;
    NotifyActionType type;
};

const CActionButton kActionButtons[] = {
    {IDC_ACTION_FORWARD, ActionForward}, {IDC_ACTION_REPLY, ActionReply}, {IDC_ACTION_PRINT, ActionPrint},
    {IDC_ACTION_DELETE, ActionDelete},   {IDC_ACTION_NONE, ActionNone},
};

const CFlagBox<CNotifyAction> kFlagBoxes[] = {
    {IDC_ACTION_HIDE, &CNotifyAction::Hide},
    {IDC_ACTION_INCLUDE_ORIGINAL, &CNotifyAction::IncludeOrigText},
};

struct CActionPageState
{
    // Borrowed, not owned. ActionPage sets it before the page opens, and the rule must live until
    // the page has closed.
    CNotification* rule = nullptr;
    CNotifyAction working;
};

CActionPageState g_actionPage;

// The recipients are a forward's; the text and the quote a forward's or a
// reply's.
void EnableActionFields(HWND page)
{
    const bool forward = IsChecked(page, IDC_ACTION_FORWARD);
    const bool writes = forward || IsChecked(page, IDC_ACTION_REPLY);
    EnableWindow(GetDlgItem(page, IDC_ACTION_TO), forward);
    EnableWindow(GetDlgItem(page, IDC_ACTION_TEXT), writes);
    EnableWindow(GetDlgItem(page, IDC_ACTION_INCLUDE_ORIGINAL), writes);
}

void ShowText(HWND page, int id, const char* text)
{
    SendDlgItemMessageA(page, id, EM_LIMITTEXT, kActionFieldLength, 0);
    SetDlgItemTextA(page, id, text != nullptr ? text : "");
}

void OnInitPage(HWND page)
{
    CNotifyAction& working = g_actionPage.working;
    // A deep copy: the working texts have their own memory, so editing them cannot touch the
    // rule's.
    working.CopyFrom(g_actionPage.rule->action);
    for (const CActionButton& button : kActionButtons)
        CheckDlgButton(page, button.id, working.ActionType == button.type ? BST_CHECKED : BST_UNCHECKED);
    ShowFlags(page, kFlagBoxes, working);
    ShowText(page, IDC_ACTION_TO, working.ActionTo);
    ShowText(page, IDC_ACTION_TEXT, working.ActionText);
    EnableActionFields(page);
}

void TakeText(HWND page, int id, char*& field)
{
    char text[kRuleActionTextSize] = {};
    GetDlgItemTextA(page, id, text, sizeof text);
    ReplaceText(field, text);
}

// False when the sheet must stay open.
bool OnApply(HWND page)
{
    CNotifyAction& working = g_actionPage.working;
    TakeFlags(page, kFlagBoxes, working);
    // When no button is checked, as for a stored type outside the table, the working copy keeps
    // the type it had.
    for (const CActionButton& button : kActionButtons)
        if (IsChecked(page, button.id))
            working.ActionType = button.type;
    TakeText(page, IDC_ACTION_TO, working.ActionTo);
    // TakeText passes a buffer, never null, so the field can be tested by its first character.
    if (working.ActionType == ActionForward && working.ActionTo[0] == '\0')
    {
        RefuseField(page, IDC_ACTION_TO, "You must enter a To Address.", kProgramCaption, MB_OK);
        return false;
    }
    TakeText(page, IDC_ACTION_TEXT, working.ActionText);
    g_actionPage.rule->action.CopyFrom(working);
    return true;
}

INT_PTR CALLBACK ActionPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_INITDIALOG:
        OnInitPage(page);
        return TRUE;
    case WM_COMMAND:
        // Edit boxes send WM_COMMAND too, as the user types; only a click can change which fields
        // apply.
        if (HIWORD(wParam) != BN_CLICKED)
            return FALSE;
        EnableActionFields(page);
        return TRUE;
    case WM_NOTIFY:
        return AnswerApply(page, lParam, OnApply);
    default:
        return FALSE;
    }
}

} // namespace

PROPSHEETPAGEA ActionPage(CNotification& rule)
{
    g_actionPage.rule = &rule;
    return PropertyPage(IDD_ACTION_PAGE, IDI_PAGE_ACTION,
                        GuardedDialogProc<ActionPageProc, kActionHelpTopic>);
}
