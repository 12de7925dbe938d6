/*
 * Edits an icon's password and the flags that say which commands ask for it. Opening the page
 * copies the edited icon into the page's working icon. On OK the flags go into the working icon
 * and the passwords into local buffers, Refusal judges them, and only then is the edited icon
 * written.
 */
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

const CIconFlagBox kPromptBoxes[] = {
    {IDC_SECURITY_PROMPT_RUN_COMPOSE, &CTrayIcon::PromptRunMailCompose},
    {IDC_SECURITY_PROMPT_HEADERS, &CTrayIcon::PromptEnvelopeHeaders},
    {IDC_SECURITY_PROMPT_ACTIONS, &CTrayIcon::PromptEnvelopeActions},
    {IDC_SECURITY_PROMPT_OPTIONS, &CTrayIcon::PromptOptionsAccounts},
};

// Set by IconSecurityPage before the page exists, because the page callbacks receive nothing but
// the window.
CTrayIcon* g_edited = nullptr;

CTrayIcon& Working()
{
    return WorkingIcon<IDD_ICON_SECURITY_PAGE>();
}

void OnInitPage(HWND page)
{
    // The working copy also keeps the password as it was on opening, which Refusal compares with
    // the entry.
    Working().CopyFrom(*g_edited);
    ShowFlags(page, kPromptBoxes, Working());
    for (int field : {IDC_SECURITY_PASSWORD, IDC_SECURITY_CONFIRM})
        SendDlgItemMessageA(page, field, EM_LIMITTEXT, kIconTextFieldLength, 0);
    // The confirmation stays empty, so the flags can be changed without retyping an unchanged
    // password.
    SetDlgItemTextA(page, IDC_SECURITY_PASSWORD, Working().Password);
}

// Null when the entries can be stored, else why not.
const char* Refusal(bool anyPrompt, const char* password, const char* confirmation)
{
    // The length counts only while a prompt is ticked: "ab" is refused with one, but accepted
    // without one if confirmed.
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
    CTrayIcon& working = Working();
    TakeFlags(page, kPromptBoxes, working);
    bool anyPrompt = false;
    for (const CIconFlagBox& box : kPromptBoxes)
        anyPrompt = anyPrompt || working.*box.flag != 0;
    // Equal sizes cut both entries at the same length, so the comparison is like for like.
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
    // Reached only after both checks passed, so a refused entry leaves the edited icon untouched.
    for (const CIconFlagBox& box : kPromptBoxes)
        g_edited->*box.flag = working.*box.flag;
    CopyText(g_edited->Password, password, sizeof g_edited->Password);
    return true;
}

} // namespace

PROPSHEETPAGEA IconSecurityPage(CTrayIcon& edited)
{
    g_edited = &edited;
    return PropertyPage(IDD_ICON_SECURITY_PAGE, IDI_PAGE_SECURITY,
                        GuardedDialogProc<ApplyingPageProc<OnInitPage, OnApply>, kSecurityHelpTopic>);
}
