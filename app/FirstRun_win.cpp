#include "app/FirstRun.h"

#include "accounts/AccountList.h"
#include "app/MainWindow.h"
#include "base/Program.h"
#include "import/SystemImport.h"
#include "resources/resource.h"
#include "tray/IconList.h"

namespace
{

constexpr char kNoProgramFound[] =
    "Quorbinet has no mail account yet, and found no mail program on this computer to take the settings "
    "from.\n\n"
    "Set up an account in the Accounts dialog, which opens now: choose \"Add...\", then your mail program or "
    "the kind of account (POP3, IMAP or MAPI).";

constexpr char kNoAccountSetUp[] =
    "No account was set up.\n\n"
    "Set up an account in the Accounts dialog, which opens now: choose \"Add...\", then your mail program or "
    "the kind of account (POP3, IMAP or MAPI).";

bool AnyMailProgramDetected()
{
    for (std::int32_t vendor = 0; vendor < kMailVendorCount; ++vendor)
        if (IsMailProgramInstalled(SystemImportPlatform(), vendor))
            return true;
    return false;
}

// The detected account that the user confirmed in its properties; null when
// the user cancelled.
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

// Without a detected program, "No mail systems detected." and a failure
// would only delay the way that works: the Accounts dialog.
void RunFirstRunSetUp(HWND window)
{
    UpdateAll(window);
    {
        const CBusyScope busy;
        if (!AnyMailProgramDetected())
            MessageBoxA(nullptr, kNoProgramFound, kProgramCaption, MB_OK | MB_ICONINFORMATION);
        else if (CMailAccount* account = ConfirmedDetectedAccount(window))
        {
            account->Initialise();
            g_accounts.AddHead(account);
        }
        else
            MessageBoxA(nullptr, kNoAccountSetUp, kProgramCaption, MB_OK | MB_ICONINFORMATION);
    }
    SendMessageA(window, WM_COMMAND, IDM_ACCOUNTS, 0);
}
