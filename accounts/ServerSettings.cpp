#include "accounts/ServerSettings.h"

#include "settings/SettingsStore.h"

#include <algorithm>
#include <iterator>

void CServerSettings::UseTlsDefaults()
{
    MailServerSecurity = TlsImplicit;
    Port = defaultTlsPort;
}

CTlsSettings CServerSettings::MailServerTls(const char* caFile) const
{
    CTlsSettings tls;
    tls.mode = MailServerSecurity;
    tls.caFile = caFile;
    tls.trustedFingerprint = MailServerCertificate;
    return tls;
}

// A stored account without the security values is one from before them: it
// stays plain on its port. A security value of no known mode is taken as
// implicit TLS, so that a damaged value never sends a password in the clear.
void CServerSettings::LoadServerValues(const CSettingsKey& key)
{
    Port = defaultPlainPort;
    MailServerSecurity = TlsNone;
    MailServerCertificate[0] = '\0';
    ReadNumber(key, "Port", Port);
    ReadNumber(key, "SMTPPort", SMTPPort);
    ReadText(key, "MailSendServer", MailSendServer);
    ReadText(key, "FriendlyUserName", FriendlyUserName);
    ReadText(key, "EMailAddress", EMailAddress);
    ReadNumber(key, "MailServerSecurity", MailServerSecurity);
    if (MailServerSecurity != TlsNone && MailServerSecurity != TlsStartTls)
        MailServerSecurity = TlsImplicit;
    ReadText(key, "MailServerCertificate", MailServerCertificate);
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
        WriteNumber(key, "MailServerSecurity", MailServerSecurity),
        WriteString(key, "MailServerCertificate", MailServerCertificate),
    };
    return std::all_of(std::begin(written), std::end(written), [](bool ok) { return ok; });
}
