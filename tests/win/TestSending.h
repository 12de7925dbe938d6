// Accounts that send through the tests' SMTP server (a private Postfix
// delivering into the Dovecot mailboxes).
#ifndef QUORBINET_TESTS_WIN_TESTSENDING_H
#define QUORBINET_TESTS_WIN_TESTSENDING_H

#include "settings/SettingsStore.h"
#include "tests/core/TestMailServer.h"

#include <string>

class CServerAccount;

// The address at which the SMTP server delivers to the mailbox.
std::string AddressOf(const CTestSmtpServer& smtp, const CTestMailbox& mailbox);
// Makes account send through the SMTP server as the mailbox's user, over
// STARTTLS with the mailbox's login, from that address.
void SendThrough(CServerAccount& account, const CTestSmtpServer& smtp, const CTestMailbox& mailbox);
// Lets the profile trust the test CA that signs the servers' certificates.
void TrustTestCa(CSettingsKey& settings, const CTestMailServer& server);

#endif
