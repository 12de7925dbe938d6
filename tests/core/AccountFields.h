// Every field of an account as a list of names and values, so that tests can
// compare whole accounts and print what differs; and a filling of every field
// with values that differ from the defaults and from field to field.
#ifndef QUORBINET_TESTS_CORE_ACCOUNTFIELDS_H
#define QUORBINET_TESTS_CORE_ACCOUNTFIELDS_H

#include "accounts/ImapAccount.h"
#include "accounts/MailAccount.h"
#include "accounts/MapiAccount.h"
#include "accounts/Pop3Account.h"

#include <string>
#include <utility>
#include <vector>

using CAccountFields = std::vector<std::pair<std::string, std::string>>;

namespace account_fields_detail
{

// Collects pairs in the order of the calls. Comparing two lists compares position by position, so
// that order is part of the result. Numbers become decimal text to share one value type with the
// strings.
class CFieldWriter
{
  public:
    void Text(const char* name, const char* value) { fields.emplace_back(name, value); }
    void Number(const char* name, long long value) { fields.emplace_back(name, std::to_string(value)); }

    CAccountFields fields;
};

// Appends nine pairs, the same for POP3 and IMAP. ServerDefaults in the account tests lists them
// in this order and has to follow a change here.
inline void ServerFields(CFieldWriter& out, const CServerSettings& server)
{
    out.Text("MailSendServer", server.MailSendServer);
    out.Text("EMailAddress", server.EMailAddress);
    out.Text("FriendlyUserName", server.FriendlyUserName);
    out.Number("Port", server.Port);
    out.Number("SMTPPort", server.SMTPPort);
    out.Number("MailServerSecurity", server.MailServerSecurity);
    out.Text("MailServerCertificate", server.MailServerCertificate);
    out.Number("SMTPSecurity", server.SMTPSecurity);
    out.Number("SMTPAuthentication", server.SMTPAuthentication);
}

// Fills a field to its full width with bytes 1 to 255 in turn, starting at a
// byte of its own.
template <std::size_t N> void FillText(char (&field)[N], unsigned& start)
{
    // The loop stops one short to leave room for the terminator. The remainder runs from 0 to 254
    // and the added 1 keeps zero out, so the text cannot end early: with start 250, i = 4 gives
    // 255 and i = 5 gives 1 again.
    for (std::size_t i = 0; i + 1 < N; ++i)
        field[i] = static_cast<char>(1 + (start + i) % 255);
    field[N - 1] = '\0';
    // Moves the next field to another first byte, so two fields of equal width get different texts
    // and a mix-up between them shows.
    start += 37;
}

// The two ports and the two security settings get values that differ from each other, so a swap of
// mailbox and sending settings shows in a comparison. Only the mailbox port depends on the kind
// and is passed in.
inline void FillServer(CServerSettings& server, unsigned& start, int port)
{
    FillText(server.MailSendServer, start);
    FillText(server.EMailAddress, start);
    FillText(server.FriendlyUserName, start);
    server.Port = port;
    server.SMTPPort = 587;
    server.MailServerSecurity = TlsStartTls;
    FillText(server.MailServerCertificate, start);
    server.SMTPSecurity = TlsImplicit;
    server.SMTPAuthentication = SmtpSignInWithMailboxLogin;
}

} // namespace account_fields_detail

// The 23 common pairs come first, then those of the concrete class: nine for a server account,
// three for MAPI. A field added to an account has to be added here too, or comparisons pass over
// it.
inline CAccountFields AccountFields(const CMailAccount& account)
{
    account_fields_detail::CFieldWriter out;
    out.Number("StayLoggedOn", account.StayLoggedOn);
    out.Number("MailSystemType", account.MailSystemType);
    out.Number("MailVendor", account.MailVendor);
    out.Number("DialOption", account.DialOption);
    out.Text("Name", account.Name);
    out.Text("Profile", account.Profile);
    out.Text("MailPassword", account.MailPassword);
    out.Text("MailPath", account.MailPath);
    out.Text("MailProgramParams", account.MailProgramParams);
    out.Text("MailProgramDir", account.MailProgramDir);
    out.Text("MailServer", account.MailServer);
    out.Text("LastInbox", account.LastInbox);
    const CDialSettings& dial = account.dialSettings;
    out.Text("RasUser", dial.RasUser);
    out.Text("RasPassword", dial.RasPassword);
    out.Text("RasDomain", dial.RasDomain);
    out.Text("RasEntry", dial.RasEntry);
    out.Number("RedialWhenBusy", dial.RedialWhenBusy);
    out.Number("RedialTries", dial.RedialTries);
    out.Number("RedialMinutes", dial.RedialMinutes);
    out.Number("RedialSeconds", dial.RedialSeconds);
    out.Number("ConnectionType", dial.ConnectionType);
    out.Number("StayConnectedPromptSecs", dial.StayConnectedPromptSecs);
    out.Number("StayConnectedOption", dial.StayConnectedOption);
    if (const auto* pop3 = dynamic_cast<const CPop3Account*>(&account))
        account_fields_detail::ServerFields(out, *pop3);
    if (const auto* imap = dynamic_cast<const CImapAccount*>(&account))
        account_fields_detail::ServerFields(out, *imap);
    if (const auto* mapi = dynamic_cast<const CMapiAccount*>(&account))
    {
        out.Number("ForceMAPIDownload", mapi->ForceMAPIDownload);
        out.Text("MapiDLL", mapi->MapiDLL);
        out.Number("ClickMSNConnect", mapi->ClickMSNConnect);
    }
    return out.fields;
}

// Every text at its full width, every number away from its default; the kind
// stays. seed makes the accounts of one test differ.
inline void FillAccount(CMailAccount& account, unsigned seed)
{
    using account_fields_detail::FillText;
    // FillText advances this through every text of the account, so each starts elsewhere. Twelve
    // texts precede the server fields: with seed 0 the first of those starts from 444, which gives
    // the byte 190.
    unsigned start = seed;
    // Inverted, not set, because the default depends on the kind: 1 for MAPI, 0 for POP3 and IMAP.
    // Filling the same account twice therefore brings the first value back.
    account.StayLoggedOn = !account.StayLoggedOn;
    account.MailVendor = 5;
    // Goes through the setter because that also moves ConnectionType in the dial settings, which
    // is why the assignments below leave ConnectionType out.
    account.SetDialOption(DialBeforeChecking);
    FillText(account.Name, start);
    FillText(account.Profile, start);
    FillText(account.MailPassword, start);
    FillText(account.MailPath, start);
    FillText(account.MailProgramParams, start);
    FillText(account.MailProgramDir, start);
    FillText(account.MailServer, start);
    FillText(account.LastInbox, start);
    CDialSettings& dial = account.dialSettings;
    FillText(dial.RasUser, start);
    FillText(dial.RasPassword, start);
    FillText(dial.RasDomain, start);
    FillText(dial.RasEntry, start);
    dial.RedialWhenBusy = 0;
    dial.RedialTries = 10;
    dial.RedialMinutes = 59;
    dial.RedialSeconds = 1;
    // A negative number, so that a reader or writer that loses the sign is noticed.
    dial.StayConnectedPromptSecs = -1;
    dial.StayConnectedOption = 2;
    if (auto* pop3 = dynamic_cast<CPop3Account*>(&account))
        account_fields_detail::FillServer(*pop3, start, 995);
    if (auto* imap = dynamic_cast<CImapAccount*>(&account))
        account_fields_detail::FillServer(*imap, start, 993);
    if (auto* mapi = dynamic_cast<CMapiAccount*>(&account))
    {
        mapi->ForceMAPIDownload = 0;
        FillText(mapi->MapiDLL, start);
        mapi->ClickMSNConnect = 1;
    }
}

#endif
