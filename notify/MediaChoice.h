// What the Notification pages of the options sheet and of a rule share: the
// media file box with its "Select..." and "&Play" buttons, the repeat
// minutes, and the refusals of their input.
#ifndef QUORBINET_NOTIFY_MEDIACHOICE_H
#define QUORBINET_NOTIFY_MEDIACHOICE_H

#include "notify/Notification.h"

#include <windows.h>

#include <cstdint>

// The caption of the pages' refusals.
constexpr const char kInputErrorCaption[] = "Quorbinet Input Error";

// The read-only box shows notification's file, or nothing.
void ShowMediaPath(HWND page, const CNotification& notification);
// "Select...": the "Select Media File" dialog on notification, then its file
// in the box.
void SelectMedia(HWND page, CNotification& notification);
// "&Play": the file with its parameters and folder as stored.
void PlayMedia(HWND page, const CNotification& notification);

// Whether the file in the box names an existing file; if not, says so with
// the stop icon and puts the focus on the box.
bool AcceptMediaFile(HWND page);

// Refuses the page's input: text with the stop icon, the focus on field.
void RefuseInput(HWND page, const char* text, int field);

void ShowRepeatMinutes(HWND page, const CNotification& notification);
// The number in the box, 0 when it holds none.
std::uint32_t TakeRepeatMinutes(HWND page);

#endif
