// Dates of message headers, turned into the local time stamps that the
// program stores and compares as plain text.
#ifndef QUORBINET_PROTOCOLS_HEADERDATE_H
#define QUORBINET_PROTOCOLS_HEADERDATE_H

// Room for a time stamp "%Y/%m/%d %H:%M:%S" and its terminator.
constexpr unsigned kTimeStampSize = 30;

// The time stamp of a date that is missing or cannot be represented.
constexpr char kNoTimeStamp[] = "0000/00/00 00:00:00";

// Reads the value of a "Date:" header (the text after the colon), of the form
// "[Mon,] 12 Jan 1998 10:20[:30] zone", and writes that instant in local time
// as "%Y/%m/%d %H:%M:%S" into out, which holds kTimeStampSize bytes. The
// reader is tolerant: a missing field counts as 0 (the month as January) and
// out-of-range fields carry over as in the C library's time normalisation.
// Instants before 1970 or after 3000 (universal time), which the Windows
// time functions cannot convert, give kNoTimeStamp.
void ConvertHeaderDate(char* out, const char* in);

#endif
