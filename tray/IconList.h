// The process's icon groups and the operations that run over all of them.
// Every function works on g_icons; owner is the main window, which receives
// the icons' notification-area callbacks.
#ifndef QUORBINET_TRAY_ICONLIST_H
#define QUORBINET_TRAY_ICONLIST_H

#include "settings/ItemList.h"
#include "tray/TrayIcon.h"

#include <cstdint>

#ifdef _WIN32
#include <windows.h>
#endif

// The icons in the order they were loaded or arranged, owned by the list.
extern CItemList g_icons;

// The icon at index of a list of icons, or null past the end.
CTrayIcon* IconAt(const CItemList& icons, std::uint32_t index);

// Calls operation with every icon of the list, in order.
template <typename Operation> void ForEachIcon(const CItemList& icons, Operation operation)
{
    for (std::uint32_t i = 0; i < icons.GetCount(); ++i)
        operation(*IconAt(icons, i));
}

// The same for the icons of the list that include the account.
template <typename Operation>
void ForEachIconOfAccount(const CItemList& icons, const char* account, Operation operation)
{
    ForEachIcon(icons,
                [&](CTrayIcon& icon)
                {
                    if (icon.IncludesAccount(account))
                        operation(icon);
                });
}

// Deletes every icon, from the last to the first, and empties the list; the
// icons should be out of the notification area first.
void DeleteAllIcons();

// Null when no icon has the id.
CTrayIcon* FindById(std::uint32_t id);

void ResetCounts();
// Adds to the counts of every icon that includes the account.
void AddCounts(const char* account, std::int32_t newCount, std::int32_t unreadCount);

// The counts over the whole message list, as the plain CountNewAndUnread
// gives them, with every icon's counts rebuilt from the same records.
void CountNewAndUnread(const CItemList& messages, std::int32_t& newCount, std::int32_t& unreadCount,
                       CItemList& icons);

void SetAcknowledgedAll(std::uint32_t flag);
void ToggleBlinkAll();

// Appends the icons of the set in key, its Count and the subkeys "0" on, to
// icons, without their images. Only the subkeys that are there are read, so
// a listed icon that is missing loads nothing.
void LoadIcons(CItemList& icons, CSettingsKey& key);
// Writes every icon of the list in its position, then the Count; stored icons
// above the count are left in place and ignored. A stored set whose Count is
// not a number is kept as it is: nothing is written, and the log says so.
void SaveIcons(const CItemList& icons, CSettingsKey& key);

// Points every icon whose DefaultAccount names no account of the list at one
// that exists: the first account for an all-accounts icon, else the first of
// its account names when an account bears it. An empty list changes nothing.
void RepairDefaultAccounts(const CItemList& accounts);

#ifdef _WIN32
// Appends an icon with every default and its images loaded.
void CreateDefaultIcon();

// LoadIcons for g_icons from the key at path, then the images of the icons
// loaded; SaveIcons for g_icons into it, created when missing.
void LoadIcons(HKEY root, const char* path);
void SaveIcons(HKEY root, const char* path);

void UpdateAll(HWND owner);
void UpdateById(HWND owner, std::uint32_t id);
void UpdateForAccount(HWND owner, const char* account);
void ShowCheckingForAccount(HWND owner, const char* account);
void RestoreById(HWND owner, std::uint32_t id);
void RemoveAllFromTray(HWND owner);

// The shell lost every icon (its taskbar was restarted): every icon is marked
// as not in the notification area and updated, which adds it again.
void RestoreAfterShellRestart(HWND owner);

// False as soon as one icon that includes the account refuses its Run/Compose
// password.
BOOL ConfirmRunComposeForAccount(HWND owner, const char* account);
#endif

#endif
