#include "accounts/DialUp.h"

#include "accounts/MailAccount.h"
#include "base/ActivityLog.h"
#include "base/NetworkWait.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

namespace
{

// No dial-up networking to reach: an account that needs dial-up is never
// connected, and nothing is asked.
class CNoDialUp final : public CDialUpSystem
{
  public:
    CDialUpComponent* Component() override { return nullptr; }
    bool ConfirmDial(OwnerWindow owner, const char* caption, const char* entry) override { return false; }
    void ReportUnableToConnect(OwnerWindow owner, const char* caption) override {}
    bool PromptStayConnected(OwnerWindow owner, std::int32_t seconds, const char* entry) override
    {
        return false;
    }
};

CNoDialUp g_noDialUp;
CDialUpSystem* g_dialUp = nullptr;
RedialPause g_redialPause = WaitToRedial;

// The ranges the Connection page allows. A stored value outside them would
// make a dial loop of thousands of tries or a pause of days.
constexpr std::int32_t kMostRedials = 10;
constexpr std::int32_t kMostRedialMinutes = 59;
constexpr std::int32_t kMostRedialSeconds = 59;

// How often a redial pause lets the thread's other work run.
constexpr auto kPauseSlice = std::chrono::milliseconds(100);

std::int32_t Clamped(std::int32_t value, std::int32_t most)
{
    return std::min(std::max(value, std::int32_t{0}), most);
}

// prefix followed by the entry: "Dialing %s", "Hanging up %s".
void LogWithEntry(const char* prefix, const char* entry)
{
    char line[sizeof CLogEntry::text];
    std::snprintf(line, sizeof line, "%s %s", prefix, entry);
    g_activityLog.Add(line);
}

// The dials one Dial makes at most.
std::int32_t DialTries(const CDialSettings& dial, int singleTry)
{
    if (dial.RedialWhenBusy == 0 || singleTry)
        return 1;
    return Clamped(dial.RedialTries, kMostRedials) + 1;
}

std::int32_t RedialPauseSeconds(const CDialSettings& dial)
{
    return Clamped(dial.RedialMinutes, kMostRedialMinutes) * 60 +
           Clamped(dial.RedialSeconds, kMostRedialSeconds);
}

bool SelectEntry(CDialUpComponent& component, const CDialSettings& dial)
{
    return component.SetEntry(dial.RasEntry, dial.RasUser, dial.RasPassword, dial.RasDomain);
}

} // namespace

CDialUpSystem* UseDialUpSystem(CDialUpSystem* system)
{
    CDialUpSystem* const previous = g_dialUp;
    g_dialUp = system;
    return previous;
}

CDialUpSystem& DialUp()
{
    return g_dialUp != nullptr ? *g_dialUp : g_noDialUp;
}

void WaitToRedial(std::int32_t seconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!AreWaitsAbandoned())
    {
        const auto now = std::chrono::steady_clock::now();
        if (now >= end)
            return;
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(end - now, kPauseSlice));
        if (CWaitHook* hook = InstalledWaitHook())
            hook->RunPendingWork();
    }
}

RedialPause UseRedialPause(RedialPause pause)
{
    const RedialPause previous = g_redialPause;
    g_redialPause = pause;
    return previous;
}

int AskStayConnected(OwnerWindow owner, std::int32_t newCount, std::int32_t option, std::int32_t seconds,
                     const char* entry)
{
    switch (option)
    {
    case StayIfNewMail:
        if (newCount <= 0)
            return 0;
        break;
    case StayNever:
        return 0;
    case StayAlways:
        break;
    default:
        return 1;
    }
    if (seconds <= 0)
        return 1;
    return DialUp().PromptStayConnected(owner, seconds, entry) ? 1 : 0;
}

bool CCountdown::Tick()
{
    if (left > 0)
        --left;
    return left == 0;
}

void CCountdown::Format(char* text, int size) const
{
    std::snprintf(text, static_cast<std::size_t>(size), "%d seconds", static_cast<int>(left));
}

int CMailAccount::GetConnectionState(int* usesDialUp, int* connected)
{
    *usesDialUp = 0;
    *connected = 0;
    if (dialSettings.ConnectionType == 0)
        return 1;
    *usesDialUp = 1;
    CDialUpComponent* component = DialUp().Component();
    if (component == nullptr)
        return 1;
    bool up = false;
    const bool answered = DialOption == DialCheckIfAnyConnected
                              ? component->IsAnyConnected(up)
                              : SelectEntry(*component, dialSettings) && component->IsConnected(up);
    *connected = up ? 1 : 0;
    return answered ? 1 : 0;
}

// Before each dial the entry is asked again: a connection that came up by
// itself meanwhile (someone else dialled it) ends the loop, not dialled here.
int CMailAccount::Dial(int* connected, int* dialledHere, int singleTry)
{
    if (dialSettings.ConnectionType == 0)
    {
        *connected = 1;
        *dialledHere = 0;
        return 1;
    }
    if (*connected)
        return 1;
    if (DialOption != DialBeforeChecking)
        return 0;
    CDialUpComponent* component = DialUp().Component();
    if (component == nullptr)
        return 1;
    if (!SelectEntry(*component, dialSettings))
        return 0;
    for (std::int32_t triesLeft = DialTries(dialSettings, singleTry); triesLeft > 0 && !*connected;
         --triesLeft)
    {
        bool upAlready = false;
        component->IsConnected(upAlready);
        if (upAlready)
        {
            *connected = 1;
            *dialledHere = 0;
            break;
        }
        LogWithEntry("Dialing", dialSettings.RasEntry);
        if (component->Dial())
        {
            *connected = 1;
            *dialledHere = 1;
            break;
        }
        if (triesLeft == 1 || AreWaitsAbandoned())
            break;
        g_activityLog.Add("Waiting to redial");
        g_redialPause(RedialPauseSeconds(dialSettings));
    }
    return *connected ? 1 : 0;
}

// The component hangs up the entry selected last, which another account may
// have changed since this one dialled: select this account's entry first.
void CMailAccount::HangUp()
{
    LogWithEntry("Hanging up", dialSettings.RasEntry);
    CDialUpComponent* component = DialUp().Component();
    if (component != nullptr && SelectEntry(*component, dialSettings))
        component->HangUp();
}

int CMailAccount::EnsureConnected(OwnerWindow owner, const char* caption)
{
    int usesDialUp = 0;
    int connected = 0;
    GetConnectionState(&usesDialUp, &connected);
    if (!usesDialUp || connected)
        return 1;
    CDialUpSystem& system = DialUp();
    if (!system.ConfirmDial(owner, caption, dialSettings.RasEntry))
        return 0;
    int dialledHere = 0;
    if (Dial(&connected, &dialledHere, 1) && connected)
        return 1;
    system.ReportUnableToConnect(owner, caption);
    return 0;
}
