// The fields that the POP3 and IMAP kinds add to an account: the sending side
// and the mail server's port.
#ifndef QUORBINET_ACCOUNTS_SERVERSETTINGS_H
#define QUORBINET_ACCOUNTS_SERVERSETTINGS_H

#include <cstdint>

class CSettingsKey;

class CServerSettings
{
  public:
    explicit CServerSettings(std::int32_t defaultPort) : Port(defaultPort) {}

    char MailSendServer[100] = {};
    // The sender's address for "MAIL FROM" and the "From:" line.
    char EMailAddress[100] = {};
    // The sender's display name for the "From:" line.
    char FriendlyUserName[100] = {};
    std::int32_t Port;
    std::int32_t SMTPPort = 25;

  protected:
    void LoadServerValues(const CSettingsKey& key);
    // False when a value could not be written.
    bool SaveServerValues(CSettingsKey& key) const;
};

#endif
