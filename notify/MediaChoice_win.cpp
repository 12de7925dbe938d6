/*
 * Connects the media file box and the repeat box of a page to a CNotification. The Show functions
 * write the notification's values into the controls, while AcceptMediaFile and TakeRepeatMinutes
 * read the controls and leave storing the result to their caller.
 */
#include "notify/MediaChoice.h"

#include "base/WindowHelpers.h"
#include "notify/MediaPlayback.h"
#include "notify/SelectMedia.h"
#include "resources/resource.h"

void ShowMediaPath(HWND page, const CNotification& notification)
{
    SetDlgItemTextA(page, IDC_MEDIA_PATH,
                    notification.MediaFilePath != nullptr ? notification.MediaFilePath : "");
}

void SelectMedia(HWND page, CNotification& notification)
{
    SelectMediaFile(page, notification);
    // Shown again whether or not the dialog changed the file.
    ShowMediaPath(page, notification);
}

void PlayMedia(HWND page, const CNotification& notification)
{
    PlayMediaFile(page, notification.MediaFilePath, notification.MediaFileParams, notification.MediaFileDir);
}

void RefuseInput(HWND page, const char* text, int field)
{
    RefuseField(page, field, text, kInputErrorCaption, MB_OK | MB_ICONSTOP);
}

bool AcceptMediaFile(HWND page)
{
    char file[kRuleNotifyTextSize] = {};
    GetDlgItemTextA(page, IDC_MEDIA_PATH, file, sizeof file);
    if (file[0] == '\0')
        RefuseInput(page, "You must specify a media file.", IDC_MEDIA_PATH);
    else if (!FileExists(file))
        RefuseInput(page, "Can't find specified media file.", IDC_MEDIA_PATH);
    else
        return true;
    return false;
}

void ShowRepeatMinutes(HWND page, const CNotification& notification)
{
    SetDlgItemInt(page, IDC_REPEAT_MINUTES, notification.RepeatMinutes, FALSE);
}

std::uint32_t TakeRepeatMinutes(HWND page)
{
    // FALSE reads the number as unsigned. The null pointer drops the success flag, so text that is
    // no number, or one too large, gives the same 0 as an entered 0.
    return GetDlgItemInt(page, IDC_REPEAT_MINUTES, nullptr, FALSE);
}
