// Some mail systems log on only after a click on the connect button of their
// "Sign In" window; the watch gives that click while a logon runs.
#ifndef QUORBINET_ACCOUNTS_SIGNINWATCH_H
#define QUORBINET_ACCOUNTS_SIGNINWATCH_H

#include <condition_variable>
#include <mutex>
#include <thread>

// While it lives, a thread of its own looks for a "Sign In" window every 100
// milliseconds, presses the connect button of the first one found and ends.
// The thread shares nothing with the accounts. Destroying the watch stops
// the thread at its next look and waits for it, so that it is never ended
// half-way through a call into the window system. When no thread can be
// started, the logon goes on without the watch.
class CSignInWatch
{
  public:
    CSignInWatch();
    ~CSignInWatch();
    CSignInWatch(const CSignInWatch&) = delete;
    CSignInWatch& operator=(const CSignInWatch&) = delete;

  private:
    void Watch();

    std::mutex mutex;
    std::condition_variable stopRequested;
    bool stopping = false;
    std::thread thread;
};

// Posts the command of the connect button (117) to the top-level window
// titled "Sign In"; false when there is none.
bool PressSignInConnect();

#endif
