// The notification rules: a condition that picks out messages, the action
// taken on them and how the user is told, and the default notification that
// applies to every new message and also keeps the envelope window's settings.
#ifndef QUORBINET_NOTIFY_NOTIFICATION_H
#define QUORBINET_NOTIFY_NOTIFICATION_H

#include "settings/ItemList.h"
#include "settings/SettingsStore.h"
#include "settings/StoredFont.h"

#include <cstddef>
#include <cstdint>

class CMessageInfo;

constexpr std::size_t kRuleAccountTextSize = 60;
constexpr std::size_t kRuleConditionTextSize = 50;
constexpr std::size_t kRuleDisplayNameSize = 60;
// The buffers the stored heap texts are read with, terminator included.
constexpr std::size_t kRuleNotifyTextSize = 260;
constexpr std::size_t kRuleActionTextSize = 1025;
constexpr int kEnvelopeColumns = 5;

// A test's operator: its position in the pages' list plus one.
enum NotifyOperator : std::uint32_t
{
    OperatorOff = 0,
    OperatorEquals = 1,
    OperatorStartsWith = 2,
    OperatorContains = 3,
    OperatorDoesNotContain = 4,
};

enum NotifyActionType : std::uint32_t
{
    ActionNone = 0,
    ActionForward = 1,
    ActionReply = 2,
    ActionDelete = 3,
    ActionPrint = 4,
};

// Whether field passes the test op with the condition text, letters A to Z
// equal to a to z. An operator the pages never store fails every field, so
// that a damaged rule picks out nothing rather than everything.
bool PassesOperator(std::uint32_t op, const char* field, const char* text);

class CNotifyCondition
{
  public:
    virtual ~CNotifyCondition() = default;

    // Every field, the texts whole.
    void CopyFrom(const CNotifyCondition& other);

    std::uint32_t Enabled = 1;
    // 0: any account; 1: the message's account must equal AccountText.
    std::uint32_t AccountCondition = 0;
    char AccountText[kRuleAccountTextSize] = {};
    std::uint32_t AuthorCondition = OperatorOff;
    char AuthorText[kRuleConditionTextSize] = {};
    std::uint32_t SubjectCondition = OperatorOff;
    char SubjectText[kRuleConditionTextSize] = {};
    std::uint32_t TextCondition = OperatorOff;
    char TextText[kRuleConditionTextSize] = {};
    char DisplayName[kRuleDisplayNameSize] = "Custom Notification";
};

// Owns its two texts; each is null or a new[] copy.
class CNotifyAction
{
  public:
    CNotifyAction() = default;
    CNotifyAction(const CNotifyAction&) = delete;
    CNotifyAction& operator=(const CNotifyAction&) = delete;
    virtual ~CNotifyAction();

    // Type and flags, and copies of the texts (null stays null).
    void CopyFrom(const CNotifyAction& other);

    std::uint32_t ActionType = ActionNone;
    // Put before the quoted message in a forward or reply.
    char* ActionText = nullptr;
    // The recipients of a forward, separated by "," or ";".
    char* ActionTo = nullptr;
    std::uint32_t Hide = 0;
    std::uint32_t IncludeOrigText = 1;
};

// One custom rule. Owns its four notification texts, each null or a new[]
// copy.
class CNotification : public CListItem
{
  public:
    CNotification() = default;
    CNotification(const CNotification&) = delete;
    CNotification& operator=(const CNotification&) = delete;
    ~CNotification() override;

    // Open the subkey name of parent, creating it when missing, and read or
    // write the rule there; 0 when it cannot be opened. A value missing on
    // load leaves its field as it was, a heap text becomes the empty text.
    virtual int Load(CSettingsKey& parent, const char* name);
    virtual int Save(CSettingsKey& parent, const char* name) const;
    // The condition, the action and the notification part; the default
    // notification also copies its own fields from another default.
    virtual void CopyFrom(const CNotification& other);

    // NoNotify to RepeatMinutes and copies of the four texts; repeatCount is
    // left alone.
    void CopyNotificationFrom(const CNotification& other);

    // Whether the account, author, subject and text tests all pass; Enabled
    // is the caller's to look at.
    bool Matches(const CMessageInfo& message) const;

    CNotifyCondition condition;
    CNotifyAction action;
    std::uint32_t NoNotify = 0;
    std::uint32_t Beep = 1;
    std::uint32_t Message = 0;
    std::uint32_t MediaFile = 0;
    std::uint32_t OneForEach = 1;
    std::uint32_t Repeat = 0;
    std::uint32_t RepeatMinutes = 0;
    char* MessageBoxText = nullptr;
    char* MediaFilePath = nullptr;
    char* MediaFileParams = nullptr;
    char* MediaFileDir = nullptr;
    // Minutes counted towards the next repeat; never stored or copied.
    std::uint32_t repeatCount = 0;

  protected:
    void ReadValues(const CSettingsKey& key);
    bool WriteValues(CSettingsKey& key) const;
};

class CDefaultNotification : public CNotification
{
  public:
    // The subkey also holds the envelope's values and, below it,
    // "EnvelopeFont"; a missing font subkey leaves the font as it was.
    int Load(CSettingsKey& parent, const char* name) override;
    int Save(CSettingsKey& parent, const char* name) const override;
    void CopyFrom(const CNotification& other) override;

    std::uint32_t Envelope = 1;
    std::uint32_t EnvelopeOnTop = 1;
    CStoredFont envelopeFont;
    std::uint32_t ShowUnread = 0;
    std::uint32_t HideIcon = 0;
    std::uint32_t ShowEnvelopePane = 0;
    std::int32_t EnvelopeColumn[kEnvelopeColumns] = {1, 2, 3, 4, 0};
    std::int32_t EnvelopeColumnVisible[kEnvelopeColumns] = {1, 1, 1, 1, 1};
    std::int32_t EnvelopeWidth[kEnvelopeColumns] = {-1, -1, -1, -1, -1};
    std::int32_t EnvelopeX = -1;
    std::int32_t EnvelopeY = -1;
    std::int32_t EnvelopeW = -1;
    std::int32_t EnvelopeH = -1;

  private:
    void ReadEnvelopeValues(const CSettingsKey& key);
    bool WriteEnvelopeValues(CSettingsKey& key) const;
};

// A new[] copy of text; null for null.
char* DuplicateText(const char* text);
// Replaces *field, freeing the old text, by a copy of text.
void ReplaceText(char*& field, const char* text);

#endif
