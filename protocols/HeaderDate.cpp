#include "protocols/HeaderDate.h"

#include "base/Clock.h"

#include <cctype>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <strings.h>

namespace
{

// Runs of digits or zone characters longer than this are cut.
constexpr int kMaxToken = 99;

// Numbers read from a header saturate here: far beyond any real date, yet
// small enough that the arithmetic on them cannot overflow 64 bits.
constexpr std::int64_t kNumberLimit = 1000000000;

// 3000/12/31 23:59:59 universal time, the last instant the Windows 64-bit
// time functions convert.
constexpr std::int64_t kLastInstant = 32535215999;

constexpr std::int64_t kSecondsPerDay = 86400;

constexpr char kTimeStampFormat[] = "%Y/%m/%d %H:%M:%S";

const char* const kMonthNames[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

struct CZoneName
{
    const char* name;
    int hours;
};

// The zones of RFC 822 section 5 with their offsets from universal time.
const CZoneName kZoneNames[] = {
    {"UT", 0},   {"GMT", 0},  {"EST", -5}, {"EDT", -4}, {"CST", -6}, {"CDT", -5}, {"MST", -7},
    {"MDT", -6}, {"PST", -8}, {"PDT", -7}, {"A", -1},   {"B", -2},   {"C", -3},   {"D", -4},
    {"E", -5},   {"F", -6},   {"G", -7},   {"H", -8},   {"I", -9},   {"K", -10},  {"L", -11},
    {"M", -12},  {"N", 1},    {"O", 2},    {"P", 3},    {"Q", 4},    {"R", 5},    {"S", 6},
    {"T", 7},    {"U", 8},    {"V", 9},    {"W", 10},   {"X", 11},   {"Y", 12},   {"Z", 0},
};

// The fields of a header date as written; the zone already in minutes.
struct CDateFields
{
    std::int64_t day = 0;
    int month = 0;
    std::int64_t year = 0;
    std::int64_t hour = 0;
    std::int64_t minute = 0;
    std::int64_t second = 0;
    std::int64_t zoneMinutes = 0;
};

using CToken = char[kMaxToken + 1];

bool IsSpace(char c)
{
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool IsZoneChar(char c)
{
    return c != '\0' && !IsSpace(c);
}

const char* SkipSpace(const char* p)
{
    while (IsSpace(*p))
        ++p;
    return p;
}

// Skips up to count characters, never past the terminator.
const char* SkipChars(const char* p, int count)
{
    for (; count > 0 && *p != '\0'; --count)
        ++p;
    return p;
}

// Copies the run of characters for which belongs holds into token, cut to
// kMaxToken, and returns the position after the whole run.
const char* ReadRun(const char* p, CToken& token, bool (*belongs)(char))
{
    int length = 0;
    for (; belongs(*p); ++p)
    {
        if (length < kMaxToken)
            token[length++] = *p;
    }
    token[length] = '\0';
    return p;
}

// An optional sign and the digits after it, as atoi reads them but saturating
// at kNumberLimit; 0 when no digit follows.
std::int64_t ToNumber(const char* text)
{
    const bool negative = *text == '-';
    if (*text == '-' || *text == '+')
        ++text;
    std::int64_t number = 0;
    for (; IsDigit(*text); ++text)
    {
        number = number * 10 + (*text - '0');
        if (number > kNumberLimit)
            number = kNumberLimit;
    }
    return negative ? -number : number;
}

const char* ReadNumber(const char* p, std::int64_t& number)
{
    CToken token;
    p = ReadRun(p, token, IsDigit);
    number = ToNumber(token);
    return p;
}

const char* SkipWeekday(const char* p)
{
    p = SkipSpace(p);
    if (p[0] != '\0' && p[1] != '\0' && p[2] != '\0' && p[3] == ',')
        return p + 4;
    return p;
}

// Index of the month name that begins text, without regard to case;
// January when none does.
int MonthIndex(const char* text)
{
    for (int i = 0; i < 12; ++i)
    {
        if (strncasecmp(text, kMonthNames[i], 3) == 0)
            return i;
    }
    return 0;
}

std::int64_t FullYear(std::int64_t written)
{
    if (written < 50)
        return 2000 + written;
    if (written <= 1900)
        return 1900 + written;
    return written;
}

// A zone name, or else a signed number ±hhmm; the result in minutes east of
// universal time.
std::int64_t ZoneMinutes(const char* zone)
{
    for (const CZoneName& known : kZoneNames)
    {
        if (strcasecmp(zone, known.name) == 0)
            return known.hours * 60;
    }
    const std::int64_t number = ToNumber(zone);
    return number / 100 * 60 + number % 100;
}

CDateFields ReadHeaderDate(const char* p)
{
    CDateFields date;
    p = SkipWeekday(p);

    p = ReadNumber(SkipSpace(p), date.day);
    p = SkipChars(p, 1);

    p = SkipSpace(p);
    date.month = MonthIndex(p);
    p = SkipChars(p, 3);

    std::int64_t year = 0;
    p = ReadNumber(SkipSpace(p), year);
    p = SkipChars(p, 1);
    date.year = FullYear(year);

    p = ReadNumber(SkipSpace(p), date.hour);
    p = SkipChars(p, 1);
    p = ReadNumber(p, date.minute);
    if (*p == ':')
        p = ReadNumber(p + 1, date.second);

    CToken zone;
    ReadRun(SkipSpace(p), zone, IsZoneChar);
    date.zoneMinutes = ZoneMinutes(zone);
    return date;
}

// Days from 1970/01/01 to the first day of a month (1 to 12) of the proleptic
// Gregorian calendar, counted in 400-year eras of 146097 days.
std::int64_t DaysToMonth(std::int64_t year, int month)
{
    if (month <= 2)
        --year;
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const std::int64_t yearOfEra = year - era * 400;
    const std::int64_t dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5;
    const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    const std::int64_t daysFrom0000To1970 = 719468;
    return era * 146097 + dayOfEra - daysFrom0000To1970;
}

// Seconds since 1970/01/01 00:00:00 universal time. Days, hours, minutes and
// seconds out of range carry over, as timegm carries them.
std::int64_t UniversalSeconds(const CDateFields& date)
{
    const std::int64_t days = DaysToMonth(date.year, date.month + 1) + date.day - 1;
    return days * kSecondsPerDay + date.hour * 3600 + (date.minute - date.zoneMinutes) * 60 + date.second;
}

} // namespace

void ConvertHeaderDate(char* out, const char* in)
{
    const std::int64_t seconds = UniversalSeconds(ReadHeaderDate(in));
    std::tm local{};
    if (seconds < 0 || seconds > kLastInstant || !LocalTimeOf(seconds, local) ||
        std::strftime(out, kTimeStampSize, kTimeStampFormat, &local) == 0)
        std::strcpy(out, kNoTimeStamp);
}
