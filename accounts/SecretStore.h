// Secrets (passwords) in registry values: stored protected by the system's
// data protection for the current user, read in that form or in the older
// scrambled one (Scramble.h).
//
// The protected form is kProtectedSecretPrefix followed by the hexadecimal
// digits of the protection blob. A scrambled value could only start with the
// prefix if its password started with the five control characters 0x1C 0x10
// 0x1F 0x10 0x17, which no password holds.
#ifndef QUORBINET_ACCOUNTS_SECRETSTORE_H
#define QUORBINET_ACCOUNTS_SECRETSTORE_H

#include <windows.h>

#include <string>

constexpr const char kProtectedSecretPrefix[] = "dpapi:";

// False, stored unchanged, when the system refuses to protect the secret.
bool ProtectSecret(const char* secret, std::string& stored);
// False when stored is not a well-formed protected form, or the system cannot
// unprotect it (it was protected by another user, elsewhere, or is damaged),
// or the secret would hold a zero byte.
bool UnprotectSecret(const char* stored, std::string& secret);

enum class SecretRead
{
    // Missing, or longer than the buffer: the buffer is as it was.
    NotRead,
    Read,
    // A protected form that cannot be unprotected: the buffer holds the empty text.
    Unreadable,
};

// Reads the secret stored in the value name into secret (size bytes,
// terminator included), in either form.
SecretRead ReadSecret(HKEY key, const char* name, char* secret, unsigned size);
// Writes the protected form; the empty secret, having nothing to hide, as the
// empty text. False, writing nothing, when the protection fails.
BOOL WriteSecret(HKEY key, const char* name, const char* secret);

// ReadSecret and WriteSecret for a password the user gives: one that cannot be
// unprotected, or protected for saving, is reported as an error line that
// calls it "the NAME of OWNER", so that the user knows which to enter again.
void ReadSecretOrReport(HKEY key, const char* name, const char* owner, char* secret, unsigned size);
void WriteSecretOrReport(HKEY key, const char* name, const char* owner, const char* secret);

#endif
