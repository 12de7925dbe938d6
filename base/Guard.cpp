/*
 * Turns the exception in flight into one bounded line for the activity log, and keeps a failure of
 * the logging itself from escaping.
 */
#include "base/Guard.h"

#include "base/ActivityLog.h"

#include <cstdio>
#include <exception>
#include <new>

namespace
{

void DescribeCurrentException(char (&text)[sizeof CLogEntry::text])
{
    try
    {
        // Rethrowing recovers the exception's type; with none being handled, this would end the
        // process.
        throw;
    }
    catch (const std::bad_alloc&)
    {
        std::snprintf(text, sizeof text, "Out of memory error");
    }
    catch (const std::exception& error)
    {
        std::snprintf(text, sizeof text, "Unexpected error: %s", error.what());
    }
    catch (...)
    {
        std::snprintf(text, sizeof text, "Unexpected error of an unknown kind");
    }
}

} // namespace

void ReportEscapedException() noexcept
{
    char text[sizeof CLogEntry::text];
    DescribeCurrentException(text);
    try
    {
        g_activityLog.AddError(text);
    }
    catch (...)
    {
        // The line is lost; the program still goes on.
    }
}
