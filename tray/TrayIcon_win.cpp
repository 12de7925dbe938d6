#include "tray/TrayIcon.h"

#include "accounts/SecretStore.h"
#include "app/Application.h"
#include "base/ActivityLog.h"
#include "resources/resource.h"
#include "settings/Registry.h"
#include "tray/PasswordPrompt.h"
#include "tray/TrayShell.h"

#include <cstdio>
#include <string>

namespace
{

// The resources of the images, in the order of TrayImage.
constexpr WORD kImageResources[kTrayImageCount] = {
    IDI_MAIL_NORMAL, IDI_MAIL_NEW,      IDI_MAIL_NEW_ALTERNATE, IDI_MAIL_UNREAD,
    IDI_MAIL_ERROR,  IDI_MAIL_CHECKING, IDI_MAIL_SUSPENDED,
};

constexpr std::uint32_t kStoredSilver = 0xFFFFFFFF;

const CTrayProgramView* g_programView = nullptr;

CTrayConditions CurrentConditions()
{
    CTrayConditions conditions;
    conditions.errorFlag = g_activityLog.errorFlag != 0;
    if (g_programView != nullptr)
    {
        conditions.suspended = g_programView->IsSuspended();
        conditions.mailboxLabel = g_programView->MailboxLabel();
    }
    return conditions;
}

CIconColour ColourOfStoredValue(std::uint32_t value)
{
    if (value == kStoredSilver)
        return kSilver;
    return CIconColour{static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 8),
                       static_cast<std::uint8_t>(value), 0};
}

std::uint32_t StoredValueOfColour(CIconColour colour)
{
    return colour.red | colour.green << 8 | colour.blue << 16;
}

// How the error lines about the icon's password name the icon.
std::string PasswordOwner(const char* name)
{
    return std::string("the icon ") + name;
}

void AccountSubkeyName(std::uint32_t index, char (&name)[24])
{
    std::snprintf(name, sizeof name, "Account%u", static_cast<unsigned>(index));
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

void CTrayIcon::Load(HKEY parent, const char* subKey)
{
    HKEY key = OpenKey(parent, subKey, TRUE);
    if (key != nullptr)
    {
        ReadValues(key);
        RegCloseKey(key);
    }
    LoadIconImages();
}

void CTrayIcon::ReadValues(HKEY key)
{
    ReadDword(key, "HideIconIfNoNew", HideIconIfNoNew);
    ReadDword(key, "ShowUnread", ShowUnread);
    ReadDword(key, "ShowName", ShowName);
    ReadDword(key, "AllMailSystems", AllMailSystems);
    ReadDword(key, "PromptRunMailCompose", PromptRunMailCompose);
    ReadDword(key, "PromptEnvelopeHeaders", PromptEnvelopeHeaders);
    ReadDword(key, "PromptEnvelopeActions", PromptEnvelopeActions);
    ReadNumber(key, "DoubleClickCommand", DoubleClickCommand);
    ReadNumber(key, "ShiftDoubleClickCommand", ShiftDoubleClickCommand);
    ReadNumber(key, "CtrlDoubleClickCommand", CtrlDoubleClickCommand);
    std::uint32_t storedColour = kStoredSilver;
    ReadDword(key, "IconColor", storedColour);
    colour = ColourOfStoredValue(storedColour);
    ReadDword(key, "PromptOptionsAccounts", PromptOptionsAccounts);
    ReadText(key, "Name", Name);
    ReadSecretOrReport(key, "Password", PasswordOwner(Name).c_str(), Password, sizeof Password);
    ReadText(key, "DefaultAccount", DefaultAccount);
    if (!AllMailSystems)
        ReadAccountNames(key);
}

// A listed subkey that is missing adds no name; one without a Name adds the
// empty name.
void CTrayIcon::ReadAccountNames(HKEY key)
{
    std::uint32_t count = 0;
    ReadDword(key, "Accounts", count);
    for (std::uint32_t i = 0; i < count; ++i)
    {
        char subKey[24];
        AccountSubkeyName(i, subKey);
        HKEY accountKey = OpenKey(key, subKey, FALSE);
        if (accountKey == nullptr)
            continue;
        char name[kIconAccountNameSize] = {};
        ReadText(accountKey, "Name", name);
        RegCloseKey(accountKey);
        AddAccountName(name);
    }
}

void CTrayIcon::Save(HKEY parent, const char* subKey)
{
    HKEY key = OpenKey(parent, subKey, TRUE);
    if (key == nullptr)
        return;
    WriteDword(key, "HideIconIfNoNew", HideIconIfNoNew);
    WriteDword(key, "ShowUnread", ShowUnread);
    WriteDword(key, "ShowName", ShowName);
    WriteDword(key, "AllMailSystems", AllMailSystems);
    WriteDword(key, "PromptRunMailCompose", PromptRunMailCompose);
    WriteDword(key, "PromptEnvelopeHeaders", PromptEnvelopeHeaders);
    WriteDword(key, "PromptEnvelopeActions", PromptEnvelopeActions);
    WriteDword(key, "PromptOptionsAccounts", PromptOptionsAccounts);
    WriteNumber(key, "DoubleClickCommand", DoubleClickCommand);
    WriteNumber(key, "ShiftDoubleClickCommand", ShiftDoubleClickCommand);
    WriteNumber(key, "CtrlDoubleClickCommand", CtrlDoubleClickCommand);
    WriteDword(key, "IconColor", StoredValueOfColour(colour));
    WriteSecretOrReport(key, "Password", PasswordOwner(Name).c_str(), Password);
    WriteString(key, "Name", Name);
    WriteString(key, "DefaultAccount", DefaultAccount);
    if (!AllMailSystems)
        WriteAccountNames(key);
    RegCloseKey(key);
}

void CTrayIcon::WriteAccountNames(HKEY key)
{
    WriteDword(key, "Accounts", accountNames.GetCount());
    for (std::uint32_t i = 0; i < accountNames.GetCount(); ++i)
    {
        char subKey[24];
        AccountSubkeyName(i, subKey);
        HKEY accountKey = OpenKey(key, subKey, TRUE);
        if (accountKey == nullptr)
            continue;
        WriteString(accountKey, "Name", AccountNameAt(i));
        RegCloseKey(accountKey);
    }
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
        TrayModify(owner, id, chosen != shownImage ? chosen : nullptr, tip, colour);
    shownImage = chosen;
}

// The shown image is forgotten, so that the next Update hands one again.
void CTrayIcon::ShowChecking(HWND owner)
{
    if (notInTray)
        return;
    TrayModify(owner, id, images[TrayImageChecking], "Checking for new mail", colour);
    shownImage = nullptr;
}

void CTrayIcon::RemoveFromTray(HWND owner)
{
    TrayDelete(owner, id);
    notInTray = 1;
}

void CTrayIcon::RestoreToTray(HWND owner)
{
    if (!HideIconIfNoNew || !notInTray)
        return;
    TrayAdd(owner, id, images[TrayImageNormal], tip, WM_TRAY_NOTIFY, colour);
    shownImage = images[TrayImageNormal];
    notInTray = 0;
}

BOOL CTrayIcon::ConfirmRunCompose(HWND owner)
{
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
