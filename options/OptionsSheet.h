// The options property sheet "Quorbinet Properties".
#ifndef QUORBINET_OPTIONS_OPTIONSSHEET_H
#define QUORBINET_OPTIONS_OPTIONSSHEET_H

#include "notify/NotificationPage.h"
#include "settings/SettingsStore.h"

#include <windows.h>

#include <memory>

// What the pages need of the running program.
struct COptionsProgram
{
    // Empty for the copy started without a mailbox name.
    const char* mailboxLabel = "";
    // Writes the global values, the notification set and the icons into the
    // profile.
    void (*saveSettings)() = nullptr;
    // The profile's settings key, below which the schedule is stored.
    std::unique_ptr<CSettingsKey> (*openSettings)() = nullptr;
    // The envelope window's options, opened from the Notification page.
    EnvelopeOptionsDialog envelopeOptions = nullptr;
};

// Modal, owned by owner; opens on the page that LastPropPage names. Each page
// applies itself when OK closes the sheet.
void ShowOptionsSheet(HWND owner, const COptionsProgram& program);

#endif
