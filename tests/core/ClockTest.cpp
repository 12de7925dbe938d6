// The 64-bit clock, past the end of a 32-bit count of seconds.
#include "base/Clock.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace
{

// A failed conversion gives "(none)", which matches no expected text and so shows up as a failed
// comparison.
std::string LocalText(ClockSeconds seconds)
{
    std::tm local{};
    if (!LocalTimeOf(seconds, local))
        return "(none)";
    char text[96];
    std::snprintf(text, sizeof text, "%04d/%02d/%02d %02d:%02d:%02d wday %d", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, local.tm_wday);
    return text;
}

// The year 2100 is divisible by 100 but not by 400, so it has no leap day, and its February 29
// must come out as March 1.
TEST(ClockTest, LocalTimesRoundTripPast2038)
{
    struct
    {
        int year;
        int month;
        int day;
        int hour;
        int minute;
        int second;
        const char* text;
    } const cases[] = {
        {2024, 6, 3, 9, 0, 0, "2024/06/03 09:00:00 wday 1"},
        {2038, 1, 19, 3, 14, 8, "2038/01/19 03:14:08 wday 2"},
        {2040, 2, 29, 12, 30, 45, "2040/02/29 12:30:45 wday 3"},
        {2100, 2, 28, 23, 59, 59, "2100/02/28 23:59:59 wday 0"},
        {2100, 2, 29, 0, 0, 0, "2100/03/01 00:00:00 wday 1"},
    };
    for (const auto& c : cases)
    {
        std::tm local{};
        local.tm_year = c.year - 1900;
        local.tm_mon = c.month - 1;
        local.tm_mday = c.day;
        local.tm_hour = c.hour;
        local.tm_min = c.minute;
        local.tm_sec = c.second;
        // A negative value lets the conversion find out whether daylight saving applies; a fixed 0
        // could shift the June case by an hour.
        local.tm_isdst = -1;
        EXPECT_EQ(LocalText(SecondsOfLocalTime(local)), c.text) << c.text;
    }
}

TEST(ClockTest, LaterDatesCountMoreSecondsThanA32BitTime)
{
    std::tm local{};
    local.tm_year = 2040 - 1900;
    local.tm_mon = 0;
    local.tm_mday = 1;
    local.tm_isdst = -1;
    // The largest signed 32-bit value, reached in January 2038.
    EXPECT_GT(SecondsOfLocalTime(local), ClockSeconds{0x7fffffff});
}

TEST(ClockTest, NowIsAfter2020)
{
    // The start of 2020 in UTC, in seconds since 1970.
    EXPECT_GT(ClockNow(), ClockSeconds{1577836800});
}

} // namespace
