// The checks that the main window starts: on a command, at start-up and by
// the clock. Each runs to its end before it returns, with timer 1 stopped
// around it, and hands the check the first-check flag of g_dispatch.
#ifndef QUORBINET_APP_CHECKCOMMANDS_H
#define QUORBINET_APP_CHECKCOMMANDS_H

#include <windows.h>

#include "base/Clock.h"

#include <ctime>

// "&Check Now": the current icon's accounts, or all accounts when it names
// none (or shows all of them). Ignored while suspended or when the current
// icon does not exist.
void CheckNow(HWND window);

// Command 50000 + position of the "&Check Now" submenu: the account at that
// position of the current icon's list, the account list itself for an icon
// that shows all accounts.
void CheckMenuAccount(HWND window, unsigned position);

// At start-up, when the schedule asks for it: all accounts; "Check on
// startup." when every account was checked.
void CheckOnStartup(HWND window);

// At the first tick of timer 1 in a minute, when it falls in the minute's
// first seconds (timer 1 may step over the second 0), unless suspended or
// busy (a tick can still arrive inside a check or a modal dialog): the
// accounts of the schedule's entries due in that minute, each once (all
// accounts when one of them checks all), or else a quiet check of the MAPI
// accounts that stay logged on.
// First, a check pending after a wake from sleep (ResumeFromSleep) once its
// time has come, unless suspended or busy.
void CheckByClock(HWND window, ClockSeconds now);

// After the computer woke from sleep at now: the accounts' held sessions are
// dropped (their connections died while asleep), and when a scheduled check
// fell into the minutes slept through, one check of what they had due is
// left for the clock to run a few seconds later, not one per missed minute.
void ResumeFromSleep(ClockSeconds now);

#endif
