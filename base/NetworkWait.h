// What a thread does while the network keeps it waiting. The sockets wait in
// short slices and, between them, let the installed hook run the thread's
// other work (the user-interface thread runs its messages, so that the
// program answers during a check) and ask it whether to give up (the program
// is ending). A network deadline bounds all the waits of a longer piece of
// work, such as one account's check, whatever the server does.
//
// One hook and one deadline for the process: the sessions that wait run on
// the thread that installed them.
#ifndef QUORBINET_BASE_NETWORKWAIT_H
#define QUORBINET_BASE_NETWORKWAIT_H

#include <chrono>

class CWaitHook
{
  public:
    virtual ~CWaitHook() = default;
    // Runs what waits for the thread; called between slices of a wait.
    virtual void RunPendingWork() = 0;
    // True while every wait is to end at once.
    virtual bool IsAbandoned() const = 0;
};

// Null removes the hook: waits then block for their whole length.
void InstallWaitHook(CWaitHook* hook);
CWaitHook* InstalledWaitHook();
// Whether the installed hook abandons every wait.
bool AreWaitsAbandoned();

// While one lives, every network wait ends seconds after it was created.
// Scopes do not nest: a second one replaces the first until it ends.
class CNetworkDeadline
{
  public:
    explicit CNetworkDeadline(unsigned seconds);
    ~CNetworkDeadline();
    CNetworkDeadline(const CNetworkDeadline&) = delete;
    CNetworkDeadline& operator=(const CNetworkDeadline&) = delete;
};

struct CNetworkDeadlineState
{
    bool active = false;
    std::chrono::steady_clock::time_point at;
    // The length the deadline was set up with, for the failure's text.
    unsigned seconds = 0;
};

const CNetworkDeadlineState& CurrentNetworkDeadline();

#endif
