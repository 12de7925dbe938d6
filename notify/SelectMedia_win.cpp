#include "notify/SelectMedia.h"

#include "base/Program.h"
#include "base/WindowHelpers.h"
#include "base/WindowProc.h"
#include "notify/SpecialParamMenu.h"
#include "resources/resource.h"

namespace
{

constexpr DWORD kSelectMediaHelpTopic = 88;
// The longest text a notification's stored media texts read back whole.
constexpr int kMediaFieldLength = static_cast<int>(kRuleNotifyTextSize) - 1;
// Holds the filter list of the media files with its two terminators.
constexpr int kFilterSize = 512;

// A media text and the field that shows it.
struct CMediaField
{
    char* CNotification::*text;
    int field;
};

const CMediaField kFields[] = {
    {&CNotification::MediaFilePath, IDC_MEDIA_FILE},
    {&CNotification::MediaFileParams, IDC_MEDIA_PARAMS},
    {&CNotification::MediaFileDir, IDC_MEDIA_DIR},
};

// The dialog is modal and only one is open at a time.
CNotification* g_selected = nullptr;

void OnInitDialog(HWND dialog)
{
    for (const CMediaField& field : kFields)
    {
        SendDlgItemMessageA(dialog, field.field, EM_LIMITTEXT, kMediaFieldLength, 0);
        const char* text = g_selected->*field.text;
        SetDlgItemTextA(dialog, field.field, text != nullptr ? text : "");
    }
    CentreWindow(dialog, GetParent(dialog));
}

void OnChooseFile(HWND dialog)
{
    char filter[kFilterSize];
    // A cancelled choice leaves the text whole, longer than a chosen one may be.
    char path[kRuleNotifyTextSize] = {};
    GetDlgItemTextA(dialog, IDC_MEDIA_FILE, path, sizeof path);
    ChooseFile(dialog, "Choose Media File", path, LoadFilter(IDS_FILTER_MEDIA, filter, sizeof filter));
    SetDlgItemTextA(dialog, IDC_MEDIA_FILE, path);
}

void OnChooseFolder(HWND dialog)
{
    char folder[MAX_PATH] = {};
    if (ChooseFolder(dialog, folder))
        SetDlgItemTextA(dialog, IDC_MEDIA_DIR, folder);
}

void OnOk(HWND dialog)
{
    for (const CMediaField& field : kFields)
    {
        char text[kRuleNotifyTextSize] = {};
        GetDlgItemTextA(dialog, field.field, text, sizeof text);
        ReplaceText(g_selected->*field.text, text);
    }
    EndDialog(dialog, IDOK);
}

BOOL OnCommand(HWND dialog, UINT command)
{
    switch (command)
    {
    case IDC_MEDIA_CHOOSE_FILE:
        OnChooseFile(dialog);
        return TRUE;
    case IDC_MEDIA_SPECIAL:
        ShowSpecialParamMenu(dialog);
        return TRUE;
    case IDC_MEDIA_CHOOSE_FOLDER:
        OnChooseFolder(dialog);
        return TRUE;
    case IDOK:
        OnOk(dialog);
        return TRUE;
    case IDCANCEL:
        EndDialog(dialog, IDCANCEL);
        return TRUE;
    default:
        return InsertSpecialParam(GetDlgItem(dialog, IDC_MEDIA_PARAMS), command);
    }
}

INT_PTR CALLBACK SelectMediaProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    switch (message)
    {
    case WM_INITDIALOG:
        OnInitDialog(dialog);
        return TRUE;
    case WM_COMMAND:
        return OnCommand(dialog, LOWORD(wParam));
    default:
        return FALSE;
    }
}

} // namespace

BOOL SelectMediaFile(HWND owner, CNotification& notification)
{
    g_selected = &notification;
    const INT_PTR result = DialogBoxParamA(g_instance, MAKEINTRESOURCEA(IDD_SELECT_MEDIA), owner,
                                           GuardedDialogProc<SelectMediaProc, kSelectMediaHelpTopic>, 0);
    g_selected = nullptr;
    return result == IDOK;
}
