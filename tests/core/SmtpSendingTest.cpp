// Sending through an account's SMTP server: what reaches the server, and what
// the user or the activity log is told, quiet and through the compose dialog.
#include "accounts/SmtpSending.h"

#include "accounts/ComposeRecord.h"
#include "accounts/Pop3Account.h"
#include "tests/core/Dialogue.h"
#include "tests/core/ScriptedServer.h"
#include "tests/core/SmtpDialogue.h"
#include "tests/core/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <regex>
#include <string>
#include <vector>

namespace
{
using Ending = CScriptedServer::Ending;

// Records what the user was shown; its compose dialog runs edit and answers
// send.
class CRecordingView : public CSendingView
{
  public:
    bool Compose(CComposeRecord& record) override
    {
        // Joined before edit runs, so composed keeps what the dialog was opened with and not what
        // it left behind. A record with three empty fields gives "||".
        composed.push_back(record.recipients + "|" + record.subject + "|" + record.body);
        if (edit)
            edit(record);
        // The user's answer: true sends the record as edit left it, false cancels.
        return send;
    }
    void ShowError(OwnerWindow, const char* text) override { errors.push_back(text); }
    // Holds the latest state alone, so a false after SendMail shows that the cursor was given
    // back, not that it was ever shown.
    void ShowWaitCursor(bool waiting) override { waitCursor = waiting; }

    bool send = true;
    // Left empty, the record goes back unchanged; set, it plays the user's typing by changing the
    // record in place.
    std::function<void(CComposeRecord&)> edit;
    std::vector<std::string> composed;
    std::vector<std::string> errors;
    bool waitCursor = false;
};

// The last message box of a failed sending that is not quiet; the reason itself goes to the log.
const char kSendFailed[] = "Error sending message. Check Activity log for reason";

class SmtpSendingTest : public LoopbackTest
{
  protected:
    SmtpSendingTest() : LoopbackTest(LogNormal)
    {
        std::strcpy(account.Name, "Home");
        std::strcpy(account.MailSendServer, "127.0.0.1");
        std::strcpy(account.EMailAddress, "alice@example.org");
        std::strcpy(account.Profile, "alice");
        std::strcpy(account.MailPassword, "secret");
        // The view is installed for code outside the fixture, so the one that was there before is
        // kept for the destructor to put back.
        previous = SetSendingView(&view);
    }
    // The body of a destructor runs before the members are destroyed, so the former view is back
    // in place while view still exists. Without this, later code would hold a pointer to a dead
    // object.
    ~SmtpSendingTest() override { SetSendingView(previous); }

    // The port is known once the scripted server exists, so a test creates its server first, then
    // calls this, then SendMail.
    void UseServer(const CScriptedServer& server) { account.SMTPPort = server.Port(); }

    CPop3Account account;
    CRecordingView view;
    CSendingView* previous = nullptr;
};

// The lines that differ from one message to the next.
std::string WithoutDateAndId(const std::string& sent)
{
    // Matches the two headers just when they follow each other in this order, each on one line
    // ended by CR LF. If one is missing or they are swapped, nothing is replaced and the
    // comparison with the "..." lines fails.
    const std::regex varying("Date: [^\r]*\r\nMessage-ID: <[^>\r]*>\r\n");
    return std::regex_replace(sent, varying, "Date: ...\r\nMessage-ID: <...>\r\n");
}

// clang-format off
const std::vector<std::string> kAcceptedTransaction = {
    "C: MAIL FROM:<alice@example.org>", "S: 250 Ok",
    "C: RCPT TO:<bob@example.org>",     "S: 250 Ok",
    "C: RCPT TO:<carol@example.org>",   "S: 250 Ok",
    "C: RCPT TO:<>",                    "S: 501 5.1.3 Bad recipient address syntax",
    "C: DATA",                          "S: 354 Go ahead",
    "C: Subject: Lunch",
    "C: From: <alice@example.org>",
    "C: Date: ...",
    "C: Message-ID: <...>",
    "C: ",
    "C: At noon?",
    "C: ..",
    "C: .",                             "S: 250 Ok",
};
// clang-format on

// The trailing ";" gives a recipient of its own, an empty address, which the
// server refuses; the others still get the message.
TEST_F(SmtpSendingTest, QuietMessageGoesToEveryAcceptedRecipient)
{
    const CDialogue dialogue(Joined({kSmtpOpening, kAcceptedTransaction, kSmtpQuit}));
    CScriptedServer server(dialogue.serverChunks, Ending::Record);
    UseServer(server);

    // The last argument, 1, asks for quiet sending. The body has a bare LF and ends in a single
    // dot: it must arrive as "At noon?" and "..", each ended by CR LF, before the "." that ends
    // the data. FriendlyUserName is not set here, so the From line has no quoted name.
    EXPECT_EQ(account.SendMail(nullptr, "bob@example.org;carol@example.org;", "Lunch", "At noon?\n.", 1), 1);

    EXPECT_EQ(WithoutDateAndId(server.Received()), dialogue.clientText);
    // The two blanks after "Address" are where the empty address stands. The refusal is logged
    // although SendMail returned 1.
    EXPECT_EQ(LogLinesNewestFirst(),
              std::vector<std::string>{"Recipient Address  not accepted by mail server. The server answered "
                                       "\"501 5.1.3 Bad recipient address syntax\". Account: Home."});
    EXPECT_TRUE(view.composed.empty());
    EXPECT_TRUE(view.errors.empty());
    EXPECT_FALSE(view.waitCursor);
}

// Through the dialog, a refused recipient is a message box instead, and
// what is sent is what the user left in the dialog.
TEST_F(SmtpSendingTest, ComposedMessageIsSentAsTheDialogLeftIt)
{
    const CDialogue dialogue(Joined({kSmtpOpening, kAcceptedTransaction, kSmtpQuit}));
    CScriptedServer server(dialogue.serverChunks, Ending::Record);
    UseServer(server);
    view.edit = [](CComposeRecord& record)
    {
        // Both separators in one list: the comma and the semicolon each end an address, and the
        // trailing one again leaves an empty recipient.
        record.recipients = "bob@example.org,carol@example.org;";
        record.subject = "Lunch";
        // Unlike the quiet test's body, this one ends in a line break, yet the same transaction is
        // expected: a final line break adds no empty line before the closing dot.
        record.body = "At noon?\r\n.\r\n";
    };

    // With 0 as the last argument the texts given here merely fill the dialog; nothing of "Re:
    // Lunch" or "quoted" may reach the server.
    EXPECT_EQ(account.SendMail(nullptr, "bob@example.org", "Re: Lunch", "quoted", 0), 1);

    EXPECT_EQ(view.composed, std::vector<std::string>{"bob@example.org|Re: Lunch|quoted"});
    EXPECT_EQ(WithoutDateAndId(server.Received()), dialogue.clientText);
    // The message box has the wording of the quiet log line without the closing "Account: Home.",
    // and the log stays empty.
    EXPECT_EQ(view.errors,
              std::vector<std::string>{"Recipient Address  not accepted by mail server. The server "
                                       "answered \"501 5.1.3 Bad recipient address syntax\"."});
    EXPECT_EQ(LogLinesNewestFirst(), std::vector<std::string>{});
}

// Cancelling returns 1, the same as a message sent, so a caller cannot tell the two apart by the
// result.
TEST_F(SmtpSendingTest, CancelledDialogSendsNothingAndSucceeds)
{
    // No server listens on this port, so an attempt to connect despite the cancel would fail and
    // show up in the result, the errors or the log.
    account.SMTPPort = UnusedLoopbackPort();
    view.send = false;
    // Null recipients, subject and body reach the dialog as empty texts, hence the "||" below.
    EXPECT_EQ(account.SendMail(nullptr, nullptr, nullptr, nullptr, 0), 1);
    EXPECT_EQ(view.composed, std::vector<std::string>{"||"});
    EXPECT_TRUE(view.errors.empty());
    EXPECT_EQ(LogLinesNewestFirst(), std::vector<std::string>{});
}

// Quiet sending removes no blank after a separator; a line break in the
// subject would start a header line of its own.
TEST_F(SmtpSendingTest, QuietSendingKeepsBlanksAndNamesTheSenderInQuotes)
{
    // clang-format off
    const CDialogue dialogue(Joined({kSmtpOpening, {
        "C: MAIL FROM:<alice@example.org>",  "S: 250 Ok",
        "C: RCPT TO:<bob@example.org>",      "S: 250 Ok",
        "C: RCPT TO:< carol@example.org>",   "S: 250 Ok",
        "C: DATA",                           "S: 354 Go ahead",
        "C: Subject: Two  lines",
        "C: From: \"Alice Smith\" <alice@example.org>",
        "C: Date: ...",
        "C: Message-ID: <...>",
        "C: ",
        "C: .",                              "S: 250 Ok"}, kSmtpQuit}));
    // clang-format on
    CScriptedServer server(dialogue.serverChunks, Ending::Record);
    UseServer(server);
    std::strcpy(account.FriendlyUserName, "Alice Smith");

    EXPECT_EQ(account.SendMail(nullptr, "bob@example.org, carol@example.org", "Two\r\nlines", "", 1), 1);

    EXPECT_EQ(WithoutDateAndId(server.Received()), dialogue.clientText);
    EXPECT_EQ(LogLinesNewestFirst(), std::vector<std::string>{});
}

// One way for sending to fail, run quiet and not quiet by the same test. The table fills the
// fields by position, so a new field belongs at the end, with a default, or every row must change.
struct FailureCase
{
    const char* name;
    // Empty: no server listens.
    std::vector<std::string> dialogue;
    const char* recipients;
    // Changes the account before the first run; null leaves it as the fixture set it up.
    std::function<void(CPop3Account&)> setUp;
    // The expected log line; "%PORT%" in it stands for a port known when the test runs.
    const char* logLine;
    // Null when every recipient is accepted.
    const char* recipientRefusal = nullptr;
};

// clang-format off
const FailureCase kFailures[] = {
    {"ConnectionRefused", {}, "bob@example.org", nullptr,
     "Call to connect failed: Server 127.0.0.1. Port %PORT%: connection refused. Account: Home."},
    {"MailRefused", Joined({kSmtpOpening, {
        "C: MAIL FROM:<alice@example.org>", "S: 550 5.7.1 Not from here"}, kSmtpQuit}),
     "bob@example.org", nullptr,
     "SMTP MAIL command failed. The server answered \"550 5.7.1 Not from here\". Account: Home."},
    {"EveryRecipientRefused", Joined({kSmtpOpening, {
        "C: MAIL FROM:<alice@example.org>", "S: 250 Ok",
        "C: RCPT TO:<bob@example.org>",     "S: 550 5.1.1 No such user",
        "C: DATA",                          "S: 554 5.5.1 No valid recipients"}, kSmtpQuit}),
     "bob@example.org", nullptr,
     "SMTP DATA command failed. The server answered \"554 5.5.1 No valid recipients\". Account: Home.",
     "Recipient Address bob@example.org not accepted by mail server. The server answered \"550 5.1.1 No such user\"."},
    {"LineBreakInARecipient", {}, "bob@example.org\r\nRCPT TO:<eve@example.org>", nullptr,
     "The message was not sent: a recipient's address holds a line break. Account: Home."},
    {"LineBreakInTheSender", {}, "bob@example.org",
     [](CPop3Account& account) { std::strcpy(account.FriendlyUserName, "Alice\nBcc: eve@example.org"); },
     "The message was not sent: the sender's address or name holds a line break. Account: Home."},
    // Nothing may cross the network before the refusal, not even a look-up.
    {"PasswordWithoutTlsToAnotherMachine", {}, "bob@example.org",
     [](CPop3Account& account) {
         // The port stays the unused loopback one; the host name alone makes this another machine.
         std::strcpy(account.MailSendServer, "mail.example.org");
         account.SMTPAuthentication = SmtpSignInWithMailboxLogin;
     },
     "SMTP Sign-in Error: server mail.example.org is reached without TLS, and the password goes only over TLS. "
     "Account: Home."},
};
// clang-format on

class SmtpSendingFailureTest : public SmtpSendingTest, public testing::WithParamInterface<FailureCase>
{
};

// Logged either way; the message box only tells the user to look there.
TEST_P(SmtpSendingFailureTest, IsLoggedAndShownUnlessQuiet)
{
    const FailureCase& c = GetParam();
    if (c.setUp)
        c.setUp(account);
    // The account is shared by both passes, so what setUp changed holds for the second one too.
    // Just the port is set anew in each.
    for (const int quiet : {1, 0})
    {
        SCOPED_TRACE(quiet);
        // The view and the log outlive a pass; uncleared, the quiet run's lines would count
        // against the second run.
        view.errors.clear();
        g_activityLog.Clear();
        // A case without a dialogue still needs some line to build one from. No server is made
        // from it, so this greeting is never sent.
        const CDialogue dialogue(c.dialogue.empty() ? std::vector<std::string>{"S: 220 unused"} : c.dialogue);
        std::unique_ptr<CScriptedServer> server;
        if (c.dialogue.empty())
            account.SMTPPort = UnusedLoopbackPort();
        else
        {
            // A new server for each pass, since the dialogue has to start from its greeting again.
            server = std::make_unique<CScriptedServer>(dialogue.serverChunks, Ending::Record);
            UseServer(*server);
        }
        std::string logLine = c.logLine;
        // With port 50000, "Port %PORT%:" becomes "Port 50000:"; the 6 below is the length of the
        // placeholder.
        const std::string::size_type port = logLine.find("%PORT%");
        if (port != std::string::npos)
            logLine.replace(port, 6, std::to_string(account.SMTPPort));

        EXPECT_EQ(account.SendMail(nullptr, c.recipients, "Lunch", "At noon?", quiet), 0);

        // Newest first, so the final failure precedes the recipient's refusal. For
        // EveryRecipientRefused, the quiet run expects the DATA failure and then the refusal in
        // the log, and no boxes. The other run expects just the DATA failure in the log, and two
        // boxes: the refusal, then kSendFailed.
        std::vector<std::string> logLines{logLine};
        std::vector<std::string> shown;
        if (c.recipientRefusal != nullptr && quiet)
            logLines.push_back(c.recipientRefusal + std::string(" Account: Home."));
        if (c.recipientRefusal != nullptr && !quiet)
            shown.push_back(c.recipientRefusal);
        if (!quiet)
            shown.push_back(kSendFailed);
        EXPECT_EQ(LogLinesNewestFirst(), logLines);
        EXPECT_EQ(view.errors, shown);
        // The cursor has to be given back on the failure paths as well.
        EXPECT_FALSE(view.waitCursor);
        if (server)
        {
            // Compared as it is, without WithoutDateAndId: these cases fail before any header is
            // sent. The dialogues end in kSmtpQuit, so a refused command must still be followed by
            // an orderly end.
            EXPECT_EQ(server->Received(), dialogue.clientText);
        }
    }
}

// The last argument makes the test names; googletest accepts just letters, digits and underscores
// there, and no name twice.
INSTANTIATE_TEST_SUITE_P(Cases, SmtpSendingFailureTest, testing::ValuesIn(kFailures), CaseName());
} // namespace
