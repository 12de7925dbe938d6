/*
 * Runs the property page that decides whether and how an account dials before checking mail.
 * Opening the page fills the controls from the draft, and changes of the dial option or the check
 * boxes then enable or disable the fields that depend on them. Choosing dial-up needs both the
 * dial component and its phone book; without them the page falls back to the LAN choice. Apply
 * reads the enabled fields into a copy and stores it in the draft only when every check has
 * passed.
 */
#include "accounts/AccountProperties.h"

#include "accounts/DialComponent.h"
#include "base/Program.h"
#include "base/PropertySheet.h"
#include "base/WindowProc.h"
#include "resources/resource.h"

namespace
{

constexpr DWORD kConnectionHelpTopic = 185;

// Indexed by DialOption and StayConnectedOption.
const char* const kDialOptions[] = {"Check only if connected", "Check if any connected",
                                    "Dial before checking", "LAN Connection -- Do not dial"};
// The positions in both tables are the numbers stored with the account, and DialLanConnection
// serves as a list index as well. Reordering the texts would change what stored settings mean.
const char* const kStayConnectedOptions[] = {"if new mail", "always", "never"};

// Lengths in characters: two digits are enough for the highest numbers accepted, 10 tries and 59
// minutes or seconds.
constexpr int kRedialFieldLength = 2;
constexpr int kPromptSecondsLength = 4;

// Shared by the page's handlers. The draft is not owned, and entriesListed describes the combo box
// of the page now open, so it is reset whenever a page is initialised.
struct CConnectionPageState
{
    CMailAccount* draft = nullptr;
    // The entry list holds the phone book.
    bool entriesListed = false;
};

CConnectionPageState g_connection;

CDialSettings& Dial()
{
    return g_connection.draft->dialSettings;
}

bool IsChecked(HWND page, int id)
{
    return IsDlgButtonChecked(page, id) == BST_CHECKED;
}

void Enable(HWND page, int id, bool on)
{
    EnableWindow(GetDlgItem(page, id), on);
}

// The fields that matter only with dial-up; the redial numbers and the
// prompt's seconds follow their check boxes too.
void EnableDialControls(HWND page, bool on)
{
    for (const int id : {IDC_DIAL_ENTRY, IDC_DIAL_USER, IDC_DIAL_PASSWORD, IDC_DIAL_STAY_CONNECTED,
                         IDC_DIAL_PROMPT, IDC_DIAL_REDIAL})
        Enable(page, id, on);
    // A dependent field needs both dial-up and its own check box, so the boxes must have their
    // state before this runs.
    Enable(page, IDC_DIAL_PROMPT_SECONDS, on && IsChecked(page, IDC_DIAL_PROMPT));
    const bool redial = on && IsChecked(page, IDC_DIAL_REDIAL);
    for (const int id : {IDC_DIAL_REDIAL_TRIES, IDC_DIAL_REDIAL_MINUTES, IDC_DIAL_REDIAL_SECONDS})
        Enable(page, id, redial);
}

template <std::size_t N>
void FillChoices(HWND page, int id, const char* const (&texts)[N], std::int32_t selected)
{
    for (const char* text : texts)
        SendDlgItemMessageA(page, id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    // A stored value outside the table selects the first choice: with four texts, 3 selects the
    // last and 4 or -1 selects position 0.
    SendDlgItemMessageA(page, id, CB_SETCURSEL, selected >= 0 && selected < std::int32_t(N) ? selected : 0,
                        0);
}

std::int32_t SelectedChoice(HWND page, int id)
{
    return static_cast<std::int32_t>(SendDlgItemMessageA(page, id, CB_GETCURSEL, 0, 0));
}

void SetNumber(HWND page, int id, std::int32_t value, int length)
{
    SendDlgItemMessageA(page, id, EM_LIMITTEXT, length, 0);
    // Written as signed, so a stored -1 shows as -1 and not as 4294967295.
    SetDlgItemInt(page, id, static_cast<UINT>(value), TRUE);
}

void SelectEntry(HWND page)
{
    // The search starts at the top of the list. When no entry matches, the selection stays as it
    // was.
    SendDlgItemMessageA(page, IDC_DIAL_ENTRY, CB_SELECTSTRING, static_cast<WPARAM>(-1),
                        reinterpret_cast<LPARAM>(Dial().RasEntry));
}

// Without the phone book nothing can be dialled: the choice becomes a LAN.
void FallBackToLan(HWND page, bool tell)
{
    EnableDialControls(page, false);
    // With tell false the LAN was already the choice, so greying the fields is enough.
    if (tell)
    {
        MessageBoxA(
            page,
            "Unable to get Dial up Networking Phonebook Entries.\nDial up Networking may not be installed",
            kProgramCaption, MB_OK | MB_ICONINFORMATION);
        // CB_SETCURSEL sends no CBN_SELCHANGE, so this does not lead back into
        // OnDialOptionChanged.
        SendDlgItemMessageA(page, IDC_DIAL_OPTION, CB_SETCURSEL, DialLanConnection, 0);
        SetFocus(GetDlgItem(page, IDC_DIAL_OPTION));
    }
}

bool ListEntriesOnce(HWND page)
{
    // A failed listing leaves the flag false, so the next change of the dial option tries again.
    // After a success the list is not filled twice, and the entry the user has picked since is not
    // replaced by the stored one.
    if (!g_connection.entriesListed && ListPhoneBookEntries(GetDlgItem(page, IDC_DIAL_ENTRY)))
    {
        g_connection.entriesListed = true;
        SelectEntry(page);
    }
    return g_connection.entriesListed;
}

void OnInitPage(HWND page)
{
    CDialSettings& dial = Dial();
    // A new dialog starts with an empty combo box, even if an earlier page had listed its entries.
    g_connection.entriesListed = false;
    FillChoices(page, IDC_DIAL_OPTION, kDialOptions, g_connection.draft->DialOption);
    FillChoices(page, IDC_DIAL_STAY_CONNECTED, kStayConnectedOptions, dial.StayConnectedOption);
    ShowTextField(page, TextField(IDC_DIAL_USER, dial.RasUser));
    ShowTextField(page, TextField(IDC_DIAL_PASSWORD, dial.RasPassword));
    SetNumber(page, IDC_DIAL_REDIAL_TRIES, dial.RedialTries, kRedialFieldLength);
    SetNumber(page, IDC_DIAL_REDIAL_MINUTES, dial.RedialMinutes, kRedialFieldLength);
    SetNumber(page, IDC_DIAL_REDIAL_SECONDS, dial.RedialSeconds, kRedialFieldLength);
    CheckDlgButton(page, IDC_DIAL_REDIAL, dial.RedialWhenBusy ? BST_CHECKED : BST_UNCHECKED);
    SetNumber(page, IDC_DIAL_PROMPT_SECONDS, dial.StayConnectedPromptSecs, kPromptSecondsLength);
    // Zero seconds stands for no prompt: it clears the box here, and ReadPromptSeconds gives 0
    // back for a cleared box.
    CheckDlgButton(page, IDC_DIAL_PROMPT, dial.StayConnectedPromptSecs != 0 ? BST_CHECKED : BST_UNCHECKED);
    const bool dials = g_connection.draft->DialOption != DialLanConnection;
    // For a LAN account the test stops at dials, so opening the page does not load the dial
    // component. The check boxes are already set, as EnableDialControls reads them.
    if (dials && ListEntriesOnce(page))
        EnableDialControls(page, true);
    else
        FallBackToLan(page, dials);
}

void OnDialOptionChanged(HWND page)
{
    if (SelectedChoice(page, IDC_DIAL_OPTION) != DialLanConnection && DialComponent() == nullptr)
    {
        RefuseField(page, IDC_DIAL_OPTION,
                    "Unable to load Dial-up Networking Support. Check that it is installed");
        SendDlgItemMessageA(page, IDC_DIAL_OPTION, CB_SETCURSEL, DialLanConnection, 0);
    }
    // Read again because the refusal above may have just put the choice back to LAN. In that case
    // dials is false and the user gets no second message.
    const bool dials = SelectedChoice(page, IDC_DIAL_OPTION) != DialLanConnection;
    if (dials && ListEntriesOnce(page))
        EnableDialControls(page, true);
    else
        FallBackToLan(page, dials);
}

// A field of at most maximum; false, refusing the OK with text, otherwise.
bool ReadBounded(HWND page, int field, std::uint32_t maximum, const char* text, std::int32_t& value)
{
    std::uint32_t number = 0;
    // An empty field is refused like one above the maximum: for minutes, 59 passes and 60 does
    // not. The bound also keeps the cast to a signed number in range.
    if (!ReadUnsignedField(page, field, number) || number > maximum)
        return RefuseField(page, field, text);
    value = static_cast<std::int32_t>(number);
    return true;
}

bool ReadPromptSeconds(HWND page, std::int32_t& seconds)
{
    seconds = 0;
    if (!IsChecked(page, IDC_DIAL_PROMPT))
        return true;
    BOOL read = FALSE;
    seconds = static_cast<std::int32_t>(GetDlgItemInt(page, IDC_DIAL_PROMPT_SECONDS, &read, TRUE));
    // RefuseField returns false, so an unreadable field shows the message and refuses the OK in
    // one expression.
    return read || RefuseField(page, IDC_DIAL_PROMPT_SECONDS, "Invalid number of seconds entered");
}

bool ReadRedialNumbers(HWND page, CDialSettings& read)
{
    // The chain stops at the first refused field, so the user sees one message and the focus stays
    // on that field.
    return ReadBounded(page, IDC_DIAL_REDIAL_TRIES, 10, "Retry times must be >= 0 and <= 10",
                       read.RedialTries) &&
           ReadBounded(page, IDC_DIAL_REDIAL_MINUTES, 59, "Retry minutes must be >= 0 and <= 59",
                       read.RedialMinutes) &&
           ReadBounded(page, IDC_DIAL_REDIAL_SECONDS, 59, "Retry seconds must be >= 0 and <= 59",
                       read.RedialSeconds);
}

// Only the fields the user can change are read: a disabled one may hold a
// stored value that the page would otherwise refuse for ever, out of the
// user's reach.
bool OnApply(HWND page)
{
    const std::int32_t option = SelectedChoice(page, IDC_DIAL_OPTION);
    if (option != DialLanConnection && DialComponent() == nullptr)
        return RefuseField(page, IDC_DIAL_OPTION,
                           "Unable to load Dial-up Networking Support. Check that it is installed.");
    // The checks fill a copy, so a refusal halfway leaves the draft unchanged. Fields that are
    // skipped keep their stored values through this copy.
    CDialSettings read = Dial();
    // The tries field stands for all three redial numbers, which are enabled together. With the
    // redial box cleared, the old numbers are kept unread.
    if (IsWindowEnabled(GetDlgItem(page, IDC_DIAL_REDIAL_TRIES)) && !ReadRedialNumbers(page, read))
        return false;
    // The entry list stands for the whole dial-up group: it is disabled exactly when the page has
    // turned dial-up off.
    if (IsWindowEnabled(GetDlgItem(page, IDC_DIAL_ENTRY)))
    {
        if (!ReadPromptSeconds(page, read.StayConnectedPromptSecs))
            return false;
        read.RedialWhenBusy = IsChecked(page, IDC_DIAL_REDIAL) ? 1 : 0;
        read.StayConnectedOption = SelectedChoice(page, IDC_DIAL_STAY_CONNECTED);
        TakeTextField(page, TextField(IDC_DIAL_ENTRY, read.RasEntry));
        TakeTextField(page, TextField(IDC_DIAL_USER, read.RasUser));
        TakeTextField(page, TextField(IDC_DIAL_PASSWORD, read.RasPassword));
    }
    Dial() = read;
    g_connection.draft->SetDialOption(option);
    return true;
}

bool OnCommand(HWND page, UINT control, UINT notification)
{
    // Passing true for the redial box is right because the box can be clicked only while the
    // dial-up fields are enabled. The call then brings the three redial fields in line with the
    // box.
    if (control == IDC_DIAL_OPTION && notification == CBN_SELCHANGE)
        OnDialOptionChanged(page);
    else if (control == IDC_DIAL_REDIAL && notification == BN_CLICKED)
        EnableDialControls(page, true);
    else if (control == IDC_DIAL_PROMPT && notification == BN_CLICKED)
        Enable(page, IDC_DIAL_PROMPT_SECONDS, IsChecked(page, IDC_DIAL_PROMPT));
    else
        return false;
    return true;
}

INT_PTR CALLBACK ConnectionPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_INITDIALOG:
        OnInitPage(page);
        return TRUE;
    case WM_COMMAND:
        return OnCommand(page, LOWORD(wParam), HIWORD(wParam));
    case WM_NOTIFY:
        return AnswerApply(page, lParam, OnApply);
    default:
        return FALSE;
    }
}

} // namespace

PROPSHEETPAGEA ConnectionPage(CMailAccount& draft)
{
    // Set before the sheet runs, since initialising the page already reads the draft through this
    // pointer.
    g_connection.draft = &draft;
    return PropertyPage(IDD_CONNECTION_PAGE, IDI_MAIL_CHECKING,
                        GuardedDialogProc<ConnectionPageProc, kConnectionHelpTopic>);
}
