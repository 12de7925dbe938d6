/*
 * Holds the process's wait hook and network deadline in two unlocked globals that waiting code
 * reads back through the accessors.
 */
#include "base/NetworkWait.h"

namespace
{
CWaitHook* installedHook = nullptr;
CNetworkDeadlineState deadline;
} // namespace

void InstallWaitHook(CWaitHook* hook)
{
    installedHook = hook;
}

CWaitHook* InstalledWaitHook()
{
    return installedHook;
}

bool AreWaitsAbandoned()
{
    return installedHook != nullptr && installedHook->IsAbandoned();
}

CNetworkDeadline::CNetworkDeadline(unsigned seconds)
{
    deadline.active = true;
    deadline.at = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    deadline.seconds = seconds;
}

CNetworkDeadline::~CNetworkDeadline()
{
    // Clears the deadline instead of restoring an earlier one, so none applies after a nested
    // scope.
    deadline = CNetworkDeadlineState{};
}

const CNetworkDeadlineState& CurrentNetworkDeadline()
{
    return deadline;
}
