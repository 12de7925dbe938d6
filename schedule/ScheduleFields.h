// The texts of the schedule entry dialog's fields: a time as the user types
// it ("7:05") and the interval. Typed text is taken without checks; what does
// not read leaves the value it would have set.
#ifndef QUORBINET_SCHEDULE_SCHEDULEFIELDS_H
#define QUORBINET_SCHEDULE_SCHEDULEFIELDS_H

#include "schedule/Schedule.h"

#include <cstddef>

// Holds a field's text: at most 19 characters are read from a field.
constexpr std::size_t kScheduleFieldSize = 20;

// "h:mm", without am or pm: "7:05", "12:00".
void FormatTimeField(const CScheduleTime& time, char* out, std::size_t max);

// Reads the hour and then, after a colon, the minute: "7:5" is 7:05, "7"
// changes only the hour, text without a leading number changes nothing.
// The AM flag is not the text's.
void ReadTimeField(const char* text, CScheduleTime& time);

// Reads a leading number into value; other text leaves it.
void ReadNumberField(const char* text, int& value);

#endif
