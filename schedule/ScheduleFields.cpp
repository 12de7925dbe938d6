/*
 * Converts between schedule times or numbers and the text of dialog fields.
 */
#include "schedule/ScheduleFields.h"

#include "base/TextHelpers.h"

#include <cstdio>

void FormatTimeField(const CScheduleTime& time, char* out, std::size_t max)
{
    std::snprintf(out, max, "%d:%02d", time.hour, time.minute);
}

void ReadTimeField(const char* text, CScheduleTime& time)
{
    // ReadNumber moves text past the digits, so the test sees the character after the hour.
    if (!ReadNumber(text, time.hour) || *text != ':')
        return;
    ++text;
    ReadNumber(text, time.minute);
}

void ReadNumberField(const char* text, int& value)
{
    ReadNumber(text, value);
}
