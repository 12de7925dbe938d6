/*
 * Keeps the log window's handle, null at start, for callers to query.
 */
#include "app/ActivityLog.h"

namespace
{
HWND g_logWindow = nullptr;
}

HWND ActivityLogWindow()
{
    return g_logWindow;
}

void CActivityLog::Show(HWND parent)
{
}
