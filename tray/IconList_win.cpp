/*
 * Ties the icon list to Windows: registry storage, icon images and the notification area. The path
 * overloads open a registry key and pass it on to the versions that work on a CSettingsKey. The
 * remaining functions pick icons from g_icons and forward the owner window to them.
 */
#include "tray/IconList.h"

#include "settings/RegistryStore.h"

#include <memory>

void CreateDefaultIcon()
{
    auto* icon = new CTrayIcon;
    icon->LoadIconImages();
    g_icons.AddTail(static_cast<CListItem*>(icon));
}

void LoadIcons(HKEY root, const char* path)
{
    // A key that cannot be opened gives null, and the list stays as it is.
    const std::unique_ptr<CSettingsKey> key = OpenRegistryKey(root, path, false);
    if (key == nullptr)
        return;
    // Loading appends, so the old count is the first new index: with 2 icons present and 3 loaded,
    // indexes 2 to 4 get their images.
    const std::uint32_t loadedBefore = g_icons.GetCount();
    LoadIcons(g_icons, *key);
    for (std::uint32_t i = loadedBefore; i < g_icons.GetCount(); ++i)
        IconAt(g_icons, i)->LoadIconImages();
}

void SaveIcons(HKEY root, const char* path)
{
    if (const std::unique_ptr<CSettingsKey> key = OpenRegistryKey(root, path, true))
        SaveIcons(g_icons, *key);
}

void UpdateAll(HWND owner)
{
    ForEachIcon(g_icons, [owner](CTrayIcon& icon) { icon.Update(owner); });
}

void UpdateById(HWND owner, std::uint32_t id)
{
    if (CTrayIcon* icon = FindById(id))
        icon->Update(owner);
}

void UpdateForAccount(HWND owner, const char* account)
{
    ForEachIconOfAccount(g_icons, account, [owner](CTrayIcon& icon) { icon.Update(owner); });
}

void ShowCheckingForAccount(HWND owner, const char* account)
{
    ForEachIconOfAccount(g_icons, account, [owner](CTrayIcon& icon) { icon.ShowChecking(owner); });
}

void RestoreById(HWND owner, std::uint32_t id)
{
    if (CTrayIcon* icon = FindById(id))
        icon->RestoreToTray(owner);
}

void RemoveAllFromTray(HWND owner)
{
    ForEachIcon(g_icons, [owner](CTrayIcon& icon) { icon.RemoveFromTray(owner); });
}

void RestoreAfterShellRestart(HWND owner)
{
    ForEachIcon(g_icons, [](CTrayIcon& icon) { icon.notInTray = 1; });
    UpdateAll(owner);
}

BOOL ConfirmRunComposeForAccount(HWND owner, const char* account)
{
    for (std::uint32_t i = 0; i < g_icons.GetCount(); ++i)
    {
        CTrayIcon* icon = IconAt(g_icons, i);
        // The account is tested first, so unrelated icons never prompt, and the first refusal
        // spares the user later prompts. With no matching icon the answer is TRUE.
        if (icon->IncludesAccount(account) && !icon->ConfirmRunCompose(owner))
            return FALSE;
    }
    return TRUE;
}
