// "Schedule Entry": when an entry checks, on which days and which accounts.
#ifndef QUORBINET_SCHEDULE_SCHEDULEENTRYDIALOG_H
#define QUORBINET_SCHEDULE_SCHEDULEENTRYDIALOG_H

#include "schedule/Schedule.h"

#include <windows.h>

// Modal, owned by owner; nonzero when OK closed it, and only then does entry
// hold the new values.
BOOL EditScheduleEntry(HWND owner, CScheduleEntry& entry);

#endif
