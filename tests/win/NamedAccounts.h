// Accounts that the pages list by name: the tests need no more of them.
#ifndef QUORBINET_TESTS_WIN_NAMEDACCOUNTS_H
#define QUORBINET_TESTS_WIN_NAMEDACCOUNTS_H

#include <initializer_list>

// Appends a POP3 account of each name to the program's account list;
// DeleteAccounts(g_accounts) removes them.
void AddNamedAccounts(std::initializer_list<const char*> names);

#endif
