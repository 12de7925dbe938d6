/*
 * Rejects credentials with line breaks, then passes a connection, newly made by Login or given to
 * LoginOn, to the protocol's own Authorise.
 */
#include "protocols/Mailbox.h"

#include <cstring>

namespace
{
bool HasLineBreak(const char* text)
{
    return std::strpbrk(text, "\r\n") != nullptr;
}
} // namespace

void CMailboxSession::Login(const char* host, unsigned short port, const char* user, const char* password)
{
    // RefuseLineBreak throws before Disconnect runs, so a refused name or password leaves an
    // earlier connection as it was.
    if (HasLineBreak(user) || HasLineBreak(password))
        RefuseLineBreak();
    Disconnect(); // until the connect succeeds
    Authorise(CMailSocket::Connect(host, port, timeoutSecs, tls), host, user, password);
}

void CMailboxSession::LoginOn(std::unique_ptr<CMailSocket> connection, const char* user, const char* password,
                              const char* host)
{
    if (HasLineBreak(user) || HasLineBreak(password))
        RefuseLineBreak();
    Authorise(std::move(connection), host, user, password);
}
