/*
 * Fills in the sending half of an account from the test SMTP server and a mailbox, and stores the
 * test CA's file in a profile's settings.
 */
#include "tests/win/TestSending.h"

#include "accounts/ServerAccount.h"
#include "base/TextHelpers.h"

#include <gtest/gtest.h>

std::string AddressOf(const CTestSmtpServer& smtp, const CTestMailbox& mailbox)
{
    return mailbox.User() + "@" + smtp.Domain();
}

void SendThrough(CServerAccount& account, const CTestSmtpServer& smtp, const CTestMailbox& mailbox)
{
    CopyText(account.MailSendServer, smtp.Host().c_str(), sizeof account.MailSendServer);
    account.SMTPPort = smtp.SmtpPort();
    account.SMTPSecurity = TlsStartTls;
    account.SMTPAuthentication = SmtpSignInWithMailboxLogin;
    CopyText(account.EMailAddress, AddressOf(smtp, mailbox).c_str(), sizeof account.EMailAddress);
}

void TrustTestCa(CSettingsKey& settings, const CTestMailServer& server)
{
    // A failed ASSERT leaves only this function; the calling test runs on.
    ASSERT_TRUE(WriteString(settings, "ExtraCaFile", server.CertificateFile("ca.pem").c_str()));
}
