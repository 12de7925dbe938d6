#include "tray/IconList.h"

#include "base/ActivityLog.h"
#include "settings/Registry.h"

#include <cstdio>
#include <new>

namespace
{

void PositionName(std::uint32_t index, char (&name)[16])
{
    std::snprintf(name, sizeof name, "%u", static_cast<unsigned>(index));
}

} // namespace

void CreateDefaultIcon()
{
    auto* icon = new CTrayIcon;
    icon->LoadIconImages();
    g_icons.AddTail(static_cast<CListItem*>(icon));
}

void LoadIcons(HKEY root, const char* path)
{
    HKEY key = OpenKey(root, path, TRUE);
    if (key == nullptr)
        return;
    auto count = static_cast<std::uint32_t>(-1);
    ReadDword(key, "Count", count);
    for (std::int32_t i = 0; i < static_cast<std::int32_t>(count); ++i)
    {
        auto* icon = new (std::nothrow) CTrayIcon;
        if (icon == nullptr)
        {
            g_activityLog.AddError("Out of memory error");
            continue;
        }
        char subKey[16];
        PositionName(static_cast<std::uint32_t>(i), subKey);
        icon->Load(key, subKey);
        g_icons.AddTail(static_cast<CListItem*>(icon));
    }
    RegCloseKey(key);
}

void SaveIcons(HKEY root, const char* path)
{
    HKEY key = OpenKey(root, path, TRUE);
    if (key == nullptr)
        return;
    for (std::uint32_t i = 0; i < g_icons.GetCount(); ++i)
    {
        char subKey[16];
        PositionName(i, subKey);
        IconAt(g_icons, i)->Save(key, subKey);
    }
    WriteDword(key, "Count", g_icons.GetCount());
    RegCloseKey(key);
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
        if (icon->IncludesAccount(account) && !icon->ConfirmRunCompose(owner))
            return FALSE;
    }
    return TRUE;
}
