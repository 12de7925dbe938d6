// The entry dialog's fields as the user types them: times read as hour and
// minute, a part that does not read keeping the value before.
#include "schedule/ScheduleFields.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace
{

// before is the value held when the text arrives, its third number being the AM flag; hour and
// minute are what must stand there afterwards.
struct CTimeFieldCase
{
    const char* typed;
    CScheduleTime before;
    int hour;
    int minute;
};

class TimeFieldTest : public testing::TestWithParam<CTimeFieldCase>
{
};

TEST_P(TimeFieldTest, ReadsHourAndMinuteKeepingWhatDoesNotRead)
{
    const CTimeFieldCase& c = GetParam();
    // ReadTimeField changes the time it is given, so it works on a copy; c.before has to stay
    // intact for the AM comparison below.
    CScheduleTime time = c.before;
    ReadTimeField(c.typed, time);
    EXPECT_EQ(time.hour, c.hour) << '"' << c.typed << '"';
    EXPECT_EQ(time.minute, c.minute) << '"' << c.typed << '"';
    EXPECT_EQ(time.AM, c.before.AM) << "the AM flag is the buttons'";
}

// A minute counts only after an hour and a colon: "8.15" over 12:30 gives 8:30, and ":15" leaves
// 12:30 whole. Negative numbers are taken as typed, and an hour too large for an int becomes
// INT_MAX.
INSTANTIATE_TEST_SUITE_P(
    Typed, TimeFieldTest,
    testing::Values(CTimeFieldCase{"7", {12, 0, 1}, 7, 0}, CTimeFieldCase{"7:5", {12, 0, 1}, 7, 5},
                    CTimeFieldCase{"7", {12, 30, 0}, 7, 30}, CTimeFieldCase{" 9: 45", {12, 0, 1}, 9, 45},
                    CTimeFieldCase{"10:07pm", {12, 0, 1}, 10, 7}, CTimeFieldCase{"8:xx", {12, 30, 1}, 8, 30},
                    CTimeFieldCase{"8.15", {12, 30, 1}, 8, 30}, CTimeFieldCase{":15", {12, 30, 1}, 12, 30},
                    CTimeFieldCase{"", {3, 4, 1}, 3, 4}, CTimeFieldCase{"noon", {3, 4, 1}, 3, 4},
                    CTimeFieldCase{"-1:-5", {3, 4, 1}, -1, -5},
                    CTimeFieldCase{"99999999999:5", {3, 4, 1}, INT_MAX, 5}));

TEST(TimeFieldTest, FormatsTheMinuteWithTwoDigits)
{
    char text[kScheduleFieldSize];
    FormatTimeField(CScheduleTime(7, 5, 0), text, sizeof text);
    EXPECT_EQ(std::string(text), "7:05");
    FormatTimeField(CScheduleTime(12, 0, 1), text, sizeof text);
    EXPECT_EQ(std::string(text), "12:00");
}

TEST(NumberFieldTest, ReadsALeadingNumberOrKeepsTheValue)
{
    // One variable runs through all the calls, so "often" has to leave the 15 of the call before,
    // not the initial 10.
    int interval = 10;
    ReadNumberField("15 minutes", interval);
    EXPECT_EQ(interval, 15);
    ReadNumberField("often", interval);
    EXPECT_EQ(interval, 15);
    ReadNumberField("-99999999999", interval);
    EXPECT_EQ(interval, INT_MIN);
}

} // namespace
