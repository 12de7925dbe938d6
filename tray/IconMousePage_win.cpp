#include "base/PropertySheet.h"
#include "base/WindowProc.h"
#include "resources/resource.h"
#include "tray/IconProperties.h"

namespace
{

constexpr DWORD kMouseHelpTopic = 137;

// In the order of the action values.
const char* const kActionTexts[] = {
    "Run Mail Program", "Compose Message", "Envelope Information", "Check Now", "Accounts",
    "Options",          "ViewLog",
};

struct CActionList
{
    int id;
    std::int32_t CTrayIcon::*field;
};

const CActionList kActionLists[] = {
    {IDC_MOUSE_DOUBLE_CLICK, &CTrayIcon::DoubleClickCommand},
    {IDC_MOUSE_SHIFT_DOUBLE_CLICK, &CTrayIcon::ShiftDoubleClickCommand},
    {IDC_MOUSE_CTRL_DOUBLE_CLICK, &CTrayIcon::CtrlDoubleClickCommand},
};

CTrayIcon* g_edited = nullptr;

CTrayIcon& Working()
{
    return WorkingIcon<IDD_ICON_MOUSE_PAGE>();
}

// The lists are sorted, so each line carries its action's value; a stored
// value that is no action selects nothing.
void FillList(HWND page, const CActionList& list)
{
    const HWND combo = GetDlgItem(page, list.id);
    for (std::int32_t value = 0;
         value < static_cast<std::int32_t>(sizeof kActionTexts / sizeof kActionTexts[0]); ++value)
    {
        const LRESULT line =
            SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(kActionTexts[value]));
        if (line >= 0)
            SendMessageA(combo, CB_SETITEMDATA, line, value);
    }
    const LRESULT count = SendMessageA(combo, CB_GETCOUNT, 0, 0);
    SendMessageA(combo, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    for (LRESULT line = 0; line < count; ++line)
        if (SendMessageA(combo, CB_GETITEMDATA, line, 0) == Working().*list.field)
            SendMessageA(combo, CB_SETCURSEL, line, 0);
}

void OnInitPage(HWND page)
{
    Working().CopyFrom(*g_edited);
    for (const CActionList& list : kActionLists)
        FillList(page, list);
}

// Without a selection the list answers CB_ERR, -1, which runs the mail
// program as any value outside the actions does.
bool OnApply(HWND page)
{
    for (const CActionList& list : kActionLists)
    {
        const LRESULT line = SendDlgItemMessageA(page, list.id, CB_GETCURSEL, 0, 0);
        g_edited->*list.field =
            static_cast<std::int32_t>(SendDlgItemMessageA(page, list.id, CB_GETITEMDATA, line, 0));
    }
    return true;
}

} // namespace

PROPSHEETPAGEA IconMousePage(CTrayIcon& edited)
{
    g_edited = &edited;
    return PropertyPage(IDD_ICON_MOUSE_PAGE, IDI_PAGE_MOUSE_ACTIONS,
                        GuardedDialogProc<ApplyingPageProc<OnInitPage, OnApply>, kMouseHelpTopic>);
}
