#include "app/MessagePump.h"

#include "app/LogWindow.h"
#include "app/MainWindow.h"
#include "base/NetworkWait.h"
#include "envelope/Envelope.h"
#include "notify/NotificationWindow.h"

namespace
{

// The modeless windows get first pick of every message, so that their
// keyboard interface works.
bool ModelessWindowTakes(MSG& message)
{
    const HWND windows[] = {EnvelopeWindow(), ActiveNotificationWindow(), ActivityLogWindow()};
    for (HWND window : windows)
    {
        if (window != nullptr && IsDialogMessageA(window, &message))
            return true;
    }
    return false;
}

class CMessagePump : public CWaitHook
{
  public:
    // A quit request is put back for the main loop, and the check stops.
    void RunPendingWork() override
    {
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
        {
            if (message.message == WM_QUIT)
            {
                PostQuitMessage(static_cast<int>(message.wParam));
                g_dispatch.stopCheck = TRUE;
                return;
            }
            DispatchThreadMessage(message);
        }
    }

    bool IsAbandoned() const override { return g_dispatch.stopCheck != FALSE; }
};

CMessagePump g_messagePump;

} // namespace

void DispatchThreadMessage(MSG& message)
{
    if (ModelessWindowTakes(message))
        return;
    TranslateMessage(&message);
    DispatchMessageA(&message);
}

CAnsweringWaits::CAnsweringWaits()
{
    InstallWaitHook(&g_messagePump);
}

CAnsweringWaits::~CAnsweringWaits()
{
    InstallWaitHook(nullptr);
}
