/*
 * Makes the scratch copy of an account that the property pages edit, and copies the result back.
 * Both directions run through one field list, so a setting added to a page must be added there
 * too: left out, it would open with its default and be lost on OK.
 */
#include "accounts/AccountDraft.h"

#include "accounts/AccountList.h"
#include "accounts/MapiAccount.h"
#include "accounts/ServerAccount.h"

#include <cstring>

namespace
{

// Both arrays must have the same size N or the call does not compile, so the copy can neither
// overrun nor cut a text short.
template <std::size_t N> void CopyField(char (&target)[N], const char (&source)[N])
{
    std::memcpy(target, source, N);
}

// The fields the pages show and edit, and nothing of the account's state.
void CopyEditedSettings(const CMailAccount& from, CMailAccount& to)
{
    to.MailVendor = from.MailVendor;
    to.StayLoggedOn = from.StayLoggedOn;
    to.DialOption = from.DialOption;
    CopyField(to.Name, from.Name);
    CopyField(to.Profile, from.Profile);
    CopyField(to.MailPassword, from.MailPassword);
    CopyField(to.MailPath, from.MailPath);
    CopyField(to.MailProgramParams, from.MailProgramParams);
    CopyField(to.MailProgramDir, from.MailProgramDir);
    CopyField(to.MailServer, from.MailServer);
    to.dialSettings = from.dialSettings;
    // Settings that only some kinds have are copied when both sides have them; otherwise they are
    // skipped without an error.
    const auto* fromServer = dynamic_cast<const CServerSettings*>(&from);
    if (auto* toServer = dynamic_cast<CServerSettings*>(&to); fromServer != nullptr && toServer != nullptr)
        *toServer = *fromServer;
    const auto* fromMapi = dynamic_cast<const CMapiAccount*>(&from);
    if (auto* toMapi = dynamic_cast<CMapiAccount*>(&to); fromMapi != nullptr && toMapi != nullptr)
    {
        toMapi->ForceMAPIDownload = fromMapi->ForceMAPIDownload;
        toMapi->ClickMSNConnect = fromMapi->ClickMSNConnect;
    }
}

} // namespace

std::unique_ptr<CMailAccount> DraftOf(const CMailAccount& account)
{
    // A kind that CreateAccount does not know gives null here, just as exhausted memory does.
    std::unique_ptr<CMailAccount> draft(CreateAccount(account.MailSystemType));
    if (draft != nullptr)
        CopyEditedSettings(account, *draft);
    return draft;
}

void TakeDraft(const CMailAccount& draft, CMailAccount& account)
{
    CopyEditedSettings(draft, account);
}
