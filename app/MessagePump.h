// The user-interface thread's messages: the main loop's dispatch, and the
// waits of a check, which run the messages while the network keeps the check
// waiting so that the program goes on answering.
#ifndef QUORBINET_APP_MESSAGEPUMP_H
#define QUORBINET_APP_MESSAGEPUMP_H

#include <windows.h>

// Hands message to the modeless window it is for, or translates and
// dispatches it.
void DispatchThreadMessage(MSG& message);

// For its life, network waits run the thread's messages, and they end at once
// when g_dispatch.stopCheck is set or the thread is asked to quit.
class CAnsweringWaits
{
  public:
    CAnsweringWaits();
    ~CAnsweringWaits();
    CAnsweringWaits(const CAnsweringWaits&) = delete;
    CAnsweringWaits& operator=(const CAnsweringWaits&) = delete;
};

#endif
