/*
 * Holds a rule's data and its behaviour: matching a message, copying, and loading from and saving
 * to a settings key. A CNotification joins a condition with fixed text arrays, an action and the
 * notification's own values; the latter two own heap texts, which are replaced through ReplaceText
 * and freed in the destructors. CDefaultNotification adds the envelope window's values and keeps
 * them in the same key. The value names are the storage format, so the reading and writing
 * functions must use the same ones.
 */
#include "notify/Notification.h"

#include "protocols/MessageInfo.h"

#include <cstring>
#include <string>

namespace
{

// Only A to Z fold: the ANSI letters beyond them differ by code page.
char FoldCase(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Whether field holds text at its start, the first count characters compared.
bool SameStart(const char* field, const char* text, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i)
    {
        // A text that ends early differs here from the other's next character, so the loop does
        // not run past either terminator.
        if (FoldCase(field[i]) != FoldCase(text[i]))
            return false;
        if (field[i] == '\0')
            return true;
    }
    return true;
}

bool EqualsNoCase(const char* field, const char* text)
{
    // The lengths are compared first, because SameStart alone would accept a field that goes on
    // after the text.
    return std::strlen(field) == std::strlen(text) && SameStart(field, text, std::strlen(text));
}

bool StartsWithNoCase(const char* field, const char* text)
{
    const std::size_t length = std::strlen(text);
    // An empty text has length 0 and so is found at the start of any field, even an empty one.
    return std::strlen(field) >= length && SameStart(field, text, length);
}

// An empty field holds nothing, not even the empty text.
bool ContainsNoCase(const char* field, const char* text)
{
    const std::size_t length = std::strlen(text);
    // Tries each position in turn: in "Re: Hello" the text "hello" is found at offset 4. The
    // length check skips positions with too few characters left.
    for (const char* at = field; *at != '\0'; ++at)
    {
        if (std::strlen(at) >= length && SameStart(at, text, length))
            return true;
    }
    return false;
}

void ReadHeapText(const CSettingsKey& key, const char* name, char*& field, std::size_t bufferSize)
{
    // A fresh zeroed buffer, so nothing of the field's former text is carried over. The field is
    // not null afterwards, even when the value is empty.
    std::string buffer(bufferSize, '\0');
    ReadString(key, name, buffer.data(), bufferSize);
    ReplaceText(field, buffer.c_str());
}

bool WriteHeapText(CSettingsKey& key, const char* name, const char* text)
{
    // Null is written as an empty text, so the difference between the two does not survive saving
    // and loading.
    return WriteString(key, name, text == nullptr ? "" : text);
}

std::string Numbered(const char* name, int number)
{
    // "EnvelopeColumn" and 2 give "EnvelopeColumn2".
    return name + std::to_string(number);
}

} // namespace

// The caller owns the copy and frees it with delete[]. Null stays null, which keeps "no text"
// apart from an empty one.
char* DuplicateText(const char* text)
{
    if (text == nullptr)
        return nullptr;
    const std::size_t size = std::strlen(text) + 1;
    char* copy = new char[size];
    std::memcpy(copy, text, size);
    return copy;
}

void ReplaceText(char*& field, const char* text)
{
    // Copied before the old text is freed, so text may be the field itself or point into it. If
    // the allocation throws, the field keeps its old text.
    char* copy = DuplicateText(text);
    delete[] field;
    field = copy;
}

// Decides one test of a condition. A test that is off passes without looking at the field, while
// an operator outside the known values fails, so a rule with a damaged setting does not match. As
// an empty field contains nothing, "Does not contain" passes for it.
bool PassesOperator(std::uint32_t op, const char* field, const char* text)
{
    switch (op)
    {
    case OperatorOff:
        return true;
    case OperatorEquals:
        return EqualsNoCase(field, text);
    case OperatorStartsWith:
        return StartsWithNoCase(field, text);
    case OperatorContains:
        return ContainsNoCase(field, text);
    case OperatorDoesNotContain:
        return !ContainsNoCase(field, text);
    default:
        return false;
    }
}

void CNotifyCondition::CopyFrom(const CNotifyCondition& other)
{
    Enabled = other.Enabled;
    AccountCondition = other.AccountCondition;
    // The arrays are copied whole, including what follows the terminator; both sides have the same
    // type and so the same size.
    std::memcpy(AccountText, other.AccountText, sizeof AccountText);
    AuthorCondition = other.AuthorCondition;
    std::memcpy(AuthorText, other.AuthorText, sizeof AuthorText);
    SubjectCondition = other.SubjectCondition;
    std::memcpy(SubjectText, other.SubjectText, sizeof SubjectText);
    TextCondition = other.TextCondition;
    std::memcpy(TextText, other.TextText, sizeof TextText);
    std::memcpy(DisplayName, other.DisplayName, sizeof DisplayName);
}

CNotifyAction::~CNotifyAction()
{
    // The action owns its texts, so any pointer stored in these fields must come from new[], as
    // ReplaceText's does, or be null.
    delete[] ActionText;
    delete[] ActionTo;
}

void CNotifyAction::CopyFrom(const CNotifyAction& other)
{
    ActionType = other.ActionType;
    Hide = other.Hide;
    IncludeOrigText = other.IncludeOrigText;
    if (&other == this)
        return;
    // Each side keeps a copy of its own. Copying the pointers instead would make both destructors
    // free the same memory.
    ReplaceText(ActionText, other.ActionText);
    ReplaceText(ActionTo, other.ActionTo);
}

CNotification::~CNotification()
{
    delete[] MessageBoxText;
    delete[] MediaFilePath;
    delete[] MediaFileParams;
    delete[] MediaFileDir;
}

// Copies only how the user is notified; the condition and the action stay as they are. CopyFrom
// adds those two.
void CNotification::CopyNotificationFrom(const CNotification& other)
{
    NoNotify = other.NoNotify;
    Beep = other.Beep;
    Message = other.Message;
    MediaFile = other.MediaFile;
    OneForEach = other.OneForEach;
    Repeat = other.Repeat;
    RepeatMinutes = other.RepeatMinutes;
    // The plain values are unchanged by copying onto themselves; the return spares the texts a
    // needless new allocation.
    if (&other == this)
        return;
    ReplaceText(MessageBoxText, other.MessageBoxText);
    ReplaceText(MediaFilePath, other.MediaFilePath);
    ReplaceText(MediaFileParams, other.MediaFileParams);
    ReplaceText(MediaFileDir, other.MediaFileDir);
}

void CNotification::CopyFrom(const CNotification& other)
{
    condition.CopyFrom(other.condition);
    action.CopyFrom(other.action);
    CopyNotificationFrom(other);
}

// Every test must pass, so a rule whose tests are all off matches any message. Enabled is not
// looked at here. The account must equal the stored name as a whole, with the letters A to Z
// compared without case. A checked author or subject test needs a text that is not null; only the
// message's text may be null, and it then counts as empty.
bool CNotification::Matches(const CMessageInfo& message) const
{
    const bool account =
        condition.AccountCondition == 0 || EqualsNoCase(message.account, condition.AccountText);
    return account && PassesOperator(condition.AuthorCondition, message.author, condition.AuthorText) &&
           PassesOperator(condition.SubjectCondition, message.subject, condition.SubjectText) &&
           PassesOperator(condition.TextCondition, message.text == nullptr ? "" : message.text,
                          condition.TextText);
}

// Reads the condition and the action from the same key as the notification, without a subkey for
// each. A new value needs a line here, one in WriteValues and one in the matching CopyFrom, or it
// is lost on saving, loading or editing.
void CNotification::ReadValues(const CSettingsKey& key)
{
    ReadHeapText(key, "MessageBoxText", MessageBoxText, kRuleNotifyTextSize);
    ReadHeapText(key, "MediaFilePath", MediaFilePath, kRuleNotifyTextSize);
    ReadHeapText(key, "MediaFileParams", MediaFileParams, kRuleNotifyTextSize);
    ReadHeapText(key, "MediaFileDir", MediaFileDir, kRuleNotifyTextSize);
    ReadDword(key, "NoNotify", NoNotify);
    ReadDword(key, "Beep", Beep);
    ReadDword(key, "Message", Message);
    ReadDword(key, "MediaFile", MediaFile);
    ReadDword(key, "OneForEach", OneForEach);
    ReadDword(key, "Repeat", Repeat);
    ReadDword(key, "RepeatMinutes", RepeatMinutes);
    ReadDword(key, "ActionType", action.ActionType);
    // The action's texts have their own size limit, which the text boxes of the action page use as
    // well.
    ReadHeapText(key, "ActionText", action.ActionText, kRuleActionTextSize);
    ReadHeapText(key, "ActionTo", action.ActionTo, kRuleActionTextSize);
    ReadDword(key, "Hide", action.Hide);
    ReadDword(key, "IncludeOrigText", action.IncludeOrigText);
    ReadDword(key, "Enabled", condition.Enabled);
    ReadDword(key, "AccountCondition", condition.AccountCondition);
    ReadDword(key, "AuthorCondition", condition.AuthorCondition);
    ReadDword(key, "SubjectCondition", condition.SubjectCondition);
    ReadDword(key, "TextCondition", condition.TextCondition);
    ReadText(key, "DisplayName", condition.DisplayName);
    ReadText(key, "AccountText", condition.AccountText);
    ReadText(key, "AuthorText", condition.AuthorText);
    ReadText(key, "SubjectText", condition.SubjectText);
    ReadText(key, "TextText", condition.TextText);
}

bool CNotification::WriteValues(CSettingsKey& key) const
{
    // A braced list is evaluated from left to right, and every value is
    // written even after a failure.
    const bool written[] = {
        WriteHeapText(key, "MessageBoxText", MessageBoxText),
        WriteHeapText(key, "MediaFilePath", MediaFilePath),
        WriteHeapText(key, "MediaFileParams", MediaFileParams),
        WriteHeapText(key, "MediaFileDir", MediaFileDir),
        WriteDword(key, "NoNotify", NoNotify),
        WriteDword(key, "Beep", Beep),
        WriteDword(key, "Message", Message),
        WriteDword(key, "MediaFile", MediaFile),
        WriteDword(key, "OneForEach", OneForEach),
        WriteDword(key, "Repeat", Repeat),
        WriteDword(key, "RepeatMinutes", RepeatMinutes),
        WriteDword(key, "ActionType", action.ActionType),
        WriteHeapText(key, "ActionText", action.ActionText),
        WriteHeapText(key, "ActionTo", action.ActionTo),
        WriteDword(key, "Hide", action.Hide),
        WriteDword(key, "IncludeOrigText", action.IncludeOrigText),
        WriteDword(key, "Enabled", condition.Enabled),
        WriteDword(key, "AccountCondition", condition.AccountCondition),
        WriteDword(key, "AuthorCondition", condition.AuthorCondition),
        WriteDword(key, "SubjectCondition", condition.SubjectCondition),
        WriteDword(key, "TextCondition", condition.TextCondition),
        WriteString(key, "DisplayName", condition.DisplayName),
        WriteString(key, "AccountText", condition.AccountText),
        WriteString(key, "AuthorText", condition.AuthorText),
        WriteString(key, "SubjectText", condition.SubjectText),
        WriteString(key, "TextText", condition.TextText),
    };
    // One failed write makes the whole result false, though the values after it have been written.
    for (const bool ok : written)
        if (!ok)
            return false;
    return true;
}

// Returns 0 only when the subkey cannot be opened; the members then keep their values.
int CNotification::Load(CSettingsKey& parent, const char* name)
{
    const auto key = parent.OpenSubkey(name, true);
    if (key == nullptr)
        return 0;
    ReadValues(*key);
    return 1;
}

int CNotification::Save(CSettingsKey& parent, const char* name) const
{
    const auto key = parent.OpenSubkey(name, true);
    if (key == nullptr)
        return 0;
    WriteValues(*key);
    return 1;
}

// Reads the envelope window's options, position, size and columns. Each column has three values
// whose names end in its index, counted from 0, so changing the order of the columns would give
// stored values to other columns.
void CDefaultNotification::ReadEnvelopeValues(const CSettingsKey& key)
{
    ReadDword(key, "Envelope", Envelope);
    ReadDword(key, "EnvelopeOnTop", EnvelopeOnTop);
    ReadDword(key, "ShowUnread", ShowUnread);
    ReadDword(key, "HideIcon", HideIcon);
    ReadDword(key, "ShowEnvelopePane", ShowEnvelopePane);
    ReadNumber(key, "EnvelopeX", EnvelopeX);
    ReadNumber(key, "EnvelopeY", EnvelopeY);
    ReadNumber(key, "EnvelopeW", EnvelopeW);
    ReadNumber(key, "EnvelopeH", EnvelopeH);
    for (int i = 0; i < kEnvelopeColumns; ++i)
    {
        ReadNumber(key, Numbered("EnvelopeColumn", i).c_str(), EnvelopeColumn[i]);
        ReadNumber(key, Numbered("EnvelopeColumnVisible", i).c_str(), EnvelopeColumnVisible[i]);
        ReadNumber(key, Numbered("EnvelopeWidth", i).c_str(), EnvelopeWidth[i]);
    }
}

bool CDefaultNotification::WriteEnvelopeValues(CSettingsKey& key) const
{
    bool written = WriteDword(key, "Envelope", Envelope);
    // Unlike &&, &= still calls the function on its right after a failure, so each value is
    // written.
    written &= WriteDword(key, "EnvelopeOnTop", EnvelopeOnTop);
    written &= WriteDword(key, "ShowUnread", ShowUnread);
    written &= WriteDword(key, "HideIcon", HideIcon);
    written &= WriteDword(key, "ShowEnvelopePane", ShowEnvelopePane);
    written &= WriteNumber(key, "EnvelopeX", EnvelopeX);
    written &= WriteNumber(key, "EnvelopeY", EnvelopeY);
    written &= WriteNumber(key, "EnvelopeW", EnvelopeW);
    written &= WriteNumber(key, "EnvelopeH", EnvelopeH);
    for (int i = 0; i < kEnvelopeColumns; ++i)
    {
        written &= WriteNumber(key, Numbered("EnvelopeColumn", i).c_str(), EnvelopeColumn[i]);
        written &= WriteNumber(key, Numbered("EnvelopeColumnVisible", i).c_str(), EnvelopeColumnVisible[i]);
        written &= WriteNumber(key, Numbered("EnvelopeWidth", i).c_str(), EnvelopeWidth[i]);
    }
    return written;
}

int CDefaultNotification::Load(CSettingsKey& parent, const char* name)
{
    const auto key = parent.OpenSubkey(name, true);
    if (key == nullptr)
        return 0;
    ReadValues(*key);
    ReadEnvelopeValues(*key);
    // The font has a subkey of its own. If that cannot be opened, the current font stays and the
    // load still counts as done.
    if (const auto font = key->OpenSubkey("EnvelopeFont", false))
        ReadFont(*font, envelopeFont);
    return 1;
}

int CDefaultNotification::Save(CSettingsKey& parent, const char* name) const
{
    const auto key = parent.OpenSubkey(name, true);
    if (key == nullptr)
        return 0;
    // The shared values and the envelope's go into one key, so their names must not collide.
    WriteValues(*key);
    WriteEnvelopeValues(*key);
    if (const auto font = key->OpenSubkey("EnvelopeFont", true))
        WriteFont(*font, envelopeFont);
    return 1;
}

// Accepts any notification. From a plain CNotification only the shared part is taken and the
// envelope's values stay; from another CDefaultNotification those are copied too.
void CDefaultNotification::CopyFrom(const CNotification& other)
{
    CNotification::CopyFrom(other);
    // The pointer form of dynamic_cast gives null for a source of another type instead of
    // throwing.
    const auto* envelope = dynamic_cast<const CDefaultNotification*>(&other);
    if (envelope == nullptr || envelope == this)
        return;
    Envelope = envelope->Envelope;
    EnvelopeOnTop = envelope->EnvelopeOnTop;
    envelopeFont = envelope->envelopeFont;
    ShowUnread = envelope->ShowUnread;
    HideIcon = envelope->HideIcon;
    ShowEnvelopePane = envelope->ShowEnvelopePane;
    std::memcpy(EnvelopeColumn, envelope->EnvelopeColumn, sizeof EnvelopeColumn);
    std::memcpy(EnvelopeColumnVisible, envelope->EnvelopeColumnVisible, sizeof EnvelopeColumnVisible);
    std::memcpy(EnvelopeWidth, envelope->EnvelopeWidth, sizeof EnvelopeWidth);
    EnvelopeX = envelope->EnvelopeX;
    EnvelopeY = envelope->EnvelopeY;
    EnvelopeW = envelope->EnvelopeW;
    EnvelopeH = envelope->EnvelopeH;
}
