// The tests' own mail system: the library test_mail_system, which exports the
// Simple MAPI functions and serves the messages of a folder that a test
// writes, and the test's side of that folder.
//
// A logon names the folder by its profile name. In the folder:
//   messages/ID    one message, ID its id (the walk takes the ids in order):
//                  lines "Name: value", an empty line, then the note text.
//                  From, Subject and Date give the originator's name, the
//                  subject and the received date; without one the message
//                  lacks it, and without the empty line it has no note text.
//                  "Unread: 0" makes it a read message; "Read-Result: N" and
//                  "Delete-Result: N" give the result MAPIReadMail and
//                  MAPIDeleteMail return for it.
//   password       when present, the one password MAPILogon takes
//   logon-result, find-result, send-result
//                  when present, the number MAPILogon, MAPIFindNext or
//                  MAPISendMail returns instead of going to work
//   find-ignores-seed
//                  when present, MAPIFindNext always finds the first message
//   sign-in        when present (in the Windows build), MAPILogon shows a
//                  window "Sign In" and logs on only when it receives the
//                  command 117, refusing after ten seconds
// The library writes:
//   journal        one line per call, with the session, the flags by name
//                  and the message id: "MAPIReadMail 1 MAPI_PEEK|... id";
//                  MAPILogoff adds the number of read messages its session
//                  has not freed, when there are any
//   sent           each message sent: "Subject: ...", a line "To: name" (or
//                  "Cc:", "Bcc:", " <address>" added when it has one) per
//                  recipient, an empty line, the note text and a line "."
#ifndef QUORBINET_TESTS_MAPI_TESTMAILFOLDER_H
#define QUORBINET_TESTS_MAPI_TESTMAILFOLDER_H

#include <string>
#include <vector>

// The library as an account's MapiDLL names it.
extern const char kTestMailSystem[];

// A new, empty folder of the test's own, removed with all in it at the end.
class CTestMailFolder
{
  public:
    CTestMailFolder();
    ~CTestMailFolder();
    CTestMailFolder(const CTestMailFolder&) = delete;
    CTestMailFolder& operator=(const CTestMailFolder&) = delete;

    // The profile name that logs on to this folder.
    const std::string& Profile() const { return path; }

    void AddMessage(const std::string& id, const std::string& text);
    bool HasMessage(const std::string& id) const;
    // Writes one of the files that steer the library, such as "logon-result".
    void Set(const std::string& name, const std::string& value = "");

    std::vector<std::string> Journal() const;
    // The journal's lines that begin with prefix.
    std::vector<std::string> JournalOf(const std::string& prefix) const;
    std::string Sent() const;

  private:
    std::string path;
};

#endif
