#include "base/Report.h"

#include "base/ActivityLog.h"

#include <cstdio>
#include <cstring>

namespace
{
// The file's own name: the build's paths say nothing to a user.
const char* FileName(const char* path)
{
    const char* name = path;
    for (const char* at = path; *at != '\0'; ++at)
    {
        if (*at == '/' || *at == '\\')
            name = at + 1;
    }
    return name;
}
} // namespace

bool ReportBrokenInvariant(bool broken, const char* condition, const char* file, int line)
{
    if (!broken)
        return false;
    char text[sizeof CLogEntry::text];
    std::snprintf(text, sizeof text, "Internal error: %s (%s, line %d).", condition, FileName(file), line);
    g_activityLog.AddError(text);
    return true;
}
