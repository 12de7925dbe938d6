/*
 * Sends one message by SMTP, from the compose dialog to the end of the session. SendMailBySmtp
 * fills a record, lets the view edit it unless quiet, and passes it to a CMessageSending, which
 * works from its own copy of the account's values. A CSocketException from any step ends up in
 * Send, which logs it and returns 0, while a refused recipient is only reported and the sending
 * goes on. The view is a file-wide pointer that may be null.
 */
#include "accounts/SmtpSending.h"

#include "accounts/ComposeRecord.h"
#include "accounts/MailboxLogin.h"
#include "accounts/ServerAccount.h"
#include "base/ActivityLog.h"
#include "base/Clock.h"
#include "protocols/SmtpSession.h"
#include "settings/GlobalSettings.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>

namespace
{
CSendingView* g_sendingView = nullptr;

const char kSendFailed[] = "Error sending message. Check Activity log for reason";

bool HasLineBreak(const std::string& text)
{
    return text.find_first_of("\r\n") != std::string::npos;
}

// Unique among the messages of this run, and unlikely to meet another run's.
unsigned long long NextUniquifier()
{
    static std::atomic<unsigned long long> counter{std::random_device{}()};
    // The step is odd, so 64-bit wrapping addition passes through every value before one repeats.
    // The atomic addition gives concurrent callers different results.
    return (counter += 0x9e3779b97f4a7c15ULL);
}

// What sending needs of the account, copied: a message box shown on the
// way pumps messages, and a command among them may delete the account.
struct CSender
{
    explicit CSender(const CServerAccount& account)
        : name(account.Name), server(account.MailSendServer), address(account.EMailAddress),
          friendlyName(account.FriendlyUserName), user(account.Profile), password(account.MailPassword),
          port(static_cast<unsigned short>(account.SMTPPort)),
          signsIn(account.SMTPAuthentication == SmtpSignInWithMailboxLogin),
          tls(account.SendServerTls(g_settings.ExtraCaFile))
    {
    }

    std::string name;
    std::string server;
    std::string address;
    std::string friendlyName;
    std::string user;
    std::string password;
    // Narrowed from 32 bits; the range that the settings page accepts, 1 to 65535, fits unchanged.
    unsigned short port;
    bool signsIn;
    CTlsSettings tls;
};

class CMessageSending
{
  public:
    CMessageSending(const CServerAccount& account, CComposeRecord& composed, int quietly)
        : sender(account), record(composed), quiet(quietly),
          session(g_activityLog, g_settings.SocketTimeoutSecs)
    {
    }

    int Send();

  private:
    void RefuseLineBreaks();
    void Transfer();
    void NameRecipients();
    void WriteMessage();
    // Told the user at once, without the wait cursor, unless quiet.
    void Report(const char* text);
    void ShowWaitCursor(bool waiting)
    {
        if (g_sendingView != nullptr)
            g_sendingView->ShowWaitCursor(waiting);
    }

    const CSender sender;
    // Not owned, so it has to outlive this object, and not read-only: RefuseLineBreaks changes its
    // subject in place.
    CComposeRecord& record;
    const int quiet;
    CSmtpSession session;
};

int CMessageSending::Send()
{
    session.logTraffic = g_settings.LogOnlyErrors == LogTroubleshooting ? 1 : 0;
    // Open takes no TLS argument, so the settings have to be in the session before Transfer calls
    // it.
    session.tls = sender.tls;
    ShowWaitCursor(true);
    int result = 1;
    try
    {
        RefuseLineBreaks();
        Transfer();
    }
    catch (const CSocketException& failure)
    {
        ShowWaitCursor(false);
        // Logged before the message box appears, so that the entry is there when the box sends the
        // user to the log.
        AddAccountError(failure.message, sender.name.c_str());
        session.Quit();
        if (!quiet && g_sendingView != nullptr)
            g_sendingView->ShowError(record.ownerWindow, kSendFailed);
        result = 0;
    }
    // After a failure this is the second call with false in a row, so a view must not count the
    // calls.
    ShowWaitCursor(false);
    return result;
}

// A line break would end a command or a header line early, and the rest
// would pass for a command or header line of its own.
void CMessageSending::RefuseLineBreaks()
{
    // Each character is replaced by itself, so a CR LF pair becomes two blanks and the length
    // stays the same.
    for (char& character : record.subject)
    {
        if (character == '\r' || character == '\n')
            character = ' ';
    }
    // Replacing characters here would change who the sender is, so the message is refused instead.
    // The throw comes before Transfer, when no connection has been opened.
    for (const std::string* text : {&sender.address, &sender.friendlyName})
    {
        if (HasLineBreak(*text))
            throw CSocketException(
                SocketCommandRefused,
                "The message was not sent: the sender's address or name holds a line break.");
    }
    if (HasLineBreak(record.recipients))
        throw CSocketException(SocketCommandRefused,
                               "The message was not sent: a recipient's address holds a line break.");
}

void CMessageSending::Transfer()
{
    const CSmtpSignIn signIn{sender.user.c_str(), sender.password.c_str()};
    // A null sign-in makes the session go on without one. The calls that follow keep the order
    // SMTP requires: sender, recipients, data.
    session.Open(sender.server.c_str(), "Quorbinet", sender.port, sender.signsIn ? &signIn : nullptr);
    session.MailFrom(sender.address.c_str());
    NameRecipients();
    WriteMessage();
    session.EndData();
    session.Quit();
}

void CMessageSending::NameRecipients()
{
    // The split has to come first, as it gives the count that bounds the index passed to
    // Recipient.
    const int count = record.SplitRecipients();
    for (int i = 0; i < count; ++i)
    {
        if (session.RcptTo(record.Recipient(i)))
            continue;
        char text[sizeof CLogEntry::text];
        int length = std::snprintf(text, sizeof text, "Recipient Address %s not accepted by mail server.",
                                   record.Recipient(i));
        // snprintf returns the length the whole text needs, not what it wrote. If that reaches the
        // buffer size the text was cut, and text + length would point past the end; otherwise at
        // least one byte is left for the reply.
        if (!session.LastReply().empty() && length > 0 && static_cast<std::size_t>(length) < sizeof text)
            std::snprintf(text + length, sizeof text - length, " The server answered \"%s\".",
                          session.LastReply().c_str());
        Report(text);
    }
}

void CMessageSending::WriteMessage()
{
    COutgoingHeader header;
    // The header borrows these texts, so the record and the sender must stay unchanged until
    // MessageHeaderText has run.
    header.subject = record.subject.c_str();
    header.friendlyName = sender.friendlyName.c_str();
    header.address = sender.address.c_str();
    header.date = ClockNow();
    header.uniquifier = NextUniquifier();
    session.WriteData(MessageHeaderText(header).c_str());
    session.WriteData(record.body.c_str());
}

void CMessageSending::Report(const char* text)
{
    if (quiet || g_sendingView == nullptr)
    {
        AddAccountError(text, sender.name.c_str());
        return;
    }
    ShowWaitCursor(false);
    g_sendingView->ShowError(record.ownerWindow, text);
    // A refused recipient does not end the sending, so the wait cursor comes back once the box is
    // closed.
    ShowWaitCursor(true);
}
} // namespace

CSendingView* SetSendingView(CSendingView* view)
{
    // The view is not owned and has to live until it is replaced; a caller can put the returned
    // one back afterwards.
    CSendingView* const previous = g_sendingView;
    g_sendingView = view;
    return previous;
}

int SendMailBySmtp(CServerAccount& account, OwnerWindow owner, const char* recipients, const char* subject,
                   const char* body, int quiet)
{
    CComposeRecord record(owner);
    record.SetRecipients(recipients);
    record.SetSubject(subject);
    record.SetBody(body);
    // The null test comes first, so Compose is not called without a view. That case returns 1 just
    // as a cancelled dialog does, so 1 does not prove that a message went out.
    if (!quiet && (g_sendingView == nullptr || !g_sendingView->Compose(record)))
        return 1;
    CMessageSending sending(account, record, quiet);
    return sending.Send();
}
