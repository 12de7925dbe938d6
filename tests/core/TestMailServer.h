// The tests' mail server, a private Dovecot that the ctest fixture
// "mailserver" starts on 127.0.0.1 (tests/servers/dovecot/instance), and the
// mailboxes that tests fill and empty behind its back: writing a message into
// a maildir is mail arriving, removing its file is mail removed by another
// client. Works natively and under Wine, where the server's Unix paths are
// reached through drive Z:.
//
// Tests run side by side: each one creates a mailbox of its own, with a user
// name no other test uses.
#ifndef QUORBINET_TESTS_CORE_TESTMAILSERVER_H
#define QUORBINET_TESTS_CORE_TESTMAILSERVER_H

#include <string>
#include <vector>

struct CTestMailUser
{
    std::string name;
    std::string password;
};

// One user's maildir. Every operation throws std::runtime_error when the file
// system refuses.
class CTestMailbox
{
  public:
    CTestMailbox(CTestMailUser user, std::string maildir);

    const std::string& User() const { return user.name; }
    const std::string& Password() const { return user.password; }

    // Delivers a message as a mail transfer agent does (written to tmp/, then
    // moved to new/) and returns its id, the file name Dovecot keeps when it
    // moves the message on. Line ends may be LF or CR LF; the file gets LF, as
    // maildir wants, and the server sends CR LF. Messages delivered one after
    // the other sort, and so are numbered by the server, in delivery order.
    std::string Put(const std::string& message);
    // The same, straight into cur/ with the \Seen flag: a message that another
    // client has read.
    std::string PutSeen(const std::string& message);
    // Removes the message wherever the server has moved it; false when it is
    // gone already.
    bool Remove(const std::string& id);
    // Sets the message's \Seen flag as another client that reads it does: its
    // file goes to cur/ with the flag letter added.
    void MarkSeen(const std::string& id);
    void Clear();
    // The ids of the messages in the mailbox, in delivery order.
    std::vector<std::string> Messages() const;
    // Waits up to seconds until the mailbox holds count messages (mail sent
    // through the tests' SMTP server arrives after its queue); returns the
    // ids of those it holds then, in delivery order.
    std::vector<std::string> WaitForMessages(std::size_t count, int seconds) const;
    // The message's file as delivered, with LF line ends.
    std::string Text(const std::string& id) const;
    // The message's maildir flag letters, as the server keeps them ("S" for
    // \Seen, "T" for \Deleted, ...; "" for none); throws when there is no such
    // message.
    std::string Flags(const std::string& id) const;

  private:
    std::string Deliver(const std::string& message, const char* folder, const char* info);
    // The message's file, or "" when there is none.
    std::string FindFile(const std::string& id) const;

    CTestMailUser user;
    std::string maildir;
};

class CTestMailServer
{
  public:
    // Reads the server's description, whose path the fixture puts into the
    // environment variable QUORBINET_MAILSERVER, or for a test of the SMTP
    // server the one beside it; throws std::runtime_error when the variable
    // or the file is missing or incomplete.
    static CTestMailServer FromEnvironment();
    explicit CTestMailServer(const std::string& infoFile);

    const std::string& Host() const { return host; }
    unsigned short Pop3Port() const { return pop3Port; }
    unsigned short ImapPort() const { return imapPort; }
    // The implicit TLS ports; every local address from 127.0.0.1 to 127.0.0.5
    // serves them with a certificate of its own (tests/servers/dovecot/instance).
    unsigned short Pop3sPort() const { return pop3sPort; }
    unsigned short ImapsPort() const { return imapsPort; }
    // The path of a file of the test certificates ("ca.pem", "valid.pem", ...)
    // as this process opens it.
    std::string CertificateFile(const std::string& name) const;
    // Ready-made users, shared by every test: for logging in, never for mail.
    const std::vector<CTestMailUser>& Users() const { return users; }

    // A user of the test's own with an empty mailbox, whose login the server
    // accepts from now on. The name takes lower-case letters, digits, '.', '-'
    // and '_'; the password anything but ':' and line ends. Creating a mailbox
    // again empties it; its password must stay the same (the server would
    // miss a change within the same second).
    CTestMailbox CreateMailbox(const std::string& name, const std::string& password) const;

  private:
    std::string host;
    unsigned short pop3Port = 0;
    unsigned short imapPort = 0;
    unsigned short pop3sPort = 0;
    unsigned short imapsPort = 0;
    std::string certificates;
    std::string mailRoot;
    std::string usersRoot;
    std::vector<CTestMailUser> users;
};

// A delivered message (CTestMailbox::Text) as its sender wrote it: without
// the trace lines (Return-Path, Delivered-To, Received) that the servers put
// on top.
std::string WithoutTraceLines(const std::string& delivered);

// The tests' SMTP server, a private Postfix that the ctest fixture
// "smtpserver" starts beside the mail server (tests/servers/postfix/instance):
// mail for USER@Domain() arrives in the mail server's mailbox of USER, and a
// client must sign in over TLS with the user's login to send.
class CTestSmtpServer
{
  public:
    // Reads the description whose path the fixture puts into
    // QUORBINET_SMTPSERVER; throws std::runtime_error as CTestMailServer does.
    static CTestSmtpServer FromEnvironment();
    explicit CTestSmtpServer(const std::string& infoFile);

    const std::string& Host() const { return host; }
    // With STARTTLS, and over implicit TLS.
    unsigned short SmtpPort() const { return smtpPort; }
    unsigned short SmtpsPort() const { return smtpsPort; }
    const std::string& Domain() const { return domain; }
    // The description of the mail server it delivers to, for CTestMailServer.
    const std::string& MailServerInfo() const { return mailInfo; }

  private:
    std::string host;
    unsigned short smtpPort = 0;
    unsigned short smtpsPort = 0;
    std::string domain;
    std::string mailInfo;
};

#endif
