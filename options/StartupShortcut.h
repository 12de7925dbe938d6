// The shortcut in the user's Startup folder that starts the program, one per
// settings profile, and the shell calls that make it.
#ifndef QUORBINET_OPTIONS_STARTUPSHORTCUT_H
#define QUORBINET_OPTIONS_STARTUPSHORTCUT_H

#include <windows.h>

#include <string>

// The current user's Startup folder into folder (MAX_PATH bytes); empty when
// the shell has none.
void GetStartupFolder(char* folder);

// Saves a shell link to target as linkPath, overwriting any file there;
// arguments may be null. The shell's result code.
HRESULT CreateShellLink(const char* target, const char* linkPath, const char* description,
                        const char* arguments);

// folder\PROGRAM.lnk, or folder\PROGRAM-LABEL.lnk for a profile; PROGRAM is
// the program file's name without folder or extension.
std::string StartupShortcutPath(const char* folder, const char* programPath, const char* mailboxLabel);

// folder\PROGRAM.EXT: a copy of the program file itself in the folder.
std::string StartupCopyPath(const char* folder, const char* programPath);

#endif
