// Invariants that can break in the field are reported, in the release build
// as well: a broken one writes an error line to the activity log and lets the
// caller fail the operation instead of going on with bad state.
#ifndef QUORBINET_BASE_REPORT_H
#define QUORBINET_BASE_REPORT_H

// True when condition holds, which means the invariant is broken; the line
// names the condition and where it was checked.
#define ReportIf(condition) ReportBrokenInvariant((condition), #condition, __FILE__, __LINE__)

bool ReportBrokenInvariant(bool broken, const char* condition, const char* file, int line);

#endif
