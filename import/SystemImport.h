// Detection and import on the machine the program runs on, and the two
// dialogs that choose a new account. The dialogs and message boxes are modal:
// the caller keeps the main window's clock stopped around them.
#ifndef QUORBINET_IMPORT_SYSTEMIMPORT_H
#define QUORBINET_IMPORT_SYSTEMIMPORT_H

#include "import/Detection.h"

#include <windows.h>

// The system's registry, files, dial-up component and message boxes.
CImportPlatform& SystemImportPlatform();

// What CMailAccount::SetUpNew asks, on the system.
CMailProgramSettings& SystemMailProgramSettings();

// A new account filled from the settings of an installed mail program that
// the user picks when there are several, not yet in any list; null when none
// was detected or the user cancelled. The caller owns it.
CMailAccount* AutoDetectAccount(HWND owner);

// A new empty account of the vendor that the user picks in "Create New Mail
// Account", with MailVendor set; null when the user cancelled.
CMailAccount* ChooseNewAccount(HWND owner);

#endif
