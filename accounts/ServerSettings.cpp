/*
 * Derives the ports and TLS settings of a POP3 or IMAP account and moves its server values to and
 * from the settings store. The mail server's port comes from the pair given to the constructor,
 * the sending server's from fixed numbers. Loading sets the fallback for an older account before
 * it reads a value, and maps unknown security and sign-in values to known ones afterwards.
 */
#include "accounts/ServerSettings.h"

#include "settings/SettingsStore.h"

#include <algorithm>
#include <iterator>

void CServerSettings::UseTlsDefaults()
{
    // Each mode is set before its port, because the port is derived from it: STARTTLS gives 587
    // for sending.
    MailServerSecurity = TlsImplicit;
    Port = MailServerPortFor(MailServerSecurity);
    SMTPSecurity = TlsStartTls;
    SMTPPort = SendServerPortFor(SMTPSecurity);
    SMTPAuthentication = SmtpSignInWithMailboxLogin;
}

std::int32_t CServerSettings::MailServerPortFor(std::int32_t mode) const
{
    return mode == TlsImplicit ? defaultTlsPort : defaultPlainPort;
}

std::int32_t CServerSettings::SendServerPortFor(std::int32_t mode)
{
    switch (mode)
    {
    case TlsImplicit:
        return 465;
    case TlsStartTls:
        return 587;
    default:
        return 25;
    }
}

CTlsSettings CServerSettings::MailServerTls(const char* caFile) const
{
    CTlsSettings tls;
    tls.mode = MailServerSecurity;
    tls.caFile = caFile;
    tls.trustedFingerprint = MailServerCertificate;
    return tls;
}

CTlsSettings CServerSettings::SendServerTls(const char* caFile) const
{
    CTlsSettings tls;
    tls.mode = SMTPSecurity;
    tls.caFile = caFile;
    return tls;
}

// The result is one of the three modes, which the settings page also relies on, since it selects
// the combo box line by the mode.
static void KeepKnownTlsMode(std::int32_t& mode)
{
    if (mode != TlsNone && mode != TlsStartTls)
        mode = TlsImplicit;
}

// A stored account without the security values is one from before them: it
// stays plain on its port. A security value of no known mode is taken as
// implicit TLS, so that a damaged value never sends a password in the clear;
// a damaged sign-in value signs in.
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
    KeepKnownTlsMode(MailServerSecurity);
    ReadText(key, "MailServerCertificate", MailServerCertificate);
    // An object that went through UseTlsDefaults holds STARTTLS and a sign-in; without this reset
    // an older account would keep them.
    SMTPSecurity = TlsNone;
    SMTPAuthentication = SmtpSignInNone;
    ReadNumber(key, "SMTPSecurity", SMTPSecurity);
    KeepKnownTlsMode(SMTPSecurity);
    ReadNumber(key, "SMTPAuthentication", SMTPAuthentication);
    if (SMTPAuthentication != SmtpSignInNone)
        SMTPAuthentication = SmtpSignInWithMailboxLogin;
}

// Every value is written, even after a failure.
bool CServerSettings::SaveServerValues(CSettingsKey& key) const
{
    // The initializers run in order and each one runs; joining the calls with && would stop at the
    // first failure.
    const bool written[] = {
        WriteNumber(key, "Port", Port),
        WriteNumber(key, "SMTPPort", SMTPPort),
        WriteString(key, "MailSendServer", MailSendServer),
        WriteString(key, "FriendlyUserName", FriendlyUserName),
        WriteString(key, "EMailAddress", EMailAddress),
        WriteNumber(key, "MailServerSecurity", MailServerSecurity),
        WriteString(key, "MailServerCertificate", MailServerCertificate),
        WriteNumber(key, "SMTPSecurity", SMTPSecurity),
        WriteNumber(key, "SMTPAuthentication", SMTPAuthentication),
    };
    return std::all_of(std::begin(written), std::end(written), [](bool ok) { return ok; });
}
