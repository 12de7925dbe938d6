#ifndef QUORBINET_ENVELOPE_DELETEONSERVER_H
#define QUORBINET_ENVELOPE_DELETEONSERVER_H

#include <windows.h>

class CMailAccount;

int DeleteOnServer(CMailAccount* account, HWND owner, const char* uid, int quiet);

#endif
