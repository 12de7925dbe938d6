/*
 * Holds the process-wide icon list and the operations that run over it. The helpers in the unnamed
 * namespace take the list as a parameter, so the same counting code serves g_icons and a list
 * handed in by a caller. Counts are zeroed first and then added up account by account. Loading and
 * saving use one subkey per icon and a count that is written last.
 */
#include "tray/IconList.h"

#include "accounts/AccountList.h"
#include "base/ActivityLog.h"
#include "base/TextHelpers.h"
#include "check/MessageList.h"
#include "settings/NumberedSet.h"

#include <new>

CItemList g_icons(true);

namespace
{

constexpr CNumberedSet kIconSet{"Icons", "", 0, nullptr};

void LoadIcon(CItemList& icons, CSettingsKey& member)
{
    // The nothrow form turns a failed allocation into null, so a shortage is logged and this icon
    // skipped, with no exception leaving the load.
    auto* icon = new (std::nothrow) CTrayIcon;
    if (icon == nullptr)
    {
        g_activityLog.AddError("Out of memory error");
        return;
    }
    icon->Load(member);
    // Stored as a CListItem pointer because IconAt and DeleteAllIcons read it back as that base
    // type.
    icons.AddTail(static_cast<CListItem*>(icon));
}

void AddCountsTo(const CItemList& icons, const char* account, std::int32_t newCount, std::int32_t unreadCount)
{
    ForEachIconOfAccount(icons, account,
                         [&](CTrayIcon& icon)
                         {
                             icon.newCount += newCount;
                             icon.unreadCount += unreadCount;
                         });
}

void ResetCountsOf(const CItemList& icons)
{
    ForEachIcon(icons,
                [](CTrayIcon& icon)
                {
                    icon.newCount = 0;
                    icon.unreadCount = 0;
                });
}

// The account the icon's default should become, or null to leave it.
const char* RepairedDefault(const CTrayIcon& icon, const CItemList& accounts)
{
    // Entry 0 exists here, since RepairDefaultAccounts returns early on an empty account list.
    if (icon.AllMailSystems)
        return AccountAt(accounts, 0)->Name;
    const char* first = icon.AccountNameAt(0);
    if (first != nullptr && FindAccount(accounts, first) != nullptr)
        return first;
    return nullptr;
}

} // namespace

CTrayIcon* IconAt(const CItemList& icons, std::uint32_t index)
{
    return static_cast<CTrayIcon*>(static_cast<CListItem*>(icons.GetAt(index)));
}

void DeleteAllIcons()
{
    void* icon = nullptr;
    // The test comes before the decrement: with three icons the body sees 2, 1 and 0, and an empty
    // list never enters it. Going down keeps the remaining indexes valid.
    for (std::uint32_t i = g_icons.GetCount(); i-- > 0;)
    {
        g_icons.RemoveAt(i, &icon);
        delete static_cast<CListItem*>(icon);
    }
}

CTrayIcon* FindById(std::uint32_t id)
{
    // With duplicate ids the first icon in list order wins.
    for (std::uint32_t i = 0; i < g_icons.GetCount(); ++i)
    {
        CTrayIcon* icon = IconAt(g_icons, i);
        if (icon->id == id)
            return icon;
    }
    return nullptr;
}

void ResetCounts()
{
    ResetCountsOf(g_icons);
}

void AddCounts(const char* account, std::int32_t newCount, std::int32_t unreadCount)
{
    AddCountsTo(g_icons, account, newCount, unreadCount);
}

void CountNewAndUnread(const CItemList& messages, std::int32_t& newCount, std::int32_t& unreadCount,
                       CItemList& icons)
{
    CountNewAndUnread(messages, newCount, unreadCount);
    // Without the reset a second call would add the same messages again. A message whose account
    // belongs to two icons counts in both, so the icons' sums can exceed the totals.
    ResetCountsOf(icons);
    for (std::uint32_t i = 0; i < messages.GetCount(); ++i)
    {
        const CMessageInfo* message = MessageAt(messages, i);
        AddCountsTo(icons, message->account, CountsAsNew(message->state), CountsAsUnread(message->state));
    }
}

void LoadIcons(CItemList& icons, CSettingsKey& key)
{
    ReadNumberedSet(key, kIconSet, g_activityLog,
                    [&icons](CSettingsKey& member, std::uint32_t) { LoadIcon(icons, member); });
}

void SaveIcons(const CItemList& icons, CSettingsKey& key)
{
    // Tested before the first write, so a refused save leaves the key as it was.
    if (HoldsUnreadableCount(key, kIconSet))
    {
        g_activityLog.AddError("Icons not saved: the stored ones cannot be loaded and are kept.");
        return;
    }
    for (std::uint32_t i = 0; i < icons.GetCount(); ++i)
    {
        if (const auto member = key.OpenSubkey(MemberName(kIconSet, i).c_str(), true))
            IconAt(icons, i)->Save(*member);
    }
    WriteDword(key, kIconSet.countName, icons.GetCount());
}

void SetAcknowledgedAll(std::uint32_t flag)
{
    ForEachIcon(g_icons, [flag](CTrayIcon& icon) { icon.SetAcknowledged(flag); });
}

void ToggleBlinkAll()
{
    ForEachIcon(g_icons, [](CTrayIcon& icon) { icon.ToggleBlink(); });
}

void RepairDefaultAccounts(const CItemList& accounts)
{
    if (accounts.GetCount() == 0)
        return;
    ForEachIcon(g_icons,
                [&accounts](CTrayIcon& icon)
                {
                    // A default that names an existing account stays, even when the icon does not
                    // include that account.
                    if (FindAccount(accounts, icon.DefaultAccount) != nullptr)
                        return;
                    if (const char* repaired = RepairedDefault(icon, accounts))
                        CopyText(icon.DefaultAccount, repaired, sizeof icon.DefaultAccount);
                });
}
