// The icons that guard the envelope's messages with their password, for as
// long as the password has not been given in this envelope window's life.
#ifndef QUORBINET_ENVELOPE_ENVELOPELOCKS_H
#define QUORBINET_ENVELOPE_ENVELOPELOCKS_H

#include "envelope/EnvelopeColumns.h"
#include "tray/TrayIcon.h"

#include <vector>

// Holds references; the icon list owns the icons and outlives the window.
class CEnvelopeLocks
{
  public:
    // Every icon of the list that guards envelope headers or actions.
    void BuildLockedIconList(const CItemList& icons);
    void Clear() { locked.clear(); }

    // Decided by the first guarding icon that includes the account.
    EnvelopeLockState GetLockState(const char* account) const;

    // Asks each guarding icon of the account for its password, in list
    // order, until one is given (askPassword(icon) true): then every icon of
    // the account is unlocked, changed is set, and the result is 1. 0 when
    // every prompt was refused.
    template <typename AskPassword>
    int UnlockAccount(const char* account, AskPassword askPassword, int& changed)
    {
        for (CTrayIcon* icon : locked)
        {
            if (icon->IncludesAccount(account) && askPassword(*icon))
            {
                changed = 1;
                ForgetIconsOf(account);
                return 1;
            }
        }
        return 0;
    }

  private:
    void ForgetIconsOf(const char* account);

    std::vector<CTrayIcon*> locked;
};

#endif
