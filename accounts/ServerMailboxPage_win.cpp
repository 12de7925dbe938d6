/*
 * Runs the property page for the incoming and sending servers of one mailbox account.
 * ServerMailboxPage puts the draft account's address in a file-wide pointer, and the handlers read
 * and write the draft through it, so pages open together would share the last draft given.
 * WM_INITDIALOG fills the controls from the draft, WM_COMMAND moves a port along with the security
 * choice beside it, and WM_NOTIFY hands OnApply to AnswerApply to copy the controls back.
 */
#include "accounts/AccountProperties.h"

#include "accounts/ServerAccount.h"
#include "base/Program.h"
#include "base/PropertySheet.h"
#include "base/WindowProc.h"
#include "resources/resource.h"
#include "settings/GlobalSettings.h"

#include <cstdint>
#include <string>

namespace
{

constexpr DWORD kServerMailboxHelpTopic = 119;

// Indexed by TlsMode.
const char* const kSecurityChoices[] = {"None", "TLS", "STARTTLS"};

// Not owned. ServerMailboxPage sets it before the page is created, and the draft has to outlive
// the page, because the handlers use it without a null check.
CServerAccount* g_draft = nullptr;

// The answer depends on the account's own ports, so the member function needs the draft; this
// plain function gives it the signature that standardPort takes.
std::int32_t MailServerPortFor(std::int32_t mode)
{
    return g_draft->MailServerPortFor(mode);
}

// A security choice and the port field beside it. The port follows the
// choice while it shows the standard port of the choice before, so a port
// the user typed stays.
struct CSecurityChoice
{
    int combo;
    int portField;
    std::int32_t (*standardPort)(std::int32_t mode);
    // The mode selected before the current change. When CBN_SELCHANGE arrives the combo box
    // already gives the new line, so the old one has to be remembered here.
    std::int32_t shown;
};

CSecurityChoice g_mailServerChoice = {IDC_SERVER_SECURITY, IDC_SERVER_PORT, MailServerPortFor, TlsNone};
CSecurityChoice g_sendServerChoice = {IDC_SEND_SECURITY, IDC_SEND_PORT, CServerSettings::SendServerPortFor,
                                      TlsNone};

// The fields that LockMailboxSetup keeps as they are; the ports stay
// editable.
template <typename Use> void ForEachLockedField(Use use)
{
    CServerAccount& draft = *g_draft;
    // Built anew on each call because the entries refer to the current draft's buffers. Showing,
    // disabling and taking all go through this one table, so a field added here gets all three.
    const CTextField fields[] = {
        TextField(IDC_SERVER_NAME, draft.MailServer),
        TextField(IDC_SEND_SERVER, draft.MailSendServer),
        TextField(IDC_SERVER_USER, draft.Profile),
        TextField(IDC_SERVER_PASSWORD, draft.MailPassword),
        TextField(IDC_SERVER_ADDRESS, draft.EMailAddress),
        TextField(IDC_SERVER_FRIENDLY_NAME, draft.FriendlyUserName),
    };
    for (const CTextField& field : fields)
        use(field);
}

bool IsLocked()
{
    return g_settings.LockMailboxSetup != 0;
}

void ShowSecurityChoice(HWND page, CSecurityChoice& choice, std::int32_t mode)
{
    // The mode serves as the line number, so the lines must stay in table order: a combo box with
    // the CBS_SORT style would break the match.
    for (const char* text : kSecurityChoices)
        SendDlgItemMessageA(page, choice.combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    SendDlgItemMessageA(page, choice.combo, CB_SETCURSEL, mode, 0);
    // CB_SETCURSEL raises no CBN_SELCHANGE, so FollowChoice does not run and the starting mode has
    // to be noted here.
    choice.shown = mode;
}

std::int32_t SelectedMode(HWND page, int combo)
{
    // CB_ERR means that no line is selected, which counts as no encryption.
    const LRESULT line = SendDlgItemMessageA(page, combo, CB_GETCURSEL, 0, 0);
    return line == CB_ERR ? TlsNone : static_cast<std::int32_t>(line);
}

// On the sending side, going from STARTTLS to TLS with 587 in the field finds the old standard
// port and writes 465. With 2525 in the field nothing matches and 2525 stays.
void FollowChoice(HWND page, CSecurityChoice& choice)
{
    const std::int32_t mode = SelectedMode(page, choice.combo);
    BOOL read = FALSE;
    const UINT port = GetDlgItemInt(page, choice.portField, &read, FALSE);
    // An empty or unreadable field leaves read at FALSE; its text is left alone here and refused
    // later by OnApply.
    if (read && port == static_cast<UINT>(choice.standardPort(choice.shown)))
        SetDlgItemInt(page, choice.portField, choice.standardPort(mode), FALSE);
    // Updated even when the port was kept, so that the next change is compared with the choice now
    // on display.
    choice.shown = mode;
}

void OnInitPage(HWND page)
{
    CServerAccount& draft = *g_draft;
    SetDlgItemTextA(page, IDC_SERVER_LABEL,
                    draft.MailSystemType == MailSystemImap ? "Incoming Mail Ser&ver (IMAP4):"
                                                           : "Incoming Mail Ser&ver (POP3):");
    ForEachLockedField(
        [page](const CTextField& field)
        {
            ShowTextField(page, field);
            EnableWindow(GetDlgItem(page, field.id), !IsLocked());
        });
    SetDlgItemInt(page, IDC_SERVER_PORT, static_cast<UINT>(draft.Port), FALSE);
    SetDlgItemInt(page, IDC_SEND_PORT, static_cast<UINT>(draft.SMTPPort), FALSE);
    ShowSecurityChoice(page, g_mailServerChoice, draft.MailServerSecurity);
    ShowSecurityChoice(page, g_sendServerChoice, draft.SMTPSecurity);
    CheckDlgButton(page, IDC_SEND_SIGN_IN,
                   draft.SMTPAuthentication != SmtpSignInNone ? BST_CHECKED : BST_UNCHECKED);
    // These three are not text fields, so the loop over the locked fields does not reach them.
    for (const int id : {IDC_SERVER_SECURITY, IDC_SEND_SECURITY, IDC_SEND_SIGN_IN})
        EnableWindow(GetDlgItem(page, id), !IsLocked());
}

// A TCP port, 1 to 65535.
bool ReadPort(HWND page, int field, std::int32_t& port)
{
    std::uint32_t number = 0;
    // The upper limit matters later: sending narrows the port to an unsigned short, where 65536
    // would become 0. The caller's port is written only on success.
    if (!ReadUnsignedField(page, field, number) || number == 0 || number > 65535)
        return false;
    port = static_cast<std::int32_t>(number);
    return true;
}

void TakeMailboxFields(HWND page)
{
    CServerAccount& draft = *g_draft;
    ForEachLockedField([page](const CTextField& field) { TakeTextField(page, field); });
    draft.MailServerSecurity = SelectedMode(page, IDC_SERVER_SECURITY);
    draft.SMTPSecurity = SelectedMode(page, IDC_SEND_SECURITY);
    draft.SMTPAuthentication = IsDlgButtonChecked(page, IDC_SEND_SIGN_IN) == BST_CHECKED
                                   ? SmtpSignInWithMailboxLogin
                                   : SmtpSignInNone;
}

// Asks before the password goes anywhere unencrypted, other than to this
// machine. True when it may.
bool ConfirmClearTextPassword(HWND page)
{
    // Asks the draft, not the controls, so TakeMailboxFields has to run first for the answer to
    // fit what the user has just entered.
    const std::vector<std::string> hosts = g_draft->ClearTextPasswordHosts();
    if (hosts.empty())
        return true;
    std::string names = hosts[0];
    for (std::size_t i = 1; i < hosts.size(); ++i)
        names += " and " + hosts[i];
    const std::string text = "The password of this account would be sent unencrypted to " + names +
                             ": anyone on the network between this computer and the server could read it. "
                             "Choose TLS or STARTTLS as the security if the server offers it.\n\n"
                             "Send the password unencrypted anyway?";
    // Cancel is the default button, so pressing Enter without reading does not give consent.
    if (MessageBoxA(page, text.c_str(), kProgramCaption, MB_OKCANCEL | MB_ICONWARNING | MB_DEFBUTTON2) ==
        IDOK)
        return true;
    SetFocus(GetDlgItem(page, hosts[0] == g_draft->MailServer ? IDC_SERVER_SECURITY : IDC_SEND_SECURITY));
    return false;
}

// False when a port is refused or the user declines the warning. In the second case the draft
// already holds the new values.
bool OnApply(HWND page)
{
    std::int32_t port = 0;
    std::int32_t sendPort = 0;
    if (!ReadPort(page, IDC_SERVER_PORT, port))
        return RefuseField(page, IDC_SERVER_PORT, "Invalid Integer Entered");
    if (!ReadPort(page, IDC_SEND_PORT, sendPort))
        return RefuseField(page, IDC_SEND_PORT, "Invalid Integer Entered");
    // Both ports are read before either is stored, so a bad sending port leaves the draft's
    // incoming port unchanged too.
    g_draft->Port = port;
    g_draft->SMTPPort = sendPort;
    // With the setup locked only the ports can have changed; the other controls are not read back
    // and no question is asked.
    if (IsLocked())
        return true;
    TakeMailboxFields(page);
    return ConfirmClearTextPassword(page);
}

bool OnCommand(HWND page, UINT control, UINT notification)
{
    if (notification != CBN_SELCHANGE)
        return false;
    // Notification codes have a meaning only per kind of control, so the same number can come from
    // another one; the control's id has to match as well.
    if (control == IDC_SERVER_SECURITY)
        FollowChoice(page, g_mailServerChoice);
    else if (control == IDC_SEND_SECURITY)
        FollowChoice(page, g_sendServerChoice);
    else
        return false;
    return true;
}

INT_PTR CALLBACK ServerMailboxPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_INITDIALOG:
        OnInitPage(page);
        // TRUE lets the system set the focus to the first control that can take it.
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

PROPSHEETPAGEA ServerMailboxPage(CServerAccount& draft)
{
    g_draft = &draft;
    return PropertyPage(IDD_SERVER_MAILBOX_PAGE, IDI_MAIL_NEW,
                        GuardedDialogProc<ServerMailboxPageProc, kServerMailboxHelpTopic>);
}
