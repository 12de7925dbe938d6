/*
 * Lets the user edit the envelope's columns, check boxes and font in a modal dialog. The check
 * list is the working copy of the columns: it is filled from the settings on opening, reordered by
 * the Up and Down buttons, and written back by OnOk alone. The dialog's functions reach the
 * settings through g_options, which ShowEnvelopeOptions sets before the dialog opens and resets
 * after it ends.
 */
#include "envelope/EnvelopeOptions.h"

#include "base/CheckListBox.h"
#include "base/Program.h"
#include "base/WindowProc.h"
#include "envelope/EnvelopeColumns.h"
#include "resources/resource.h"
#include "settings/Registry.h"

#include <commdlg.h>

namespace
{

constexpr DWORD kEnvelopeOptionsHelpTopic = 22;
// Room for the longest column header, "Received", with its terminator and some to spare.
constexpr int kColumnHeaderSize = 16;

struct COptionsState
{
    // Borrowed from the caller and set only while the dialog runs.
    CDefaultNotification* settings = nullptr;
    // One line per display position, in order; each line's value is its
    // column kind.
    CCheckListBox columns;
};

COptionsState g_options;

int SelectedLine()
{
    return static_cast<int>(SendMessageA(g_options.columns.Window(), LB_GETCURSEL, 0, 0));
}

void EnableMoves(HWND dialog)
{
    // LB_GETCURSEL gives -1 without a selection. Up is then disabled, and MoveSelected ignores a
    // press of Down.
    const int selected = SelectedLine();
    EnableWindow(GetDlgItem(dialog, IDC_ENVELOPE_UP), selected > 0);
    EnableWindow(GetDlgItem(dialog, IDC_ENVELOPE_DOWN), selected < g_options.columns.GetCount() - 1);
}

void SetCheckBox(HWND dialog, int id, std::uint32_t value)
{
    CheckDlgButton(dialog, id, value != 0 ? BST_CHECKED : BST_UNCHECKED);
}

std::uint32_t CheckBoxValue(HWND dialog, int id)
{
    return IsDlgButtonChecked(dialog, id) == BST_CHECKED ? 1 : 0;
}

void OnInitDialog(HWND dialog)
{
    const CDefaultNotification& settings = *g_options.settings;
    CCheckListBox& columns = g_options.columns;
    columns.Attach(dialog, IDC_ENVELOPE_COLUMNS, nullptr, nullptr, TRUE);
    for (int position = 0; position < kEnvelopeColumns; ++position)
    {
        const int line = columns.AddString(EnvelopeColumnHeader(settings.EnvelopeColumn[position]));
        // The value carries the kind along when the line moves; OnOk reads the kind from it and
        // not from the text.
        columns.SetItemValue(line, settings.EnvelopeColumn[position]);
        columns.SetCheck(line, settings.EnvelopeColumnVisible[position] != 0 ? BST_CHECKED : BST_UNCHECKED);
    }
    SetCheckBox(dialog, IDC_ENVELOPE_ON_TOP, settings.EnvelopeOnTop);
    SetCheckBox(dialog, IDC_ENVELOPE_SHOW_PANE, settings.ShowEnvelopePane);
    EnableMoves(dialog);
}

// The line keeps its text, kind and check mark, and stays selected.
void MoveSelected(HWND dialog, int step)
{
    CCheckListBox& columns = g_options.columns;
    const int from = SelectedLine();
    const int to = from + step;
    if (from < 0 || to < 0 || to >= columns.GetCount())
        return;
    // Text, kind and check mark are read before the line is deleted, because the new line starts
    // without them.
    char text[kColumnHeaderSize] = {};
    columns.GetText(from, text);
    const int kind = columns.GetItemValue(from);
    const int check = columns.GetCheck(from);
    columns.DeleteString(from);
    const int line = columns.InsertString(to, text);
    columns.SetItemValue(line, kind);
    columns.SetCheck(line, check);
    SendMessageA(columns.Window(), LB_SETCURSEL, line, 0);
    // LB_SETCURSEL sends no LBN_SELCHANGE, so the buttons have to be updated here.
    EnableMoves(dialog);
}

// The chosen font replaces the envelope's at once, whatever the dialog's end.
void ChooseEnvelopeFont(HWND dialog)
{
    CDefaultNotification& settings = *g_options.settings;
    LOGFONTA font = {};
    // Height 0 means that no font has been chosen; the font dialog then starts from the system
    // font.
    if (settings.envelopeFont.height != 0)
        font = ToLogFont(settings.envelopeFont);
    else
        GetObjectA(GetStockObject(SYSTEM_FONT), sizeof font, &font);
    CHOOSEFONTA choice = {};
    choice.lStructSize = sizeof choice;
    choice.hwndOwner = dialog;
    choice.lpLogFont = &font;
    choice.Flags = CF_SCREENFONTS | CF_NOSCRIPTSEL | CF_INITTOLOGFONTSTRUCT;
    // Cancelling the font dialog returns zero and keeps the stored font.
    if (ChooseFontA(&choice))
        settings.envelopeFont = ToStoredFont(font);
}

// The widths stay with their positions.
void OnOk(HWND dialog)
{
    CDefaultNotification& settings = *g_options.settings;
    const CCheckListBox& columns = g_options.columns;
    // The line number becomes the display position, so the order of the lines is the new order of
    // the columns. The second bound keeps the writes inside the settings' arrays.
    for (int line = 0; line < columns.GetCount() && line < kEnvelopeColumns; ++line)
    {
        settings.EnvelopeColumn[line] = columns.GetItemValue(line);
        settings.EnvelopeColumnVisible[line] = columns.GetCheck(line) == BST_CHECKED ? 1 : 0;
    }
    settings.EnvelopeOnTop = CheckBoxValue(dialog, IDC_ENVELOPE_ON_TOP);
    settings.ShowEnvelopePane = CheckBoxValue(dialog, IDC_ENVELOPE_SHOW_PANE);
    EndDialog(dialog, IDOK);
}

void OnCommand(HWND dialog, UINT command, UINT notification)
{
    switch (command)
    {
    case IDOK:
        OnOk(dialog);
        break;
    case IDCANCEL:
        EndDialog(dialog, IDCANCEL);
        break;
    case IDC_ENVELOPE_UP:
        MoveSelected(dialog, -1);
        break;
    case IDC_ENVELOPE_DOWN:
        MoveSelected(dialog, 1);
        break;
    case IDC_ENVELOPE_FONT:
        ChooseEnvelopeFont(dialog);
        break;
    case IDC_ENVELOPE_COLUMNS:
        if (notification == LBN_SELCHANGE)
            EnableMoves(dialog);
        break;
    default:
        break;
    }
}

INT_PTR CALLBACK EnvelopeOptionsProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_INITDIALOG:
        OnInitDialog(dialog);
        return TRUE;
    case WM_DRAWITEM:
        // Only the column list is drawn here; for another control, FALSE leaves the message to the
        // default handling.
        if (wParam != IDC_ENVELOPE_COLUMNS)
            return FALSE;
        g_options.columns.DrawItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
        return TRUE;
    case WM_COMMAND:
        OnCommand(dialog, LOWORD(wParam), HIWORD(wParam));
        return TRUE;
    case WM_DESTROY:
        g_options.columns.Free();
        return FALSE;
    default:
        return FALSE;
    }
}

} // namespace

bool ShowEnvelopeOptions(HWND owner, CDefaultNotification& settings)
{
    // Has to be set before the dialog is created, since WM_INITDIALOG already reads the settings
    // through it.
    g_options.settings = &settings;
    const INT_PTR result =
        DialogBoxParamA(g_instance, MAKEINTRESOURCEA(IDD_ENVELOPE_OPTIONS), owner,
                        GuardedDialogProc<EnvelopeOptionsProc, kEnvelopeOptionsHelpTopic>, 0);
    g_options.settings = nullptr;
    // A dialog that could not be created does not return IDOK either, so it counts as cancelled.
    return result == IDOK;
}
