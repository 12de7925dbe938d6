/*
 * Checks ConvertHeaderDate, which turns the value of a date header into a time stamp in local
 * time, against a table of known instants and against the platform's own time functions. The table
 * gives its instants in universal time, and the helpers turn them into local stamps, so those
 * tests hold in whatever zone the machine uses. Other tests set the zone through TZ and compare
 * with stamps written out in full. As TZ belongs to the whole process, their fixture restores it
 * afterwards. Two runs on pseudo-random input check that garbage still gives a well-formed stamp
 * and that out-of-range fields carry over as the platform does it.
 */
#include "protocols/HeaderDate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <iterator>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace
{

// The limit applies to the instant, not to the local stamp: 3000/12/31 23:30 in universal time is
// 3001/01/01 00:30 in Berlin and is still converted.
constexpr std::int64_t kLastInstant = 32535215999; // 3000/12/31 23:59:59 UTC

// Converts a copy of value held in a buffer of exactly its size, so that the
// sanitizers see any read past its terminator.
std::string Convert(const std::string& value)
{
    std::vector<char> in(value.begin(), value.end());
    in.push_back('\0');
    char out[kTimeStampSize];
    // The filling makes a missing terminator or an unwritten character show up as an 'x' instead
    // of passing by luck.
    std::fill(std::begin(out), std::end(out), 'x');
    ConvertHeaderDate(out, in.data());
    return out;
}

// The platform's own conversions, independent of the code under test.
std::int64_t PlatformUniversalSeconds(std::tm fields)
{
#ifdef _WIN32
    // Reads the fields as universal time, where mktime would take them as local. Like timegm
    // below, it may normalise the structure it is given, which is why fields is passed by value.
    return _mkgmtime64(&fields);
#else
    return timegm(&fields);
#endif
}

std::string PlatformLocalStamp(std::int64_t seconds)
{
    std::tm local{};
#ifdef _WIN32
    const __time64_t instant = seconds;
    const bool converted = _localtime64_s(&local, &instant) == 0;
#else
    const std::time_t instant = seconds;
    const bool converted = localtime_r(&instant, &local) != nullptr;
#endif
    char stamp[kTimeStampSize];
    // The range is checked here because a platform may well convert instants outside it, while the
    // code under test must answer kNoTimeStamp for them. This also catches the -1 with which the
    // conversion to seconds reports failure.
    if (seconds < 0 || seconds > kLastInstant || !converted ||
        std::strftime(stamp, sizeof stamp, "%Y/%m/%d %H:%M:%S", &local) == 0)
        return kNoTimeStamp;
    return stamp;
}

// The local time stamp of an instant written "%Y/%m/%d %H:%M:%S" in universal
// time; kNoTimeStamp for null.
std::string LocalStampOfUniversal(const char* universal)
{
    // A null entry in the table means that no instant can be represented.
    if (universal == nullptr)
        return kNoTimeStamp;
    std::tm fields{};
    std::sscanf(universal, "%d/%d/%d %d:%d:%d", &fields.tm_year, &fields.tm_mon, &fields.tm_mday,
                &fields.tm_hour, &fields.tm_min, &fields.tm_sec);
    // sscanf stored the year and month as written, but tm counts years from 1900 and months from
    // 0: 1998/01 becomes 98 and 0.
    fields.tm_year -= 1900;
    fields.tm_mon -= 1;
    return PlatformLocalStamp(PlatformUniversalSeconds(fields));
}

struct DateCase
{
    const char* value;
    // The instant in universal time, or null when none can be represented.
    const char* universal;
};

// The zone is subtracted to get universal time: 10:20:30 +0100 is 09:20:30. Years below 50 count
// from 2000, and the larger short ones from 1900, so 100 means 2000 and even 1000 means 2900. An
// unknown month counts as January and an unknown zone as universal time. An empty value gives
// 1999/12/31 because the missing parts stand for day 0 of January 2000, which carries back by one
// day.
const DateCase kDateCases[] = {
    // The full form and its optional parts.
    {"Mon, 12 Jan 1998 10:20:30 +0100", "1998/01/12 09:20:30"},
    {"12 Jan 98 10:20 GMT", "1998/01/12 10:20:00"},
    {"  Mon,  12   Jan   1998   10:20:30   +0100  ", "1998/01/12 09:20:30"},
    {"Mon, 12 Jan 1998 10:20:30 +0100 (CET)", "1998/01/12 09:20:30"},
    {"12 Jan 1998 10:20:30", "1998/01/12 10:20:30"},
    {"Mon,12 Jan 1998 10:20:30 +0000", "1998/01/12 10:20:30"},
    {"Mon, 12 Jan 1998 10:20:5 +0000", "1998/01/12 10:20:05"},
    {"Mon, 2 Feb 1998 7:05:09 -0000", "1998/02/02 07:05:09"},
    // Years.
    {"1 Jan 05 00:00 GMT", "2005/01/01 00:00:00"},
    {"1 Jan 49 00:00 GMT", "2049/01/01 00:00:00"},
    {"1 Jan 50 00:00 GMT", nullptr},
    {"1 Jan 70 00:00 GMT", "1970/01/01 00:00:00"},
    {"1 Jan 99 00:00 GMT", "1999/01/01 00:00:00"},
    {"1 Jan 100 00:00 GMT", "2000/01/01 00:00:00"},
    {"1 Jan 1000 00:00 GMT", "2900/01/01 00:00:00"},
    {"1 Jan 1900 00:00 GMT", nullptr},
    {"19 Jan 2038 03:14:08 GMT", "2038/01/19 03:14:08"},
    // Month names.
    {"12 JAN 1998 10:20 GMT", "1998/01/12 10:20:00"},
    {"12 dec 1998 10:20 GMT", "1998/12/12 10:20:00"},
    {"12 jUn 1998 10:20 GMT", "1998/06/12 10:20:00"},
    {"12 Foo 1998 10:20 GMT", "1998/01/12 10:20:00"},
    // Zones by name, in any case, and military letters.
    {"12 Mar 1998 10:20 est", "1998/03/12 15:20:00"},
    {"12 Mar 1998 10:20 EDT", "1998/03/12 14:20:00"},
    {"12 Mar 1998 10:20 CST", "1998/03/12 16:20:00"},
    {"12 Mar 1998 10:20 CDT", "1998/03/12 15:20:00"},
    {"12 Mar 1998 10:20 MST", "1998/03/12 17:20:00"},
    {"12 Mar 1998 10:20 mdt", "1998/03/12 16:20:00"},
    {"12 Mar 1998 10:20 PST", "1998/03/12 18:20:00"},
    {"12 Mar 1998 10:20 PDT", "1998/03/12 17:20:00"},
    {"12 Mar 1998 10:20 UT", "1998/03/12 10:20:00"},
    {"12 Mar 1998 10:20 A", "1998/03/12 11:20:00"},
    {"12 Mar 1998 10:20 i", "1998/03/12 19:20:00"},
    {"12 Mar 1998 10:20 K", "1998/03/12 20:20:00"},
    {"12 Mar 1998 10:20 M", "1998/03/12 22:20:00"},
    {"12 Mar 1998 10:20 N", "1998/03/12 09:20:00"},
    {"12 Mar 1998 10:20 Y", "1998/03/11 22:20:00"},
    {"12 Mar 1998 10:20 z", "1998/03/12 10:20:00"},
    {"12 Mar 1998 10:20 J", "1998/03/12 10:20:00"},
    {"12 Mar 1998 10:20 GMTX", "1998/03/12 10:20:00"},
    // Numeric zones, division and remainder truncated toward zero.
    {"12 Mar 1998 10:20 -0530", "1998/03/12 15:50:00"},
    {"12 Mar 1998 10:20 +0545", "1998/03/12 04:35:00"},
    {"12 Mar 1998 10:20 -0045", "1998/03/12 11:05:00"},
    {"12 Mar 1998 10:20 +", "1998/03/12 10:20:00"},
    // Carrying over out-of-range fields.
    {"31 Jan 1998 23:30 -0100", "1998/02/01 00:30:00"},
    {"0 Mar 1998 12:00 GMT", "1998/02/28 12:00:00"},
    {"0 Mar 2000 12:00 GMT", "2000/02/29 12:00:00"},
    {"30 Feb 1998 12:00 GMT", "1998/03/02 12:00:00"},
    {"12 Jan 1998 10:75 GMT", "1998/01/12 11:15:00"},
    {"12 Jan 1998 25:00 GMT", "1998/01/13 01:00:00"},
    {"31 Dec 1998 23:59:60 GMT", "1999/01/01 00:00:00"},
    {"1 Mar 2100 00:00 +0100", "2100/02/28 23:00:00"},
    // The limits of what can be represented.
    {"1 Jan 1970 00:00:00 GMT", "1970/01/01 00:00:00"},
    {"31 Dec 1969 23:59:59 GMT", nullptr},
    {"1 Jan 1970 00:30 +0100", nullptr},
    {"31 Dec 3000 23:59:59 GMT", "3000/12/31 23:59:59"},
    {"1 Jan 3001 00:00 GMT", nullptr},
    {"1 Jan 1960 00:00 GMT", nullptr},
    // Short, truncated and empty values read nothing past their end.
    {"", "1999/12/31 00:00:00"},
    {"Mon,", "1999/12/31 00:00:00"},
    {"Mon", "1999/12/31 00:00:00"},
    {"Mo", "1999/12/31 00:00:00"},
    {"12", "2000/01/12 00:00:00"},
    {"12 Ja", "2000/01/12 00:00:00"},
    {"12 Jan 1998 10", "1998/01/12 10:00:00"},
    {"12 Jan 1998 10:", "1998/01/12 10:00:00"},
    {"12 Jan 1998 10:20:", "1998/01/12 10:20:00"},
    // Runs longer than a token are cut, and huge numbers do not overflow.
    {"12 Jan 1998 10:20 +000000000000000000000000000000000000000000000000000000000000000000000000000000000"
     "000000000000000000000000000100",
     "1998/01/12 10:20:00"},
    {"99999999999999999999999 Jan 1998 10:20 GMT", nullptr},
    {"12 Jan 99999999999999999999999 10:20 GMT", nullptr},
    {"12 Jan 1998 99999999999999999999999:99999999999999999999999:99999999999999999999999 GMT", nullptr},
    {"12 Jan 1998 10:20 -99999999999999999999999", nullptr},
};

// GoogleTest finds this by the type of its argument, so it must stay in the namespace of DateCase.
// It makes a failure show the header value instead of the raw bytes of the structure.
void PrintTo(const DateCase& date, std::ostream* out)
{
    *out << '"' << date.value << '"';
}

class ConvertHeaderDateTest : public testing::TestWithParam<DateCase>
{
};

TEST_P(ConvertHeaderDateTest, GivesTheInstantInLocalTime)
{
    // Both sides are in the zone of the machine, so the test needs no particular setting of TZ.
    EXPECT_EQ(Convert(GetParam().value), LocalStampOfUniversal(GetParam().universal));
}

INSTANTIATE_TEST_SUITE_P(Cases, ConvertHeaderDateTest, testing::ValuesIn(kDateCases));

// Sets TZ for one test and puts the former value back. Under Wine the local
// zone is the host's whatever TZ says, so these tests run natively only.
class TimeZoneTest : public testing::Test
{
  protected:
    void SetUp() override
    {
#ifdef _WIN32
        // Skipping in SetUp keeps the test body from running, but TearDown is still called.
        GTEST_SKIP() << "the Windows runtime takes its zone from the system, not from TZ";
#else
        // The text is copied because a later setenv may invalidate the pointer that getenv
        // returned.
        if (const char* zone = std::getenv("TZ"))
            savedZone = zone;
        // Tells a TZ that was not set from one set to an empty text, as savedZone is empty in both
        // cases.
        hadZone = std::getenv("TZ") != nullptr;
#endif
    }

    void TearDown() override
    {
#ifndef _WIN32
        if (hadZone)
            setenv("TZ", savedZone.c_str(), 1);
        else
            unsetenv("TZ");
        // Makes the runtime take over the restored zone. localtime_r is not required to look at TZ
        // again by itself.
        tzset();
#endif
    }

    static void UseZone(const char* zone)
    {
#ifndef _WIN32
        setenv("TZ", zone, 1);
        tzset();
#endif
    }

  private:
    std::string savedZone;
    bool hadZone = false;
};

// With the zone fixed to UTC, the instants in the table are themselves the expected stamps. This
// checks the whole table once more without relying on the platform's conversion to local time.
TEST_F(TimeZoneTest, InUniversalTimeTheStampIsTheUniversalInstant)
{
    UseZone("UTC");
    for (const DateCase& date : kDateCases)
        EXPECT_EQ(Convert(date.value), date.universal ? date.universal : kNoTimeStamp) << date.value;
}

struct ZoneCase
{
    const char* zone;
    const char* value;
    const char* local;
};

// A zone named by region needs the zone database; "EST5EDT" reads as a rule.
bool HasZoneFile(const char* zone)
{
    const std::string path = std::string("/usr/share/zoneinfo/") + zone;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return false;
    std::fclose(file);
    return true;
}

TEST_F(TimeZoneTest, WestAndEastOfUniversalTimeWithSummerTime)
{
    // EST5EDT is five hours behind in winter and four in summer: 10:20:30 +0100 is 09:20:30 in
    // universal time and 04:20:30 there, while 12:00 in July gives 08:00. The third case crosses
    // into the previous year, the last one into the year 3001.
    const ZoneCase cases[] = {
        {"EST5EDT", "Mon, 12 Jan 1998 10:20:30 +0100", "1998/01/12 04:20:30"},
        {"EST5EDT", "12 Jul 1998 12:00 GMT", "1998/07/12 08:00:00"},
        {"EST5EDT", "1 Jan 1998 03:00 GMT", "1997/12/31 22:00:00"},
        {"Europe/Berlin", "12 Jan 1998 12:00 GMT", "1998/01/12 13:00:00"},
        {"Europe/Berlin", "12 Jul 1998 12:00 GMT", "1998/07/12 14:00:00"},
        {"Europe/Berlin", "31 Dec 3000 23:30 GMT", "3001/01/01 00:30:00"},
    };
    for (const ZoneCase& date : cases)
    {
        // Only names with a slash depend on the zone database. Where it is not installed, such a
        // name is commonly taken as universal time, and the case would fail without any error in
        // the conversion.
        if (std::string(date.zone).find('/') != std::string::npos && !HasZoneFile(date.zone))
            continue;
        UseZone(date.zone);
        EXPECT_EQ(Convert(date.value), date.local) << date.zone << ": " << date.value;
    }
}

bool IsTimeStamp(const std::string& text)
{
    // A 'd' stands for any digit, and other characters for themselves. Only the form is checked,
    // not the range of the fields, and kNoTimeStamp must have this form too, since garbage can
    // lead to it.
    const std::string pattern = "dddd/dd/dd dd:dd:dd";
    if (text.size() != pattern.size())
        return false;
    for (std::size_t i = 0; i < pattern.size(); ++i)
    {
        const bool matches = pattern[i] == 'd' ? text[i] >= '0' && text[i] <= '9' : text[i] == pattern[i];
        if (!matches)
            return false;
    }
    return true;
}

TEST(ConvertHeaderDateFuzzTest, GarbageGivesATimeStamp)
{
    const std::string pieces[] = {"0", "1", "9",    "99",   " ",    "\t",         ":",   ",",
                                  "+", "-", "Mon,", "Jan",  "dec",  "GMT",        "est", "Z",
                                  "J", "(", "\xff", "\x80", "1998", "00000000000"};
    // The fixed seed makes a failure repeatable.
    std::mt19937 random(20240601);
    for (int round = 0; round < 20000; ++round)
    {
        std::string value;
        const int count = static_cast<int>(random() % 40);
        for (int i = 0; i < count; ++i)
        {
            // About one part in four is a random byte from 1 to 255. Zero is left out because it
            // would end the value early. The other parts come from the pieces, so that the input
            // often resembles a date and gets deep into the parser.
            if (random() % 4 == 0)
                value += static_cast<char>(1 + random() % 255);
            else
                value += pieces[random() % (sizeof pieces / sizeof pieces[0])];
        }
        ASSERT_TRUE(IsTimeStamp(Convert(value))) << value;
    }
}

// Well-formed dates with fields out of range and random zones must agree with
// the platform's own carrying over.
TEST(ConvertHeaderDateFuzzTest, CarriesOverLikeThePlatform)
{
    const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                  "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::mt19937 random(19980112);
    for (int round = 0; round < 5000; ++round)
    {
        std::tm fields{};
        // Day 0 is wanted: it means the last day of the month before.
        fields.tm_mday = static_cast<int>(random() % 100);
        fields.tm_mon = static_cast<int>(random() % 12);
        // Gives the years 1970 to 2999. Four digits keep clear of the rules for short years.
        // Carrying can still lead to before 1970, where both sides must give kNoTimeStamp.
        fields.tm_year = static_cast<int>(1970 + random() % 1030) - 1900;
        fields.tm_hour = static_cast<int>(random() % 100);
        fields.tm_min = static_cast<int>(random() % 100);
        fields.tm_sec = static_cast<int>(random() % 100);
        // Read as hours and minutes, so the last two digits may go up to 99, more than a real zone
        // has.
        const int zone = static_cast<int>(random() % 10000) * (random() % 2 ? 1 : -1);

        char value[100];
        // The sign is printed apart from the number, because %04d counts a minus as one of its
        // four places: -45 would come out as -045 instead of -0045.
        std::snprintf(value, sizeof value, "%d %s %d %d:%d:%d %c%04d", fields.tm_mday, months[fields.tm_mon],
                      fields.tm_year + 1900, fields.tm_hour, fields.tm_min, fields.tm_sec,
                      zone < 0 ? '-' : '+', zone < 0 ? -zone : zone);
        // Done after printing, as the text must show the minutes before the shift. Division and
        // remainder both keep the sign: -530 gives -5 * 60 - 30 = -330, so 330 minutes are added.
        // The minutes may leave their range here, and the platform's conversion carries them over.
        fields.tm_min -= zone / 100 * 60 + zone % 100;
        ASSERT_EQ(Convert(value), PlatformLocalStamp(PlatformUniversalSeconds(fields))) << value;
    }
}

} // namespace
