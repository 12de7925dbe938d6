/*
 * Looks for the sign-in window on a separate thread until the connect command is posted or the
 * destructor asks it to stop.
 */
#include "accounts/SignInWatch.h"

#include <chrono>
#include <system_error>

namespace
{
constexpr std::chrono::milliseconds kLookInterval(100);
} // namespace

// The thread starts last, once every member it uses exists.
CSignInWatch::CSignInWatch()
{
    try
    {
        thread = std::thread(&CSignInWatch::Watch, this);
    }
    catch (const std::system_error&)
    {
    }
}

CSignInWatch::~CSignInWatch()
{
    {
        // Without the lock, the notification could fall between the thread's test of the flag and
        // its wait.
        const std::lock_guard<std::mutex> lock(mutex);
        stopping = true;
    }
    stopRequested.notify_one();
    if (thread.joinable())
        thread.join();
}

void CSignInWatch::Watch()
{
    std::unique_lock<std::mutex> lock(mutex);
    while (!stopRequested.wait_for(lock, kLookInterval, [this] { return stopping; }))
    {
        if (PressSignInConnect())
            return;
    }
}
