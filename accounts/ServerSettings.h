// The fields that the POP3 and IMAP kinds add to an account: the sending side
// and the mail server's port and security.
#ifndef QUORBINET_ACCOUNTS_SERVERSETTINGS_H
#define QUORBINET_ACCOUNTS_SERVERSETTINGS_H

#include "protocols/TlsStream.h"

#include <cstdint>

class CSettingsKey;

enum SmtpSignIn : std::int32_t
{
    SmtpSignInNone = 0,
    SmtpSignInWithMailboxLogin = 1,
};

// An account stored before its server had a security setting keeps its plain
// connection and its port; one the user makes anew starts with implicit TLS
// on the protocol's TLS port and sends with STARTTLS and a sign-in on the
// submission port (UseTlsDefaults).
class CServerSettings
{
  public:
    CServerSettings(std::int32_t plainPort, std::int32_t tlsPort)
        : Port(plainPort), defaultPlainPort(plainPort), defaultTlsPort(tlsPort)
    {
    }

    void UseTlsDefaults();
    // The standard ports for a TlsMode: the mail server's plain port for a
    // plain connection and STARTTLS, its TLS port for implicit TLS; the
    // sending server's 25 plain, 465 implicit TLS, 587 STARTTLS.
    std::int32_t MailServerPortFor(std::int32_t mode) const;
    static std::int32_t SendServerPortFor(std::int32_t mode);
    // The mail server's and the sending server's TLS settings, with the extra
    // CA file named globally.
    CTlsSettings MailServerTls(const char* caFile) const;
    CTlsSettings SendServerTls(const char* caFile) const;

    char MailSendServer[100] = {};
    // The sender's address for "MAIL FROM" and the "From:" line.
    char EMailAddress[100] = {};
    // The sender's display name for the "From:" line.
    char FriendlyUserName[100] = {};
    std::int32_t Port;
    std::int32_t SMTPPort = 25;
    // A TlsMode.
    std::int32_t MailServerSecurity = TlsNone;
    // The fingerprint of the mail server's certificate that the user trusts
    // although it fails its checks; empty for none.
    char MailServerCertificate[100] = {};
    // The sending server's TlsMode.
    std::int32_t SMTPSecurity = TlsNone;
    // An SmtpSignIn: whether the sending server is signed in to, with the
    // mailbox's user name and password.
    std::int32_t SMTPAuthentication = SmtpSignInNone;

  protected:
    void LoadServerValues(const CSettingsKey& key);
    // False when a value could not be written.
    bool SaveServerValues(CSettingsKey& key) const;

  private:
    std::int32_t defaultPlainPort;
    std::int32_t defaultTlsPort;
};

#endif
