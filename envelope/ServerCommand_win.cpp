/*
 * Writes the failure's own text to the activity log; the user gets one fixed message instead, and
 * none when quiet.
 */
#include "envelope/ServerCommand.h"

#include "base/ActivityLog.h"
#include "base/Program.h"

void ReportServerFailure(HWND owner, const char* text, int quiet)
{
    g_activityLog.AddError(text);
    if (!quiet)
        MessageBoxA(owner,
                    "Unable to connect to Mail Server. You must have an active network or dial-up connection",
                    kProgramCaption, MB_OK | MB_ICONSTOP);
}
