/*
 * Runs the property page that edits a rule's display name and the tests a message must pass.
 * ConditionPage records the rule in the file-wide state, OnInitPage fills the controls from a
 * working copy, and OnApply reads them back, stopping at the first field it refuses. Only when
 * every test is accepted does the working copy replace the rule's condition. The author, subject
 * and text tests share their code through one table of control ids and member pointers.
 */
#include "accounts/AccountList.h"
#include "base/Program.h"
#include "base/PropertySheet.h"
#include "base/TextHelpers.h"
#include "base/WindowHelpers.h"
#include "base/WindowProc.h"
#include "notify/NotificationProperties.h"
#include "resources/resource.h"

namespace
{

constexpr DWORD kConditionHelpTopic = 47;
constexpr int kNameFieldLength = static_cast<int>(kRuleDisplayNameSize) - 1;
// All three test texts have the same size, so one limit serves them; it leaves room for the
// terminating null.
constexpr int kTestFieldLength = static_cast<int>(kRuleConditionTextSize) - 1;

// In the order of NotifyOperator, from OperatorEquals on.
const char* const kOperators[] = {"Equals", "Starts with", "Contains", "Does not contain"};

// A test of the author, the subject or the text: its check box, its
// operator list, its text box and what OK says when the text is missing.
struct CTestControls
{
    int box;
    int operatorList;
    int textBox;
    // Pointers to members say where in a condition the test is kept, so ShowTest and TakeTest work
    // on whichever condition they are given.
    std::uint32_t CNotifyCondition::*op;
    char (CNotifyCondition::*text)[kRuleConditionTextSize];
    const char* missing;
};

const CTestControls kTests[] = {
    {IDC_CONDITION_AUTHOR, IDC_CONDITION_AUTHOR_OPERATOR, IDC_CONDITION_AUTHOR_TEXT,
     &CNotifyCondition::AuthorCondition, &CNotifyCondition::AuthorText, "No author specified"},
    {IDC_CONDITION_SUBJECT, IDC_CONDITION_SUBJECT_OPERATOR, IDC_CONDITION_SUBJECT_TEXT,
     &CNotifyCondition::SubjectCondition, &CNotifyCondition::SubjectText, "No subject specified"},
    {IDC_CONDITION_TEXT, IDC_CONDITION_TEXT_OPERATOR, IDC_CONDITION_TEXT_TEXT,
     &CNotifyCondition::TextCondition, &CNotifyCondition::TextText, "No text specified"},
};

struct CConditionPageState
{
    // Borrowed from the caller of ConditionPage; it must outlive the page.
    CNotification* rule = nullptr;
    CNotifyCondition working;
};

CConditionPageState g_conditionPage;

void EnableTests(HWND page)
{
    EnableWindow(GetDlgItem(page, IDC_CONDITION_ACCOUNT_LIST), IsChecked(page, IDC_CONDITION_ACCOUNT));
    for (const CTestControls& test : kTests)
    {
        const bool on = IsChecked(page, test.box);
        EnableWindow(GetDlgItem(page, test.operatorList), on);
        EnableWindow(GetDlgItem(page, test.textBox), on);
    }
}

void ShowAccountTest(HWND page, const CNotifyCondition& condition)
{
    CheckDlgButton(page, IDC_CONDITION_ACCOUNT, condition.AccountCondition ? BST_CHECKED : BST_UNCHECKED);
    for (std::uint32_t i = 0; i < g_accounts.GetCount(); ++i)
        SendDlgItemMessageA(page, IDC_CONDITION_ACCOUNT_LIST, CB_ADDSTRING, 0,
                            reinterpret_cast<LPARAM>(AccountAt(g_accounts, i)->Name));
    // The stored account is found by its name, not by an index, so the order of the list does not
    // matter. Starting at -1 searches the whole list.
    const LRESULT found =
        SendDlgItemMessageA(page, IDC_CONDITION_ACCOUNT_LIST, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                            reinterpret_cast<LPARAM>(condition.AccountText));
    // When the account is no longer in the list, found is CB_ERR, which is -1, and that clears the
    // selection. TakeAccountTest then asks for an account if the test is still checked.
    SendDlgItemMessageA(page, IDC_CONDITION_ACCOUNT_LIST, CB_SETCURSEL, found, 0);
}

// An unchecked test, and one whose stored operator the list does not
// offer, show "Contains".
void ShowTest(HWND page, const CTestControls& test, const CNotifyCondition& condition)
{
    const std::uint32_t op = condition.*test.op;
    CheckDlgButton(page, test.box, op != OperatorOff ? BST_CHECKED : BST_UNCHECKED);
    for (const char* name : kOperators)
        SendDlgItemMessageA(page, test.operatorList, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
    const bool offered = op >= OperatorEquals && op <= OperatorDoesNotContain;
    // List indexes start at 0 and operators at 1: "Contains" is the third line, index 2, and is
    // stored as 3. The index alone carries the operator, so the list must keep the order in which
    // the names were added.
    SendDlgItemMessageA(page, test.operatorList, CB_SETCURSEL, (offered ? op : OperatorContains) - 1, 0);
    SendDlgItemMessageA(page, test.textBox, EM_LIMITTEXT, kTestFieldLength, 0);
    SetDlgItemTextA(page, test.textBox, condition.*test.text);
}

void OnInitPage(HWND page)
{
    CNotifyCondition& working = g_conditionPage.working;
    working.CopyFrom(g_conditionPage.rule->condition);
    SendDlgItemMessageA(page, IDC_CONDITION_NAME, EM_LIMITTEXT, kNameFieldLength, 0);
    SetDlgItemTextA(page, IDC_CONDITION_NAME, working.DisplayName);
    ShowAccountTest(page, working);
    for (const CTestControls& test : kTests)
        ShowTest(page, test, working);
    EnableTests(page);
}

void Refuse(HWND page, const char* text, int field)
{
    RefuseField(page, field, text, kProgramCaption, MB_OK);
}

bool TakeAccountTest(HWND page, CNotifyCondition& condition)
{
    // Off until an account has been taken. Unchecking the test leaves AccountText alone, so the
    // name is still there when the page is opened again.
    condition.AccountCondition = 0;
    if (!IsChecked(page, IDC_CONDITION_ACCOUNT))
        return true;
    const LRESULT selected = SendDlgItemMessageA(page, IDC_CONDITION_ACCOUNT_LIST, CB_GETCURSEL, 0, 0);
    if (selected == CB_ERR)
    {
        Refuse(page, "No Account selected", IDC_CONDITION_ACCOUNT_LIST);
        return false;
    }
    // CB_GETLBTEXT is given no buffer size. The lines were added from CMailAccount::Name, so a
    // buffer of that size holds each of them.
    char name[sizeof CMailAccount::Name] = {};
    SendDlgItemMessageA(page, IDC_CONDITION_ACCOUNT_LIST, CB_GETLBTEXT, selected,
                        reinterpret_cast<LPARAM>(name));
    CopyText(condition.AccountText, name, sizeof condition.AccountText);
    condition.AccountCondition = 1;
    return true;
}

bool TakeTest(HWND page, const CTestControls& test, CNotifyCondition& condition)
{
    // Read before the check box is looked at, so a test that is switched off still keeps its text.
    // An empty text is refused only for a checked test.
    GetDlgItemTextA(page, test.textBox, condition.*test.text, kRuleConditionTextSize);
    condition.*test.op = OperatorOff;
    if (!IsChecked(page, test.box))
        return true;
    if ((condition.*test.text)[0] == '\0')
    {
        Refuse(page, test.missing, test.textBox);
        return false;
    }
    const LRESULT selected = SendDlgItemMessageA(page, test.operatorList, CB_GETCURSEL, 0, 0);
    // The reverse of ShowTest: index 0, "Equals", becomes 1, and index 3, "Does not contain",
    // becomes 4. Without a selection the operator is "Contains", the same default that ShowTest
    // uses.
    condition.*test.op = selected == CB_ERR ? OperatorContains : static_cast<std::uint32_t>(selected) + 1;
    return true;
}

// False when the sheet must stay open.
bool OnApply(HWND page)
{
    // A refusal can leave the working copy partly updated. The rule has not changed then, and the
    // next attempt reads the controls again.
    CNotifyCondition& working = g_conditionPage.working;
    GetDlgItemTextA(page, IDC_CONDITION_NAME, working.DisplayName, sizeof working.DisplayName);
    if (working.DisplayName[0] == '\0')
    {
        Refuse(page, "You must enter a display name.", IDC_CONDITION_NAME);
        return false;
    }
    if (!TakeAccountTest(page, working))
        return false;
    for (const CTestControls& test : kTests)
        if (!TakeTest(page, test, working))
            return false;
    // This also copies Enabled, which the page does not edit; it still has the value it had when
    // the page opened.
    g_conditionPage.rule->condition.CopyFrom(working);
    return true;
}

INT_PTR CALLBACK ConditionPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_INITDIALOG:
        OnInitPage(page);
        return TRUE;
    case WM_COMMAND:
        // The lists and text boxes send other codes through WM_COMMAND; only a click on a check
        // box changes what is enabled.
        if (HIWORD(wParam) != BN_CLICKED)
            return FALSE;
        EnableTests(page);
        return TRUE;
    case WM_NOTIFY:
        return AnswerApply(page, lParam, OnApply);
    default:
        return FALSE;
    }
}

} // namespace

PROPSHEETPAGEA ConditionPage(CNotification& rule)
{
    g_conditionPage.rule = &rule;
    return PropertyPage(IDD_CONDITION_PAGE, IDI_PAGE_CONDITION,
                        GuardedDialogProc<ConditionPageProc, kConditionHelpTopic>);
}
