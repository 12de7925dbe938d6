// The login that the POP3 and IMAP accounts share.
#ifndef QUORBINET_ACCOUNTS_MAILBOXLOGIN_H
#define QUORBINET_ACCOUNTS_MAILBOXLOGIN_H

#include <cstdint>

class CMailboxSession;

// A failed login in the activity log, as an error: reason, then " Account:
// <account>." unless the account has no name; the log holds the failures of
// many accounts.
void LogLoginFailure(const char* reason, const char* account);

// Logs session in, its traffic logged at the Troubleshooting level. When the
// login throws, the exception's text goes to the log with LogLoginFailure,
// the session is logged out (a failure there ignored) and false returned.
bool LogInToMailbox(CMailboxSession& session, const char* account, const char* host, std::int32_t port,
                    const char* user, const char* password);

#endif
