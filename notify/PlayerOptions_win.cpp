/*
 * Shows a modal dialog that edits the player fields of g_settings directly. OnInitDialog fills the
 * controls from the settings, and OnOk reads them back before it ends the dialog with IDOK. Lists
 * are stored as their selected index and the speed is converted to and from a slider position, so
 * the order of the texts and the slider range are part of the stored meaning.
 */
#include "notify/PlayerOptions.h"

#include "base/FlagBoxes.h"
#include "base/Program.h"
#include "base/WindowHelpers.h"
#include "base/WindowProc.h"
#include "notify/PlayerSpeed.h"
#include "resources/resource.h"
#include "settings/GlobalSettings.h"

#include <commctrl.h>

namespace
{

constexpr DWORD kPlayerOptionsHelpTopic = 19;

// In the order of VintrelerSize.
const char* const kWindowSizes[] = {"Default",    "Double Default", "1/16 Screen",
                                    "1/4 Screen", "1/2 Screen",     "Full Screen"};
// In the order of VintrelerAction.
const char* const kAcknowledgeActions[] = {"No Action", "View Envelope Info", "Run Mail"};
// The speeds 1, 2, 3 and 4 marked on the slider.
const int kSpeedTicks[] = {500, 625, 750, 875};

const CFlagBox<CGlobalSettings> kFlagBoxes[] = {
    {IDC_PLAYER_BLANK, &CGlobalSettings::VintrelerBlankScreen},
    {IDC_PLAYER_ON_TOP, &CGlobalSettings::VintrelerOnTop},
};

template <std::size_t Count>
void FillList(HWND dialog, int id, const char* const (&choices)[Count], std::uint32_t selected)
{
    for (const char* choice : choices)
        SendDlgItemMessageA(dialog, id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(choice));
    // An index beyond the list leaves nothing selected, and TakeSelection then keeps the stored
    // value.
    SendDlgItemMessageA(dialog, id, CB_SETCURSEL, selected, 0);
}

// The list's selection into value, unless none is selected.
void TakeSelection(HWND dialog, int id, std::uint32_t& value)
{
    const LRESULT selected = SendDlgItemMessageA(dialog, id, CB_GETCURSEL, 0, 0);
    if (selected != CB_ERR)
        value = static_cast<std::uint32_t>(selected);
}

void OnInitDialog(HWND dialog)
{
    FillList(dialog, IDC_PLAYER_SIZE, kWindowSizes, g_settings.VintrelerSize);
    ShowFlags(dialog, kFlagBoxes, g_settings);
    HWND slider = GetDlgItem(dialog, IDC_PLAYER_SPEED);
    // The range goes first, because the slider forces a position into the range it has at that
    // moment.
    SendMessageA(slider, TBM_SETRANGE, TRUE, MAKELPARAM(0, kSpeedSliderMax));
    for (int tick : kSpeedTicks)
        SendMessageA(slider, TBM_SETTIC, 0, tick);
    // The conversion expects a clamped speed: 7 becomes 5, which is position 1000.
    g_settings.VintrelerSpeed = ClampPlayerSpeed(g_settings.VintrelerSpeed);
    SendMessageA(slider, TBM_SETPOS, TRUE, SpeedToSliderPosition(g_settings.VintrelerSpeed));
    FillList(dialog, IDC_PLAYER_ACTION, kAcknowledgeActions, g_settings.VintrelerAction);
    CentreWindow(dialog, GetParent(dialog));
}

void OnOk(HWND dialog)
{
    TakeSelection(dialog, IDC_PLAYER_SIZE, g_settings.VintrelerSize);
    TakeFlags(dialog, kFlagBoxes, g_settings);
    TakeSelection(dialog, IDC_PLAYER_ACTION, g_settings.VintrelerAction);
    const LRESULT position = SendDlgItemMessageA(dialog, IDC_PLAYER_SPEED, TBM_GETPOS, 0, 0);
    // Positions are whole steps, so OK can shift a speed slightly: 0.333 is shown at 166 and read
    // back as 0.332.
    g_settings.VintrelerSpeed = SliderPositionToSpeed(static_cast<int>(position));
    EndDialog(dialog, IDOK);
}

INT_PTR CALLBACK PlayerOptionsProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    switch (message)
    {
    case WM_INITDIALOG:
        OnInitDialog(dialog);
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK)
            OnOk(dialog);
        else if (LOWORD(wParam) == IDCANCEL)
            EndDialog(dialog, IDCANCEL);
        else
            return FALSE;
        return TRUE;
    default:
        return FALSE;
    }
}

} // namespace

BOOL ShowPlayerOptions(HWND owner)
{
    // A dialog that could not be created does not return IDOK either, so it counts as not
    // confirmed.
    return DialogBoxParamA(g_instance, MAKEINTRESOURCEA(IDD_PLAYER_OPTIONS), owner,
                           GuardedDialogProc<PlayerOptionsProc, kPlayerOptionsHelpTopic>, 0) == IDOK;
}
