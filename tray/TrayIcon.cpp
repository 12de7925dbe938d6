/*
 * Keeps the state of an icon group and works out what it shows. The mail counts, the blink fields
 * and the caller's conditions go into ChooseImage, and BuildTip uses that choice to decide whether
 * failed accounts belong in the text. SetAcknowledged and ToggleBlink drive the blinking that
 * ChooseImage reads. Accounts are held by name, as texts the icon allocates, and looked up in the
 * caller's list when needed. Load and Save move the fields from and to a settings key, and the two
 * copy methods carry them between icons.
 */
#include "tray/TrayIcon.h"

#include "accounts/AccountList.h"
#include "base/ActivityLog.h"
#include "base/TextHelpers.h"
#include "resources/resource.h"
#include "settings/NumberedSet.h"

#include <string>
#include <strings.h>

namespace
{

// Ids are given out anew at every start and never stored.
std::uint32_t g_nextIconId = 1;

// IconColor's stand-in for silver.
constexpr std::uint32_t kStoredSilver = 0xFFFFFFFF;

// Indexed by MouseAction, so the order must follow that enum.
constexpr unsigned kMouseCommands[] = {
    IDM_RUN_MAIL_PROGRAM, IDM_COMPOSE_MESSAGE, IDM_ENVELOPE_INFORMATION, IDM_CHECK_NOW, IDM_ACCOUNTS,
    IDM_OPTIONS,          IDM_VIEW_LOG,
};

// The counts part of the tip.
std::string CountsText(const CTrayIcon& icon)
{
    if (icon.ShowUnread)
    {
        const std::string unread = icon.unreadCount != 0 ? std::to_string(icon.unreadCount) : "No";
        if (icon.newCount <= 0)
            return "No new mail, " + unread + " unread";
        return std::to_string(icon.newCount) + " new, " + unread + " unread";
    }
    if (icon.newCount == 1)
        return "You have 1 new message.";
    if (icon.newCount > 1)
        return "You have " + std::to_string(icon.newCount) + " new messages.";
    return "No new mail.";
}

CIconColour ColourOfStoredValue(std::uint32_t value)
{
    // Tested before the split, which would turn 0xFFFFFFFF into 255, 255, 255, that is white.
    if (value == kStoredSilver)
        return kSilver;
    return CIconColour{static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 8),
                       static_cast<std::uint8_t>(value), 0};
}

std::uint32_t StoredValueOfColour(CIconColour colour)
{
    return colour.red | colour.green << 8 | colour.blue << 16;
}

// How the error lines about the icon's password name the icon.
std::string PasswordOwner(const char* name)
{
    return std::string("the icon ") + name;
}

// What the tip of an icon in its error state adds: which of its accounts
// failed in the last check.
std::string FailureText(const CTrayIcon& icon, const std::vector<std::string>& failed)
{
    // With Home, Work and Shop failed and an icon that shows Home and Shop, this becomes "Home,
    // Shop". It stays empty when none of the failed accounts is the icon's, and the tip then gets
    // no failure sentence.
    std::string names;
    for (const std::string& name : failed)
    {
        if (icon.IncludesAccount(name.c_str()))
            names += (names.empty() ? "" : ", ") + name;
    }
    if (names.empty())
        return "";
    return "The last check of " + names + " failed.";
}

// The names of the accounts an icon shows, when it does not show them all.
constexpr CNumberedSet kAccountNameSet{"Accounts", "Account", 0, nullptr, "Accounts"};

} // namespace

unsigned CommandForMouseAction(std::int32_t action)
{
    // The fields are read from the settings and can hold any number. The table has entries 0 to 6,
    // so -1 and 7 both take this way out. The cast keeps the comparison signed.
    if (action < 0 || action >= static_cast<std::int32_t>(sizeof kMouseCommands / sizeof kMouseCommands[0]))
        return IDM_RUN_MAIL_PROGRAM;
    return kMouseCommands[action];
}

// Ids start at 1, which leaves 0 for kNoTrayIcon. An icon filled by CopyFrom or CopyGeneralFrom
// gives up this new id for that of its source, so shell calls on either address the same taskbar
// icon.
CTrayIcon::CTrayIcon() : id(g_nextIconId++) {}

CTrayIcon::~CTrayIcon()
{
    ClearAccountNames();
}

// Builds the text from the inside out: counts or "Suspended.", then the failure sentence, then the
// name and last the mailbox label in front. For an icon named Work with 2 new messages, ShowUnread
// set and 5 unread, the result is "[Work] 2 new, 5 unread". The end is what gets lost when the
// whole is too long for tip.
void CTrayIcon::BuildTip(const CTrayConditions& conditions)
{
    std::string text = conditions.suspended ? "Suspended." : CountsText(*this);
    // Asking ChooseImage keeps text and image in step: an icon with new mail does not get the
    // error image, and so names no failed accounts either.
    if (ChooseImage(conditions) == TrayImageError && conditions.failedAccounts != nullptr)
    {
        const std::string failure = FailureText(*this, *conditions.failedAccounts);
        // The counts text ends in a full stop only without ShowUnread, so the joint differs: "No
        // new mail. The last check..." but "No new mail, 5 unread. The last check...". text is
        // never empty here, as back() requires.
        if (!failure.empty())
            text += (text.back() == '.' ? " " : ". ") + failure;
    }
    if (ShowName)
        text = "[" + std::string(Name) + "] " + text;
    // mailboxLabel must not be null; an empty text stands for no label.
    if (conditions.mailboxLabel[0] != '\0')
        text = conditions.mailboxLabel + (": " + text);
    CopyText(tip, text.c_str(), sizeof tip);
}

// Each rule that applies overrides the ones before it.
TrayImage CTrayIcon::ChooseImage(const CTrayConditions& conditions) const
{
    // With no new mail, 4 unread, ShowUnread, suspension and the error flag all set, image goes
    // from normal to unread to suspended and ends as error. With 2 new messages the unread and
    // error rules drop out and it ends as suspended. TrayImageChecking is never chosen here.
    TrayImage image = TrayImageNormal;
    if (newCount > 0)
        image = TrayImageNew;
    if (blinking)
        image = blinkPhase ? TrayImageNewAlternate : TrayImageNew;
    if (newCount <= 0 && unreadCount > 0 && ShowUnread)
        image = TrayImageUnread;
    if (conditions.suspended)
        image = TrayImageSuspended;
    if (newCount <= 0 && conditions.errorFlag)
        image = TrayImageError;
    return image;
}

bool CTrayIcon::IsToBeHidden() const
{
    // Unread mail or an error does not keep the icon visible; only new mail does.
    return newCount <= 0 && HideIconIfNoNew;
}

void CTrayIcon::SetAcknowledged(std::uint32_t flag)
{
    // Stands before the comparison below, so that new mail starts the blinking even when the icon
    // was already unacknowledged.
    if (flag == 0 && newCount > 0)
        blinking = 1;
    if (flag == acknowledged)
        return;
    acknowledged = flag;
    if (flag == 1)
    {
        // Resetting the phase too makes the next blinking start from the plain new-mail image.
        blinking = 0;
        blinkPhase = 0;
    }
}

void CTrayIcon::ToggleBlink()
{
    // The phase flips even while the icon is not blinking; ChooseImage looks at it only when
    // blinking is set.
    if (!acknowledged)
        blinkPhase = !blinkPhase;
}

bool CTrayIcon::IncludesAccount(const char* account) const
{
    // An all-accounts icon says yes to every name, without looking at its list.
    if (AllMailSystems)
        return true;
    for (std::uint32_t i = 0; i < accountNames.GetCount(); ++i)
    {
        if (strcasecmp(AccountNameAt(i), account) == 0)
            return true;
    }
    return false;
}

CMailAccount* CTrayIcon::GetDefaultAccount(const CItemList& accounts) const
{
    return FindAccount(accounts, DefaultAccount);
}

void CTrayIcon::CollectAccounts(const CItemList& accounts, CItemList& collected) const
{
    if (AllMailSystems)
        return;
    // A name without an account still adds an entry, so positions in collected match those in
    // accountNames. The list stores untyped pointers, so the cast to the base class must come
    // before storing for the items to be read back as CListItem.
    for (std::uint32_t i = 0; i < accountNames.GetCount(); ++i)
        collected.AddTail(static_cast<CListItem*>(FindAccount(accounts, AccountNameAt(i))));
}

unsigned CTrayIcon::GetMouseCommand(bool shiftHeld, bool ctrlHeld) const
{
    // With the default fields, Ctrl alone gives action 3, IDM_CHECK_NOW, and Shift with Ctrl gives
    // action 1, IDM_COMPOSE_MESSAGE.
    if (shiftHeld)
        return CommandForMouseAction(ShiftDoubleClickCommand);
    if (ctrlHeld)
        return CommandForMouseAction(CtrlDoubleClickCommand);
    return CommandForMouseAction(DoubleClickCommand);
}

void CTrayIcon::AddAccountName(const char* name)
{
    // Every text gets a buffer of the same size, which ClearAccountNames frees with the matching
    // delete[].
    char* copy = new char[kIconAccountNameSize];
    CopyText(copy, name, kIconAccountNameSize);
    accountNames.AddTail(copy);
}

void CTrayIcon::ClearAccountNames()
{
    // The list knows only untyped pointers, so the texts are freed here, as char arrays, before
    // RemoveAll drops the pointers to them.
    for (std::uint32_t i = 0; i < accountNames.GetCount(); ++i)
        delete[] static_cast<char*>(accountNames.GetAt(i));
    accountNames.RemoveAll();
}

const char* CTrayIcon::AccountNameAt(std::uint32_t index) const
{
    return static_cast<const char*>(accountNames.GetAt(index));
}

void CTrayIcon::CopyFrom(const CTrayIcon& other)
{
    if (&other == this)
        return;
    // Does the larger part; the lines below add what the General page leaves alone.
    CopyGeneralFrom(other);
    PromptRunMailCompose = other.PromptRunMailCompose;
    PromptEnvelopeHeaders = other.PromptEnvelopeHeaders;
    PromptEnvelopeActions = other.PromptEnvelopeActions;
    PromptOptionsAccounts = other.PromptOptionsAccounts;
    CopyText(Password, other.Password, sizeof Password);
    DoubleClickCommand = other.DoubleClickCommand;
    ShiftDoubleClickCommand = other.ShiftDoubleClickCommand;
    CtrlDoubleClickCommand = other.CtrlDoubleClickCommand;
    // Goes along with Password, because Save hands both to WriteSecretOrReport.
    unreadableSecrets = other.unreadableSecrets;
}

void CTrayIcon::CopyGeneralFrom(const CTrayIcon& other)
{
    // Without this check an icon copied to itself would free its names in ClearAccountNames and
    // then find none to copy.
    if (&other == this)
        return;
    id = other.id;
    CopyText(Name, other.Name, sizeof Name);
#ifdef _WIN32
    // Only the handles are copied. LoadIconImages loads shared images, so neither icon has to
    // destroy them.
    for (int i = 0; i < kTrayImageCount; ++i)
        images[i] = other.images[i];
    shownImage = other.shownImage;
#endif
    notInTray = other.notInTray;
    HideIconIfNoNew = other.HideIconIfNoNew;
    newCount = other.newCount;
    unreadCount = other.unreadCount;
    ShowUnread = other.ShowUnread;
    CopyText(tip, other.tip, sizeof tip);
    // What the shell was last given goes along with the id, so that Update on the copy compares
    // with what is really on the taskbar.
    CopyText(shownTip, other.shownTip, sizeof shownTip);
    shownColour = other.shownColour;
    blinkPhase = other.blinkPhase;
    acknowledged = other.acknowledged;
    blinking = other.blinking;
    AllMailSystems = other.AllMailSystems;
    ShowName = other.ShowName;
    colour = other.colour;
    ClearAccountNames();
    for (std::uint32_t i = 0; i < other.accountNames.GetCount(); ++i)
        AddAccountName(other.AccountNameAt(i));
    CopyText(DefaultAccount, other.DefaultAccount, sizeof DefaultAccount);
}

void CTrayIcon::Load(CSettingsKey& key)
{
    ReadDword(key, "HideIconIfNoNew", HideIconIfNoNew);
    ReadDword(key, "ShowUnread", ShowUnread);
    ReadDword(key, "ShowName", ShowName);
    ReadDword(key, "AllMailSystems", AllMailSystems);
    ReadDword(key, "PromptRunMailCompose", PromptRunMailCompose);
    ReadDword(key, "PromptEnvelopeHeaders", PromptEnvelopeHeaders);
    ReadDword(key, "PromptEnvelopeActions", PromptEnvelopeActions);
    ReadNumber(key, "DoubleClickCommand", DoubleClickCommand);
    ReadNumber(key, "ShiftDoubleClickCommand", ShiftDoubleClickCommand);
    ReadNumber(key, "CtrlDoubleClickCommand", CtrlDoubleClickCommand);
    // The starting value makes an icon without a stored IconColor silver.
    std::uint32_t storedColour = kStoredSilver;
    ReadDword(key, "IconColor", storedColour);
    colour = ColourOfStoredValue(storedColour);
    ReadDword(key, "PromptOptionsAccounts", PromptOptionsAccounts);
    ReadText(key, "Name", Name);
    // Name must be read before this, since an error line about the password quotes it.
    ReadSecretOrReport(key, "Password", PasswordOwner(Name).c_str(), Password, sizeof Password,
                       unreadableSecrets);
    ReadText(key, "DefaultAccount", DefaultAccount);
    // Needs AllMailSystems from above. The names are appended, so any the icon already holds stay
    // in front.
    if (!AllMailSystems)
        ReadAccountNames(key);
}

// A listed subkey that is missing adds no name; one without a Name adds the
// empty name.
void CTrayIcon::ReadAccountNames(CSettingsKey& key)
{
    ReadNumberedSet(key, kAccountNameSet, g_activityLog,
                    [this](CSettingsKey& member, std::uint32_t)
                    {
                        char name[kIconAccountNameSize] = {};
                        ReadText(member, "Name", name);
                        AddAccountName(name);
                    });
}

void CTrayIcon::Save(CSettingsKey& key)
{
    WriteDword(key, "HideIconIfNoNew", HideIconIfNoNew);
    WriteDword(key, "ShowUnread", ShowUnread);
    WriteDword(key, "ShowName", ShowName);
    WriteDword(key, "AllMailSystems", AllMailSystems);
    WriteDword(key, "PromptRunMailCompose", PromptRunMailCompose);
    WriteDword(key, "PromptEnvelopeHeaders", PromptEnvelopeHeaders);
    WriteDword(key, "PromptEnvelopeActions", PromptEnvelopeActions);
    WriteDword(key, "PromptOptionsAccounts", PromptOptionsAccounts);
    WriteNumber(key, "DoubleClickCommand", DoubleClickCommand);
    WriteNumber(key, "ShiftDoubleClickCommand", ShiftDoubleClickCommand);
    WriteNumber(key, "CtrlDoubleClickCommand", CtrlDoubleClickCommand);
    WriteDword(key, "IconColor", StoredValueOfColour(colour));
    WriteSecretOrReport(key, "Password", PasswordOwner(Name).c_str(), Password, unreadableSecrets);
    WriteString(key, "Name", Name);
    WriteString(key, "DefaultAccount", DefaultAccount);
    // An all-accounts icon leaves the names stored under the key untouched.
    if (!AllMailSystems)
        WriteAccountNames(key);
}

void CTrayIcon::WriteAccountNames(CSettingsKey& key)
{
    WriteDword(key, kAccountNameSet.countName, accountNames.GetCount());
    for (std::uint32_t i = 0; i < accountNames.GetCount(); ++i)
    {
        // A member whose subkey cannot be opened is passed over but still counted; reading the set
        // back then adds no name for it.
        if (const auto member = key.OpenSubkey(MemberName(kAccountNameSet, i).c_str(), true))
            WriteString(*member, "Name", AccountNameAt(i));
    }
}
