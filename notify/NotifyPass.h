// The notification pass: after a check, on "&Notify Again" and on a due
// repeat, every new message is announced by the first enabled rule that
// matches it, by the default notification, by both or by neither; the icons'
// counts are rebuilt on the way and the icons are set alerting or
// acknowledged. Also the acknowledgement and the minute timer that repeats
// notifications.
//
// The walk and its decisions are portable; what the user sees or hears, and
// the actions on the servers, go through a CNotifyPlatform.
#ifndef QUORBINET_NOTIFY_NOTIFYPASS_H
#define QUORBINET_NOTIFY_NOTIFYPASS_H

#include "notify/NotificationSet.h"

class CMailAccount;
class CMessageInfo;
class CMessageList;

// What the pass asks of the windows, the sound and the mail servers.
class CNotifyPlatform
{
  public:
    virtual ~CNotifyPlatform() = default;

    // The default beep (MB_OK).
    virtual void Beep() = 0;
    // A pass starts: its notification windows cascade from the top left
    // quarter of the screen again.
    virtual void RestartCascade() = 0;
    // A notification window for the message with templ expanded in it;
    // false when it could not be created.
    virtual bool ShowNotificationWindow(const CMessageInfo& message, const char* templ) = 0;
    // params is null or already expanded.
    virtual void PlayMediaFile(const char* file, const char* params, const char* dir) = 0;
    virtual bool IsEnvelopeOpen() = 0;
    // Opens the envelope window, or refreshes and raises the open one.
    virtual void ShowEnvelope() = 0;
    // The actions of a rule, all quiet: failures go to the activity log.
    virtual void ReplyOrForward(CMailAccount& account, const CMessageInfo& message, const char* prefix,
                                const char* recipients, const char* text, int quote) = 0;
    virtual void DeleteOnServer(CMailAccount& account, const CMessageInfo& message) = 0;
    virtual void PrintMessage(const CMessageInfo& message) = 0;
    // The minute timer of the repeats.
    virtual void StartRepeatTimer() = 0;
    virtual void StopRepeatTimer() = 0;
};

// The platform every operation below works through, for the program's whole
// run; while none is set, nothing is shown, played, sent or timed.
void SetNotifyPlatform(CNotifyPlatform* platform);

// The pass over messages with g_notifications, g_icons and g_accounts. again:
// "&Notify Again", every announced message once more, without the actions.
// repeat: the minute timer found a rule or the default notification due.
void NotifyNewMail(CMessageList& messages, int again, int repeat);

// The first enabled rule of the set that matches the message notifies it
// (notified 1) unless it has NoNotify; its beep, window, media and Hide run
// unless a repeat finds it not due, its action only outside a repeat for a
// message announced for the first time. Whether a rule matched.
bool ApplyRules(const CNotificationSet& set, CMessageInfo& message, int& notified, int repeat,
                bool firstAnnouncement);

// 1: the icons stop alerting, the repeats stop, and new messages count as
// announced. 0: the icons with new mail start alerting.
void Acknowledge(int flag);

// After a check that found new mail: the minute timer starts when anything
// repeats and it does not run yet, and only messages received at or after
// start are repeated; a running timer keeps its start.
void StartRepeatTimer(const char* start);
void StopRepeatTimer();
// One minute more for every repeating rule and the default notification;
// nonzero when one of them has reached its interval, which starts it again.
int RepeatTick();
// Every rule's minutes back to 0; the default notification keeps counting.
void ResetRepeatCounters();

#endif
