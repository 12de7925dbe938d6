/*
 * Answers a delete request with 0 and contacts no server.
 */
#include "envelope/DeleteOnServer.h"

int DeleteOnServer(CMailAccount*, HWND, const char*, int)
{
    return 0;
}
