/*
 * Fetches no text: each call returns 0, leaving buffer and target untouched.
 */
#include "envelope/Preview.h"

int FetchMessageText(CMailAccount*, HWND, const char*, HWND, std::int32_t, char*)
{
    return 0;
}
