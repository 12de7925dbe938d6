/*
 * Gives the current time and converts it to and from local time, with the Windows runtime's 64-bit
 * calls or the standard ones elsewhere.
 */
#include "base/Clock.h"

#ifdef _WIN32

ClockSeconds ClockNow()
{
    return _time64(nullptr);
}

bool LocalTimeOf(ClockSeconds seconds, std::tm& local)
{
    const __time64_t instant = seconds;
    return _localtime64_s(&local, &instant) == 0;
}

ClockSeconds SecondsOfLocalTime(std::tm& local)
{
    // Also rewrites local in normal form: January 32 becomes February 1.
    return _mktime64(&local);
}

#else

static_assert(sizeof(std::time_t) >= 8, "dates after 2038 need a 64-bit time_t");

ClockSeconds ClockNow()
{
    return std::time(nullptr);
}

bool LocalTimeOf(ClockSeconds seconds, std::tm& local)
{
    const std::time_t instant = static_cast<std::time_t>(seconds);
    return localtime_r(&instant, &local) != nullptr;
}

ClockSeconds SecondsOfLocalTime(std::tm& local)
{
    return std::mktime(&local);
}

#endif
