// The login that the POP3 and IMAP accounts share, and the error lines of
// their server exchanges.
#ifndef QUORBINET_ACCOUNTS_MAILBOXLOGIN_H
#define QUORBINET_ACCOUNTS_MAILBOXLOGIN_H

#include <cstdint>

class CMailboxSession;

// Logs session in, its traffic logged at the Troubleshooting level. When the
// login throws, the exception's text goes to the log with AddAccountError,
// the session is logged out (a failure there ignored) and false returned.
bool LogInToMailbox(CMailboxSession& session, const char* account, const char* host, std::int32_t port,
                    const char* user, const char* password);

// Writes reason and " Account: <account>." (unless the account has no name)
// to the activity log as an error: the log holds the failures of many
// accounts.
void AddAccountError(const char* reason, const char* account);

#endif
