#include "app/FirstRun.h"

#include "accounts/AccountList.h"
#include "app/MainWindow.h"
#include "base/Program.h"
#include "import/SystemImport.h"
#include "resources/resource.h"
#include "tray/IconList.h"

namespace
{

// The detected account that the user confirmed in its properties; null when
// none was detected or the user cancelled.
CMailAccount* ConfirmedDetectedAccount(HWND window)
{
    CMailAccount* account = AutoDetectAccount(window);
    if (account != nullptr && !account->EditProperties(window))
    {
        delete account;
        account = nullptr;
    }
    return account;
}

} // namespace

void RunFirstRunSetUp(HWND window)
{
    UpdateAll(window);
    {
        const CBusyScope busy;
        if (CMailAccount* account = ConfirmedDetectedAccount(window))
            g_accounts.AddHead(account);
        else
            MessageBoxA(
                nullptr,
                "Quorbinet is unable to initialize any accounts. Make sure account settings are correct.",
                kProgramCaption, MB_OK | MB_ICONERROR);
    }
    SendMessageA(window, WM_COMMAND, IDM_ACCOUNTS, 0);
}
