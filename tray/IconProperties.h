// An icon's own property sheet, "NAME Properties": General, Security and
// Mouse Actions. Each page edits a working icon of its own and hands what
// it is responsible for to the edited icon when the sheet closes with OK.
#ifndef QUORBINET_TRAY_ICONPROPERTIES_H
#define QUORBINET_TRAY_ICONPROPERTIES_H

#include "base/FlagBoxes.h"
#include "base/PropertySheet.h"
#include "tray/TrayIcon.h"

#include <windows.h>

#include <prsht.h>

// Modal, owned by owner. An icon with a password opens only when the prompt
// is passed. edited changes only with OK.
void ShowIconProperties(HWND owner, CTrayIcon& edited);

// The pages; edited must outlive the sheet.
PROPSHEETPAGEA IconGeneralPage(CTrayIcon& edited);
PROPSHEETPAGEA IconSecurityPage(CTrayIcon& edited);
PROPSHEETPAGEA IconMousePage(CTrayIcon& edited);

// The edit fields of the pages take this many characters; one fewer is kept.
constexpr int kIconTextFieldLength = 30;

// The working icon of the page of dialog resource Dialog: made at its first
// use, it lives until the process ends.
template <int Dialog> CTrayIcon& WorkingIcon()
{
    static CTrayIcon working;
    return working;
}

// A check box that shows one flag of an icon.
using CIconFlagBox = CFlagBox<CTrayIcon>;

#endif
