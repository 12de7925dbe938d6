// Sending through an account to the tests' Postfix over STARTTLS and
// implicit TLS with a sign-in: the message arrives in the recipient's
// Dovecot mailbox as it was written.
#include "accounts/ImapAccount.h"
#include "accounts/Pop3Account.h"
#include "accounts/SmtpSending.h"
#include "settings/GlobalSettings.h"
#include "tests/core/TestMailServer.h"
#include "tests/core/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <regex>
#include <string>
#include <vector>

namespace
{
class SmtpServerTest : public LoopbackTest
{
  protected:
    SmtpServerTest() : LoopbackTest(LogNormal)
    {
        // The tests' own CA has to be known before the first TLS connection, or the server's
        // certificate would not verify. The member mail can be used here because members are
        // initialized before the constructor's body runs.
        std::snprintf(g_settings.ExtraCaFile, sizeof g_settings.ExtraCaFile, "%s",
                      mail.CertificateFile("ca.pem").c_str());
    }

    // An account of sender's, sending to the SMTP server on the port of mode.
    void SetUpAccount(CServerAccount& account, const CTestMailbox& sender, std::int32_t mode)
    {
        std::strcpy(account.Name, "Sender");
        std::snprintf(account.MailSendServer, sizeof account.MailSendServer, "%s", smtp.Host().c_str());
        // Port and mode have to agree: with implicit TLS the handshake comes first, while STARTTLS
        // begins with a greeting in clear text.
        account.SMTPPort = mode == TlsImplicit ? smtp.SmtpsPort() : smtp.SmtpPort();
        account.SMTPSecurity = mode;
        // The sign-in uses Profile and MailPassword, the mailbox's own login, so both are filled
        // from sender below.
        account.SMTPAuthentication = SmtpSignInWithMailboxLogin;
        std::snprintf(account.Profile, sizeof account.Profile, "%s", sender.User().c_str());
        std::snprintf(account.MailPassword, sizeof account.MailPassword, "%s", sender.Password().c_str());
        std::snprintf(account.EMailAddress, sizeof account.EMailAddress, "%s", Address(sender).c_str());
        std::strcpy(account.FriendlyUserName, "Smtp Sender");
    }

    std::string Address(const CTestMailbox& mailbox) const { return mailbox.User() + "@" + smtp.Domain(); }

    // Must stay above mail: members are initialized in the order of declaration, and mail is built
    // from smtp.MailServerInfo().
    CTestSmtpServer smtp = CTestSmtpServer::FromEnvironment();
    CTestMailServer mail{smtp.MailServerInfo()};
};

TEST_F(SmtpServerTest, MessageArrivesOverStartTlsAndImplicitTlsWithASignIn)
{
    const CTestMailbox sender = mail.CreateMailbox("smtp-sender", "send it");
    const CTestMailbox recipient = mail.CreateMailbox("smtp-recipient", "get it");
    const std::pair<std::int32_t, const char*> modes[] = {{TlsStartTls, "STARTTLS"},
                                                          {TlsImplicit, "implicit"}};
    // Counts over both passes, because both messages go to the same mailbox: the second pass has
    // to wait for two messages, not one.
    std::size_t arrived = 0;
    for (const auto& [mode, name] : modes)
    {
        SCOPED_TRACE(name);
        CPop3Account account;
        SetUpAccount(account, sender, mode);
        const std::string subject = std::string("Over ") + name;

        // The text mixes LF and CR LF, has a line of a single dot and one that starts with two,
        // and ends without a line break. An ASSERT, since waiting for a message that was not sent
        // would be pointless.
        ASSERT_EQ(account.SendMail(nullptr, Address(recipient).c_str(), subject.c_str(),
                                   "First line\n.\n..two dots\r\nlast line", 1),
                  1);

        EXPECT_EQ(LogLinesNewestFirst(), std::vector<std::string>{});
        const std::vector<std::string> ids = recipient.WaitForMessages(++arrived, 20);
        ASSERT_EQ(ids.size(), arrived);
        // The dots must be back as written, neither doubled nor lost, and the last line must have
        // gained its line break. The subject goes into the pattern unescaped, so a name in modes
        // must hold no character with a meaning in a regex.
        const std::regex expected("Subject: " + subject +
                                  "\n"
                                  "From: \"Smtp Sender\" <smtp-sender@quorbinet\\.test>\n"
                                  "Date: \\w{3}, \\d{1,2} \\w{3} \\d{4} \\d\\d:\\d\\d:\\d\\d [+-]\\d{4}\n"
                                  "Message-ID: <\\d+\\.[0-9a-f]+@quorbinet\\.test>\n"
                                  "\n"
                                  "First line\n"
                                  "\\.\n"
                                  "\\.\\.two dots\n"
                                  "last line\n");
        // regex_match has to cover the whole text, so the lines added on the way are taken off
        // first.
        const std::string text = WithoutTraceLines(recipient.Text(ids.back()));
        EXPECT_TRUE(std::regex_match(text, expected)) << text;
    }
}

// The sign-in is checked against the mail server's users.
TEST_F(SmtpServerTest, WrongPasswordIsRefusedAndNothingArrives)
{
    const CTestMailbox sender = mail.CreateMailbox("smtp-wrong-password", "the right one");
    const CTestMailbox recipient = mail.CreateMailbox("smtp-not-reached", "unused");
    // An IMAP account this time; SetUpAccount takes the base CServerAccount, so both kinds are set
    // up for sending alike.
    CImapAccount account;
    SetUpAccount(account, sender, TlsStartTls);
    // Has to follow SetUpAccount, which has just written the right password.
    std::strcpy(account.MailPassword, "a wrong one");

    EXPECT_EQ(account.SendMail(nullptr, Address(recipient).c_str(), "Refused", "Never sent", 1), 0);

    const std::vector<std::string> lines = LogLinesNewestFirst();
    ASSERT_EQ(lines.size(), 1u);
    // rfind from position 0 finds the text just at the start of the line. The server's own words
    // after the code 535 are left open.
    EXPECT_EQ(lines[0].rfind("SMTP Sign-in Error: the server refused the user name or password. The server "
                             "answered \"535 ",
                             0),
              0u)
        << lines[0];
    // The refused password must not show up in the log either.
    EXPECT_EQ(lines[0].find("a wrong one"), std::string::npos);
    // Succeeds by waiting in vain, so the limit is much shorter than the 20 used where a message
    // is expected.
    EXPECT_EQ(recipient.WaitForMessages(1, 2), std::vector<std::string>{});
}
} // namespace
