#include "notify/CustomPage.h"

#include "base/CheckListBox.h"
#include "base/Program.h"
#include "base/PropertySheet.h"
#include "base/WindowHelpers.h"
#include "base/WindowProc.h"
#include "notify/NotificationProperties.h"
#include "notify/NotificationSet.h"
#include "resources/resource.h"
#include "settings/GlobalSettings.h"

#include <memory>
#include <vector>

namespace
{

constexpr DWORD kCustomHelpTopic = 61;

// The page is modal and opens once per sheet.
struct CCustomPageState
{
    void (*saveSettings)() = nullptr;
    // The lines, whose check marks are the rules' Enabled.
    CCheckListBox list;
    // The working rules; a line's value is the index of its rule here.
    // OK hands them to the set, which then owns them.
    std::vector<std::unique_ptr<CNotification>> rules;
};

CCustomPageState g_customPage;

std::unique_ptr<CNotification>& RuleSlotOfLine(int line)
{
    return g_customPage.rules.at(static_cast<std::size_t>(g_customPage.list.GetItemValue(line)));
}

// The line's index, or -1 when the list refused it.
int InsertLine(int line, int rule, int check)
{
    CCheckListBox& list = g_customPage.list;
    const int index =
        list.InsertString(line, g_customPage.rules.at(static_cast<std::size_t>(rule))->condition.DisplayName);
    if (index < 0)
        return -1;
    list.SetItemValue(index, rule);
    list.SetCheck(index, check);
    return index;
}

// The working rule becomes a line at the end; -1 when the list refused it,
// and then the rule is gone.
int AppendRule(std::unique_ptr<CNotification> rule, int check)
{
    g_customPage.rules.push_back(std::move(rule));
    const int slot = static_cast<int>(g_customPage.rules.size()) - 1;
    const int line = InsertLine(-1, slot, check);
    if (line < 0)
        g_customPage.rules.back().reset();
    return line;
}

void EnableButtons(HWND page)
{
    const int selected = g_customPage.list.GetCurSel();
    const int last = g_customPage.list.GetCount() - 1;
    EnableWindow(GetDlgItem(page, IDC_CUSTOM_PROPERTIES), selected >= 0);
    EnableWindow(GetDlgItem(page, IDC_CUSTOM_REMOVE), selected >= 0);
    EnableWindow(GetDlgItem(page, IDC_CUSTOM_UP), selected > 0);
    EnableWindow(GetDlgItem(page, IDC_CUSTOM_DOWN), selected < last);
}

// Moves the line from one place to another with its rule and its check
// mark, and selects it there.
void MoveLine(int from, int to)
{
    CCheckListBox& list = g_customPage.list;
    const int rule = list.GetItemValue(from);
    const int check = list.GetCheck(from);
    list.DeleteString(from);
    SendMessageA(list.Window(), LB_SETCURSEL, InsertLine(to, rule, check), 0);
}

// The selected line shows its rule's name as it is now.
void RefreshSelectedLine(HWND)
{
    const int selected = g_customPage.list.GetCurSel();
    if (selected >= 0)
        MoveLine(selected, selected);
}

void OnInitPage(HWND page)
{
    SetWaitCursor(TRUE);
    g_customPage.rules.clear();
    g_customPage.list.Attach(page, IDC_CUSTOM_LIST, nullptr, nullptr, TRUE);
    for (std::uint32_t i = 0; i < g_notifications.rules.GetCount(); ++i)
    {
        const CNotification& rule = *g_notifications.RuleAt(i);
        auto copy = std::make_unique<CNotification>();
        copy->CopyFrom(rule);
        AppendRule(std::move(copy), rule.condition.Enabled ? BST_CHECKED : BST_UNCHECKED);
    }
    SendMessageA(g_customPage.list.Window(), LB_SETCURSEL, 0, 0);
    EnableButtons(page);
    SetWaitCursor(FALSE);
}

void OnProperties(HWND page)
{
    const int selected = g_customPage.list.GetCurSel();
    if (selected < 0)
        return;
    ShowNotificationProperties(page, *RuleSlotOfLine(selected));
    RefreshSelectedLine(page);
    EnableButtons(page);
}

// The new rule stays in the list also when its properties are cancelled.
void OnAdd(HWND page)
{
    const int line = AppendRule(std::make_unique<CNotification>(), BST_CHECKED);
    if (line < 0)
        return;
    SendMessageA(g_customPage.list.Window(), LB_SETCURSEL, line, 0);
    EnableButtons(page);
    OnProperties(page);
}

void OnRemove(HWND page)
{
    CCheckListBox& list = g_customPage.list;
    const int selected = list.GetCurSel();
    if (selected < 0 || MessageBoxA(page, "Delete selected Notification?", kProgramCaption,
                                    MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
        return;
    RuleSlotOfLine(selected).reset();
    list.DeleteString(selected);
    const int count = list.GetCount();
    SendMessageA(list.Window(), LB_SETCURSEL, selected < count ? selected : count - 1, 0);
    EnableButtons(page);
}

// step is -1 for up, +1 for down.
void OnMove(HWND page, int step)
{
    const int selected = g_customPage.list.GetCurSel();
    const int target = selected + step;
    if (selected < 0 || target < 0 || target >= g_customPage.list.GetCount())
        return;
    MoveLine(selected, target);
    EnableButtons(page);
}

const CItemListActions kListActions = {OnProperties, EnableButtons, RefreshSelectedLine};

BOOL OnCommand(HWND page, UINT id, UINT code)
{
    switch (id)
    {
    case IDC_CUSTOM_ADD:
        OnAdd(page);
        return TRUE;
    case IDC_CUSTOM_PROPERTIES:
        OnProperties(page);
        return TRUE;
    case IDC_CUSTOM_REMOVE:
        OnRemove(page);
        return TRUE;
    case IDC_CUSTOM_UP:
        OnMove(page, -1);
        return TRUE;
    case IDC_CUSTOM_DOWN:
        OnMove(page, 1);
        return TRUE;
    case IDC_CUSTOM_LIST:
        AnswerItemListNotification(page, code, kListActions);
        return TRUE;
    default:
        return FALSE;
    }
}

// The working rules replace the set's, in the order of the list, each
// enabled as its check mark says.
bool OnApply(HWND)
{
    SetWaitCursor(TRUE);
    CCheckListBox& list = g_customPage.list;
    g_notifications.RemoveRules();
    for (int line = 0; line < list.GetCount(); ++line)
    {
        std::unique_ptr<CNotification>& rule = RuleSlotOfLine(line);
        rule->condition.Enabled = list.GetCheck(line) == BST_CHECKED ? 1 : 0;
        g_notifications.rules.AddTail(static_cast<CListItem*>(rule.release()));
    }
    g_customPage.saveSettings();
    SetWaitCursor(FALSE);
    return true;
}

INT_PTR CALLBACK CustomPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_INITDIALOG:
        OnInitPage(page);
        return TRUE;
    case WM_DRAWITEM:
        if (wParam != IDC_CUSTOM_LIST)
            return FALSE;
        g_customPage.list.DrawItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
        return TRUE;
    case WM_COMMAND:
        return OnCommand(page, LOWORD(wParam), HIWORD(wParam));
    case WM_NOTIFY:
        return AnswerIndexedPage(page, lParam, g_settings.LastPropPage, kCustomPageIndex, OnApply);
    case WM_DESTROY:
        // Rules that OK did not hand to the set go with the page.
        g_customPage.list.Free();
        g_customPage.rules.clear();
        return FALSE;
    default:
        return FALSE;
    }
}

} // namespace

PROPSHEETPAGEA CustomPage(void (*saveSettings)())
{
    g_customPage.saveSettings = saveSettings;
    return PropertyPage(IDD_CUSTOM_PAGE, IDI_PAGE_CUSTOM_NOTIFICATIONS,
                        GuardedDialogProc<CustomPageProc, kCustomHelpTopic>);
}
