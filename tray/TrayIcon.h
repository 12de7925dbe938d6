// An icon group: one icon in the taskbar notification area that shows the new
// and unread mail of a set of accounts, with its own name, colour, password,
// password prompts and mouse actions.
//
// The record, its stored form, the tip, the choice of image, blinking and the
// account look-ups are portable; loading images and the shell calls exist in
// the Windows build only.
#ifndef QUORBINET_TRAY_TRAYICON_H
#define QUORBINET_TRAY_TRAYICON_H

#include "accounts/SecretStore.h"
#include "settings/ItemList.h"
#include "tray/Recolour.h"

#include <cstdint>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

class CMailAccount;
class CSettingsKey;

// The images of an icon, in the order of CTrayIcon::images.
enum TrayImage : int
{
    TrayImageNormal,
    TrayImageNew,
    TrayImageNewAlternate,
    TrayImageUnread,
    TrayImageError,
    TrayImageChecking,
    TrayImageSuspended,
    kTrayImageCount,
};

// The values of the three mouse fields.
enum MouseAction : std::int32_t
{
    MouseRunMailProgram = 0,
    MouseComposeMessage = 1,
    MouseEnvelopeInformation = 2,
    MouseCheckNow = 3,
    MouseAccounts = 4,
    MouseOptions = 5,
    MouseViewLog = 6,
};

// The main window command of a mouse action; any value outside the actions
// runs the mail program.
unsigned CommandForMouseAction(std::int32_t action);

// What an icon's image and tip depend on besides the icon itself.
struct CTrayConditions
{
    bool suspended = false;
    bool errorFlag = false;
    // Put in front of every tip when not empty.
    const char* mailboxLabel = "";
    // The accounts whose last check failed; an icon in its error state names
    // those it shows.
    const std::vector<std::string>* failedAccounts = nullptr;
};

#ifdef _WIN32
// The message the icons send their owner: wParam the icon id, lParam the
// mouse message.
constexpr UINT WM_TRAY_NOTIFY = WM_USER + 1;
// The id that no icon has (ids count from 1): a callback the program sends
// itself to stand for a click on the icons.
constexpr UINT kNoTrayIcon = 0;

// What the icons show of the program around them. The program hands over its
// own when it starts; until then the icons show a running program without a
// mailbox label.
class CTrayProgramView
{
  public:
    virtual ~CTrayProgramView() = default;
    virtual bool IsSuspended() const = 0;
    virtual const char* MailboxLabel() const = 0;
};

// view must outlive its use; null goes back to the plain running program.
void SetTrayProgramView(const CTrayProgramView* view);
#endif

constexpr unsigned kIconNameSize = 30;
constexpr unsigned kIconTipSize = 100;
constexpr unsigned kIconPasswordSize = 30;
constexpr unsigned kIconAccountNameSize = 61;

class CTrayIcon : public CListItem
{
  public:
    // Every default, a new id and no images.
    CTrayIcon();
    CTrayIcon(const CTrayIcon&) = delete;
    CTrayIcon& operator=(const CTrayIcon&) = delete;
    // Frees the account names; the images belong to the system.
    ~CTrayIcon() override;

    void BuildTip(const CTrayConditions& conditions);
    TrayImage ChooseImage(const CTrayConditions& conditions) const;
    // Out of the notification area while there is no new mail.
    bool IsToBeHidden() const;

    void SetAcknowledged(std::uint32_t flag);
    void ToggleBlink();

    // Letter case does not count.
    bool IncludesAccount(const char* account) const;
    CMailAccount* GetDefaultAccount(const CItemList& accounts) const;
    // Appends, for each account name in order, its account or null; nothing
    // for an all-accounts icon. collected must not own its items.
    void CollectAccounts(const CItemList& accounts, CItemList& collected) const;
    // Shift takes precedence over Ctrl.
    unsigned GetMouseCommand(bool shiftHeld, bool ctrlHeld) const;

    // The icon keeps a copy of the text, cut to kIconAccountNameSize - 1 bytes.
    void AddAccountName(const char* name);
    void ClearAccountNames();
    // Null past the end.
    const char* AccountNameAt(std::uint32_t index) const;

    // Every field of other, its id and images included, with its own copies
    // of the account-name texts: the Icons page edits such copies.
    void CopyFrom(const CTrayIcon& other);
    // What the General page of the icon's properties edits and shows: id,
    // images, counts and flags, ShowName, blink state, colour, tip, Name,
    // DefaultAccount, AllMailSystems and the account names. The prompt
    // flags, the password and the mouse actions stay.
    void CopyGeneralFrom(const CTrayIcon& other);

    // Read the icon's values from its key, a missing value keeping the field
    // as it is, and write them into it. Loading leaves the images alone.
    void Load(CSettingsKey& key);
    void Save(CSettingsKey& key);

#ifdef _WIN32
    // The small-icon size of the system, as the notification area shows them.
    void LoadIconImages();

    // With the program's suspension, the activity log's error flag and the
    // mailbox label.
    void BuildTip();
    void Update(HWND owner);
    void ShowChecking(HWND owner);
    void RemoveFromTray(HWND owner);
    void RestoreToTray(HWND owner);

    BOOL ConfirmRunCompose(HWND owner);
    BOOL ConfirmOptionsAccounts(HWND owner);
    // The password prompt whatever the prompt flags; nonzero when passed.
    BOOL AskPassword(HWND owner);
#endif

    std::uint32_t id;
    char Name[kIconNameSize] = "New Icon";
#ifdef _WIN32
    HICON images[kTrayImageCount] = {};
    // The image last handed to the shell; one of images, or null.
    HICON shownImage = nullptr;
#endif
    std::uint32_t notInTray = 1;
    std::uint32_t HideIconIfNoNew = 0;
    std::int32_t newCount = 0;
    std::int32_t unreadCount = 0;
    std::uint32_t ShowUnread = 0;
    char tip[kIconTipSize] = {};
    std::uint32_t blinkPhase = 0;
    std::uint32_t acknowledged = 0;
    std::uint32_t blinking = 0;
    std::uint32_t AllMailSystems = 1;
    std::uint32_t ShowName = 1;
    std::uint32_t PromptRunMailCompose = 0;
    std::uint32_t PromptEnvelopeHeaders = 0;
    std::uint32_t PromptEnvelopeActions = 0;
    std::uint32_t PromptOptionsAccounts = 0;
    // Clear in memory; only its protected form is stored.
    char Password[kIconPasswordSize] = {};
    CIconColour colour = kSilver;
    std::int32_t DoubleClickCommand = MouseRunMailProgram;
    std::int32_t ShiftDoubleClickCommand = MouseComposeMessage;
    std::int32_t CtrlDoubleClickCommand = MouseCheckNow;
    // Texts allocated and freed by the icon.
    CItemList accountNames;
    char DefaultAccount[kIconAccountNameSize] = {};

  private:
    void ReadAccountNames(CSettingsKey& key);
    void WriteAccountNames(CSettingsKey& key);

    CUnreadableSecrets unreadableSecrets;
};

#endif
