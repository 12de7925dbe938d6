#include "accounts/Pop3Account.h"

#include "protocols/Pop3Session.h"

// Deleting the session logs out of the server.
CPop3Account::~CPop3Account()
{
    delete session;
}
