/*
 * Brings the taskbar into line with an icon's state. Update gathers the conditions, builds the
 * tip, chooses an image and then adds, changes or deletes the taskbar icon, with notInTray telling
 * which of these applies. NoteShown remembers what the shell was given, so that an Update without
 * changes makes no shell call. The images are null until LoadIconImages has run. The Confirm
 * methods ask for the icon's password where its prompt flags demand it.
 */
#include "tray/TrayIcon.h"

#include "base/ActivityLog.h"
#include "base/Program.h"
#include "base/TextHelpers.h"
#include "check/CheckRun.h"
#include "resources/resource.h"
#include "tray/PasswordPrompt.h"
#include "tray/TrayShell.h"

#include <cstring>

namespace
{

// The resources of the images, in the order of TrayImage.
constexpr WORD kImageResources[kTrayImageCount] = {
    IDI_MAIL_NORMAL, IDI_MAIL_NEW,      IDI_MAIL_NEW_ALTERNATE, IDI_MAIL_UNREAD,
    IDI_MAIL_ERROR,  IDI_MAIL_CHECKING, IDI_MAIL_SUSPENDED,
};

const CTrayProgramView* g_programView = nullptr;

// The result borrows the list of failed accounts and the label, so it is gathered afresh for each
// use and not kept.
CTrayConditions CurrentConditions()
{
    CTrayConditions conditions;
    conditions.errorFlag = g_activityLog.errorFlag != 0;
    conditions.failedAccounts = &AccountsFailedInLastCheck();
    if (g_programView != nullptr)
    {
        conditions.suspended = g_programView->IsSuspended();
        conditions.mailboxLabel = g_programView->MailboxLabel();
    }
    return conditions;
}

} // namespace

void SetTrayProgramView(const CTrayProgramView* view)
{
    g_programView = view;
}

void CTrayIcon::LoadIconImages()
{
    const int width = GetSystemMetrics(SM_CXSMICON);
    const int height = GetSystemMetrics(SM_CYSMICON);
    // Shared images belong to the system, which frees them with the module;
    // copies of an icon may then hold the same handles.
    for (int i = 0; i < kTrayImageCount; ++i)
        images[i] = static_cast<HICON>(LoadImageA(g_instance, MAKEINTRESOURCEA(kImageResources[i]),
                                                  IMAGE_ICON, width, height, LR_SHARED));
}

void CTrayIcon::BuildTip()
{
    BuildTip(CurrentConditions());
}

void CTrayIcon::Update(HWND owner)
{
    const CTrayConditions conditions = CurrentConditions();
    BuildTip(conditions);
    HICON chosen = images[ChooseImage(conditions)];
    if (IsToBeHidden())
    {
        if (!notInTray)
            TrayDelete(owner, id);
        notInTray = 1;
    }
    else if (notInTray)
    {
        TrayAdd(owner, id, chosen, tip, WM_TRAY_NOTIFY, colour);
        notInTray = 0;
    }
    else
    {
        // The colour counts as part of the image: the handle stays the same when only the colour
        // changes, yet the shell must get a newly coloured copy.
        const bool newImage = chosen != shownImage || !SameColour(colour, shownColour);
        if (!newImage && std::strcmp(tip, shownTip) == 0)
            return;
        // Null leaves the shell's image in place and changes the tip alone, which also spares the
        // recolouring.
        TrayModify(owner, id, newImage ? chosen : nullptr, tip, colour);
    }
    // Also reached after a removal. That does no harm, since an icon outside the tray is added
    // again with its full image and tip.
    NoteShown(chosen, tip);
}

void CTrayIcon::NoteShown(HICON image, const char* shownText)
{
    shownImage = image;
    CopyText(shownTip, shownText, sizeof shownTip);
    shownColour = colour;
}

// The shown image is forgotten, so that the next Update hands one again.
void CTrayIcon::ShowChecking(HWND owner)
{
    if (notInTray)
        return;
    TrayModify(owner, id, images[TrayImageChecking], "Checking for new mail", colour);
    // Null differs from every loaded image, so the next Update takes the chosen one for new. The
    // member tip keeps its earlier text.
    NoteShown(nullptr, "Checking for new mail");
}

void CTrayIcon::RemoveFromTray(HWND owner)
{
    // Deletes without asking notInTray. The next Update puts the icon back unless it is to be
    // hidden.
    TrayDelete(owner, id);
    notInTray = 1;
}

void CTrayIcon::RestoreToTray(HWND owner)
{
    // Concerns only icons that hide without new mail and are out of the tray now. The icon returns
    // with the tip last built, and an Update that still finds no new mail takes it out again.
    if (!HideIconIfNoNew || !notInTray)
        return;
    TrayAdd(owner, id, images[TrayImageNormal], tip, WM_TRAY_NOTIFY, colour);
    NoteShown(images[TrayImageNormal], tip);
    notInTray = 0;
}

BOOL CTrayIcon::ConfirmRunCompose(HWND owner)
{
    // Without the flag this passes at once and no prompt appears.
    return !PromptRunMailCompose || AskPassword(owner);
}

BOOL CTrayIcon::ConfirmOptionsAccounts(HWND owner)
{
    return !PromptOptionsAccounts || AskPassword(owner);
}

BOOL CTrayIcon::AskPassword(HWND owner)
{
    return ShowPasswordPrompt(owner, Password);
}
