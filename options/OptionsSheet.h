// The options property sheet "Quorbinet Properties".
#ifndef QUORBINET_OPTIONS_OPTIONSSHEET_H
#define QUORBINET_OPTIONS_OPTIONSSHEET_H

#include <windows.h>

// What the pages need of the running program.
struct COptionsProgram
{
    // Empty for the copy started without a mailbox name.
    const char* mailboxLabel = "";
    // Writes the global values and the icons into the profile.
    void (*saveSettings)() = nullptr;
};

// Modal, owned by owner; opens on the page that LastPropPage names. Each page
// applies itself when OK closes the sheet.
void ShowOptionsSheet(HWND owner, const COptionsProgram& program);

#endif
