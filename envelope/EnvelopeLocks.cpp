/*
 * Finds the icons whose password covers an account, and drops them once it is given.
 */
#include "envelope/EnvelopeLocks.h"

#include "tray/IconList.h"

#include <algorithm>

void CEnvelopeLocks::BuildLockedIconList(const CItemList& icons)
{
    locked.clear();
    ForEachIcon(icons,
                [this](CTrayIcon& icon)
                {
                    if (icon.PromptEnvelopeHeaders != 0 || icon.PromptEnvelopeActions != 0)
                        locked.push_back(&icon);
                });
}

EnvelopeLockState CEnvelopeLocks::GetLockState(const char* account) const
{
    for (const CTrayIcon* icon : locked)
    {
        if (icon->IncludesAccount(account))
            return icon->PromptEnvelopeHeaders != 0 ? HeadersLocked : ActionsLocked;
    }
    return Unlocked;
}

void CEnvelopeLocks::ForgetIconsOf(const char* account)
{
    // The whole icon goes: one that covers accounts A and B stops guarding B too once A is
    // unlocked. This invalidates iterators, so UnlockAccount returns right after it.
    locked.erase(std::remove_if(locked.begin(), locked.end(),
                                [account](const CTrayIcon* icon) { return icon->IncludesAccount(account); }),
                 locked.end());
}
