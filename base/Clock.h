// The wall clock as a 64-bit count of seconds since 1970/01/01 00:00:00
// universal time, and its local time. The 32-bit Windows runtime's time_t
// ends in January 2038; these reach past it on every build.
#ifndef QUORBINET_BASE_CLOCK_H
#define QUORBINET_BASE_CLOCK_H

#include <cstdint>
#include <ctime>

using ClockSeconds = std::int64_t;

// Now.
ClockSeconds ClockNow();

// The local time of seconds; false when the runtime cannot convert it.
bool LocalTimeOf(ClockSeconds seconds, std::tm& local);

// The seconds of a local time, fields out of range carried over as mktime
// carries them; -1 when the runtime cannot convert it.
ClockSeconds SecondsOfLocalTime(std::tm& local);

#endif
