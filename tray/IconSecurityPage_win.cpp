#include "base/Program.h"
#include "base/PropertySheet.h"
#include "base/TextHelpers.h"
#include "base/WindowHelpers.h"
#include "base/WindowProc.h"
#include "resources/resource.h"
#include "tray/IconProperties.h"

#include <cstring>

namespace
{

constexpr DWORD kSecurityHelpTopic = 111;
// Shorter passwords guard nothing.
constexpr std::size_t kShortestPassword = 3;

struct CPromptBox
{
    int id;
    std::uint32_t CTrayIcon::*flag;
};

const CPromptBox kPromptBoxes[] = {
    {IDC_SECURITY_PROMPT_RUN_COMPOSE, &CTrayIcon::PromptRunMailCompose},
    {IDC_SECURITY_PROMPT_HEADERS, &CTrayIcon::PromptEnvelopeHeaders},
    {IDC_SECURITY_PROMPT_ACTIONS, &CTrayIcon::PromptEnvelopeActions},
    {IDC_SECURITY_PROMPT_OPTIONS, &CTrayIcon::PromptOptionsAccounts},
};

CTrayIcon* g_edited = nullptr;

CTrayIcon& Working()
{
    static CTrayIcon working;
    return working;
}

void OnInitPage(HWND page)
{
    Working().CopyFrom(*g_edited);
    for (const CPromptBox& box : kPromptBoxes)
        CheckDlgButton(page, box.id, Working().*box.flag ? BST_CHECKED : BST_UNCHECKED);
    for (int field : {IDC_SECURITY_PASSWORD, IDC_SECURITY_CONFIRM})
        SendDlgItemMessageA(page, field, EM_LIMITTEXT, kIconTextFieldLength, 0);
    SetDlgItemTextA(page, IDC_SECURITY_PASSWORD, Working().Password);
}

// Null when the entries can be stored, else why not.
const char* Refusal(bool anyPrompt, const char* password, const char* confirmation)
{
    if (anyPrompt && std::strlen(password) < kShortestPassword)
        return "Passwords must be at least 3 characters in length";
    // A password left as it was needs no confirmation.
    if (std::strcmp(password, Working().Password) != 0 && std::strcmp(password, confirmation) != 0)
        return "Passwords don't match";
    return nullptr;
}

// False when the sheet must stay open.
bool OnApply(HWND page)
{
    bool anyPrompt = false;
    std::uint32_t flags[sizeof kPromptBoxes / sizeof kPromptBoxes[0]];
    for (std::size_t i = 0; i < sizeof kPromptBoxes / sizeof kPromptBoxes[0]; ++i)
    {
        flags[i] = IsDlgButtonChecked(page, kPromptBoxes[i].id) == BST_CHECKED ? 1 : 0;
        anyPrompt = anyPrompt || flags[i] != 0;
    }
    char password[kIconPasswordSize] = {};
    char confirmation[kIconPasswordSize] = {};
    GetDlgItemTextA(page, IDC_SECURITY_PASSWORD, password, sizeof password);
    GetDlgItemTextA(page, IDC_SECURITY_CONFIRM, confirmation, sizeof confirmation);
    if (const char* refusal = Refusal(anyPrompt, password, confirmation))
    {
        MessageBoxA(page, refusal, kProgramCaption, MB_OK);
        SetFocus(GetDlgItem(page, IDC_SECURITY_PASSWORD));
        return false;
    }
    for (std::size_t i = 0; i < sizeof kPromptBoxes / sizeof kPromptBoxes[0]; ++i)
        g_edited->*kPromptBoxes[i].flag = flags[i];
    CopyText(g_edited->Password, password, sizeof g_edited->Password);
    return true;
}

INT_PTR OnNotify(HWND page, const NMHDR& notification)
{
    if (notification.code != PSN_APPLY)
        return FALSE;
    SetWindowLongPtrA(page, DWLP_MSGRESULT, OnApply(page) ? PSNRET_NOERROR : PSNRET_INVALID_NOCHANGEPAGE);
    return TRUE;
}

INT_PTR CALLBACK SecurityPageProc(HWND page, UINT message, WPARAM, LPARAM lParam)
{
    switch (message)
    {
    case WM_INITDIALOG:
        OnInitPage(page);
        return TRUE;
    case WM_NOTIFY:
        return OnNotify(page, *reinterpret_cast<const NMHDR*>(lParam));
    default:
        return FALSE;
    }
}

} // namespace

PROPSHEETPAGEA IconSecurityPage(CTrayIcon& edited)
{
    g_edited = &edited;
    return PropertyPage(IDD_ICON_SECURITY_PAGE, IDI_PAGE_SECURITY,
                        GuardedDialogProc<SecurityPageProc, kSecurityHelpTopic>);
}
