/*
 * Turns the requests of the notification pass into calls on windows, mail servers and Win32,
 * adding the main window and the quiet flag where the called function takes them. The one platform
 * object holds no data of its own. Attaching registers its address and detaching replaces that
 * with null.
 */
#include "app/ProgramNotifications.h"

#include "app/Application.h"
#include "app/MainWindow.h"
#include "envelope/Compose.h"
#include "envelope/DeleteOnServer.h"
#include "envelope/Envelope.h"
#include "notify/MediaPlayback.h"
#include "notify/NotificationWindow.h"
#include "notify/NotifyPass.h"
#include "notify/PrintMessage.h"
#include "protocols/MessageInfo.h"

#include <windows.h>

namespace
{

// 60000 ms, so the repeat timer fires once a minute.
constexpr UINT kRepeatPeriodMs = 60000;
// Rules act without asking: no compose dialog, no message box.
constexpr int kQuiet = 1;

class CProgramNotifications : public CNotifyPlatform
{
  public:
    void Beep() override { MessageBeep(MB_OK); }
    void RestartCascade() override { RestartNotificationCascade(); }
    bool ShowNotificationWindow(const CMessageInfo& message, const char* templ) override
    {
        return ::ShowNotificationWindow(g_mainWindow, message, templ) != FALSE;
    }
    void PlayMediaFile(const char* file, const char* params, const char* dir) override
    {
        ::PlayMediaFile(g_mainWindow, file, params, dir);
    }
    // The leading :: is needed: without it the member would call itself without end.
    bool IsEnvelopeOpen() override { return ::IsEnvelopeOpen(); }
    void ShowEnvelope() override { ::ShowEnvelope(g_mainWindow); }
    void ReplyOrForward(CMailAccount& account, const CMessageInfo& message, const char* prefix,
                        const char* recipients, const char* text, int quote) override
    {
        ::ReplyOrForward(&account, g_mainWindow, message, prefix, recipients, text, quote, kQuiet);
    }
    void DeleteOnServer(CMailAccount& account, const CMessageInfo& message) override
    {
        ::DeleteOnServer(&account, g_mainWindow, message.uid, kQuiet);
    }
    void PrintMessage(const CMessageInfo& message) override { ::PrintMessage(message); }
    // Starting a timer that already runs replaces it and begins a new minute, because window and
    // id are the same.
    void StartRepeatTimer() override { SetTimer(g_mainWindow, kRepeatTimer, kRepeatPeriodMs, nullptr); }
    void StopRepeatTimer() override { KillTimer(g_mainWindow, kRepeatTimer); }
};

CProgramNotifications g_programNotifications;

} // namespace

void AttachNotifications()
{
    SetNotifyPlatform(&g_programNotifications);
}

void DetachNotifications()
{
    // Outside the class this names the free function, which runs while the platform is still
    // registered.
    StopRepeatTimer();
    SetNotifyPlatform(nullptr);
    RemoveLeftPrintFile();
}
