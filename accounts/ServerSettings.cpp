#include "accounts/ServerSettings.h"

#include "settings/SettingsStore.h"

#include <algorithm>
#include <iterator>

void CServerSettings::LoadServerValues(const CSettingsKey& key)
{
    ReadNumber(key, "Port", Port);
    ReadNumber(key, "SMTPPort", SMTPPort);
    ReadText(key, "MailSendServer", MailSendServer);
    ReadText(key, "FriendlyUserName", FriendlyUserName);
    ReadText(key, "EMailAddress", EMailAddress);
}

// Every value is written, even after a failure.
bool CServerSettings::SaveServerValues(CSettingsKey& key) const
{
    const bool written[] = {
        WriteNumber(key, "Port", Port),
        WriteNumber(key, "SMTPPort", SMTPPort),
        WriteString(key, "MailSendServer", MailSendServer),
        WriteString(key, "FriendlyUserName", FriendlyUserName),
        WriteString(key, "EMailAddress", EMailAddress),
    };
    return std::all_of(std::begin(written), std::end(written), [](bool ok) { return ok; });
}
