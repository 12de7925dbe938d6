// The last stop of an exception that nothing nearer caught. Window and dialog
// procedures are called from the system's frames, which an exception must
// never unwind: that would end the process.
#ifndef QUORBINET_BASE_GUARD_H
#define QUORBINET_BASE_GUARD_H

// Writes an error line for the exception being handled: "Out of memory error"
// for std::bad_alloc, the exception's own text for any other standard
// exception. Only to be called inside a catch block.
void ReportEscapedException() noexcept;

#endif
