// The names of the mail system's profiles, which the MAPI mailbox page
// offers for Profile.
#ifndef QUORBINET_ACCOUNTS_MAPIPROFILES_H
#define QUORBINET_ACCOUNTS_MAPIPROFILES_H

#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

class CSettingsKey;

// Where the mail system keeps one subkey per profile, below the current
// user's root.
constexpr char kNtMapiProfilesKey[] =
    "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Windows Messaging Subsystem\\Profiles";
constexpr char k95MapiProfilesKey[] = "SOFTWARE\\Microsoft\\Windows Messaging Subsystem\\Profiles";

// The longest profile name listed.
constexpr std::size_t kMapiProfileNameLength = 300;

// The profiles' names, each cut to kMapiProfileNameLength, from the key of
// Windows NT or of Windows 95; false, with names untouched, when the key does
// not exist.
bool ReadMapiProfileNames(CSettingsKey& currentUser, bool windowsNt, std::vector<std::string>& names);

#ifdef _WIN32
// Replaces the items of combo by the profiles' names (a combo box that
// sorts puts them in order); leaves it alone when the mail system keeps no
// profiles.
void ListMapiProfiles(HWND combo);
#endif

#endif
