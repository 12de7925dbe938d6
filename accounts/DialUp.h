// Dial-up networking for the accounts: what the system offers them (the
// dial-up component and the prompts), the pause between redials, the
// stay-connected prompt's decision and count-down. The account operations
// themselves (GetConnectionState, Dial, HangUp, EnsureConnected) are members
// of CMailAccount.
#ifndef QUORBINET_ACCOUNTS_DIALUP_H
#define QUORBINET_ACCOUNTS_DIALUP_H

#include "base/OwnerWindow.h"

#include <cstdint>

// The dial-up component as the accounts use it. A call that fails returns
// false after the component's description of the failure went to the
// activity log as an error.
class CDialUpComponent
{
  public:
    virtual ~CDialUpComponent() = default;
    // Selects the entry and credentials that the calls below act on.
    virtual bool SetEntry(const char* entry, const char* user, const char* password, const char* domain) = 0;
    virtual bool IsConnected(bool& connected) = 0;
    // True when the selected entry is connected now.
    virtual bool Dial() = 0;
    virtual bool HangUp() = 0;
    // Whether any dial-up connection is up; needs no entry.
    virtual bool IsAnyConnected(bool& connected) = 0;
};

// What dial-up needs of the system it runs on.
class CDialUpSystem
{
  public:
    virtual ~CDialUpSystem() = default;
    // The component, created on first need; null when it is absent.
    virtual CDialUpComponent* Component() = 0;
    // Asks whether to dial entry now for a command; true for OK.
    virtual bool ConfirmDial(OwnerWindow owner, const char* caption, const char* entry) = 0;
    // Tells that the command's connection could not be made.
    virtual void ReportUnableToConnect(OwnerWindow owner, const char* caption) = 0;
    // The "Stay Connected" dialog, counting down from seconds; true when the
    // user chose to stay connected.
    virtual bool PromptStayConnected(OwnerWindow owner, std::int32_t seconds, const char* entry) = 0;
};

// Dial-up goes through system from now on: the Windows program puts in its
// own (accounts/DialComponent.h), tests theirs. Null, as at the start, is a
// system without dial-up: no component, every question answered no. Returns
// the one in use before.
CDialUpSystem* UseDialUpSystem(CDialUpSystem* system);

// The one in use.
CDialUpSystem& DialUp();

// The pause before a redial: returns after seconds, or as soon as the
// program's waits are abandoned; meanwhile the thread's other work runs
// (base/NetworkWait.h). Tests put their own in; returns the one it replaces.
using RedialPause = void (*)(std::int32_t seconds);
void WaitToRedial(std::int32_t seconds);
RedialPause UseRedialPause(RedialPause pause);

// The values of StayConnectedOption.
enum StayConnectedOptionValue : std::int32_t
{
    StayIfNewMail = 0,
    StayAlways = 1,
    StayNever = 2,
};

// After a check that dialled: nonzero when the connection to entry is to stay
// up. Option StayIfNewMail without new mail and StayNever hang up; an unknown
// option stays; with a prompt of no seconds it stays without asking, else the
// user decides in the "Stay Connected" dialog.
int AskStayConnected(OwnerWindow owner, std::int32_t newCount, std::int32_t option, std::int32_t seconds,
                     const char* entry);

// The stay-connected prompt's count-down, one tick a second.
class CCountdown
{
  public:
    explicit CCountdown(std::int32_t seconds) : left(seconds > 0 ? seconds : 0) {}
    // One second passed; true when none is left.
    bool Tick();
    std::int32_t SecondsLeft() const { return left; }
    // "%d seconds", as the dialog shows the time left.
    void Format(char* text, int size) const;

  private:
    std::int32_t left;
};

#endif
