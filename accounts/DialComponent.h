// The program's one instance of KVRAS, the dial-up component (kvras/IKvRas.h).
#ifndef QUORBINET_ACCOUNTS_DIALCOMPONENT_H
#define QUORBINET_ACCOUNTS_DIALCOMPONENT_H

#include "accounts/DialUp.h"
#include "kvras/IKvRas.h"

#include <windows.h>

// The manifest, in the program's folder, that names the component's DLL.
constexpr char kDialComponentManifest[] = "KvRas.manifest";

// The process's instance, created on first need through the activation
// context of the manifest (without one, where the class is registered). When
// creation fails, writes "Unable to create KVRAS" to the activity log and
// returns null; the next call tries again. The calling thread has initialised
// COM.
IKvRas* DialComponent();

// The instance when one has been created, else null; never creates one.
IKvRas* CreatedDialComponent();

// Releases the instance if one was ever created; called once, at exit.
void ReleaseDialComponent();

// Makes later creations use another manifest of the program's folder (tests
// name the test component's); returns the one it replaces.
const char* UseDialComponentManifest(const char* fileName);

// After a failed call: writes the description of the thread's COM error
// object, when it has one, to the activity log as an error.
void ReportComponentError();

// Dial-up as the Windows program has it: the component above (its failures
// reported with ReportComponentError), the message boxes of EnsureConnected
// and the "Stay Connected" dialog. The program puts it in with
// UseDialUpSystem.
CDialUpSystem& WindowsDialUp();

// Fills the combo box with the entries of the phone book; 0 when the
// component is absent or the list cannot be read ("Error retrieving phone
// book entries." in the activity log).
BOOL ListPhoneBookEntries(HWND comboBox);

#endif
