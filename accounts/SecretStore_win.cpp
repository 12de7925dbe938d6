/*
 * Keeps passwords in registry values, calling the Windows data protection API directly. A save
 * encrypts the password, writes the blob as hexadecimal digits behind the prefix and stores that
 * text. A load tells the two stored forms apart by the prefix, decrypts or unscrambles into a
 * local string, and copies it to the caller's buffer only if it fits. The hexadecimal step is
 * needed because the blob is binary and may hold zero bytes, while the values are handled as
 * zero-terminated text.
 */
#include "accounts/SecretStore.h"

#include "accounts/Scramble.h"
#include "base/ActivityLog.h"
#include "base/TextHelpers.h"
#include "settings/Registry.h"

#include <wincrypt.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace
{

constexpr std::size_t kPrefixLength = sizeof kProtectedSecretPrefix - 1;
// Room for the protected form of the longest secret a field holds (256
// characters) with ample margin for the blob's own data.
constexpr unsigned kStoredSecretSize = 4096;
// Both the table for writing and the lookup for reading, so only lowercase digits are understood.
constexpr char kHexDigits[] = "0123456789abcdef";

bool IsProtected(const char* stored)
{
    return std::strncmp(stored, kProtectedSecretPrefix, kPrefixLength) == 0;
}

std::string HexDigits(const BYTE* data, DWORD size)
{
    std::string digits;
    digits.reserve(2 * size);
    for (DWORD i = 0; i < size; ++i)
    {
        digits += kHexDigits[data[i] >> 4];
        digits += kHexDigits[data[i] & 0x0F];
    }
    return digits;
}

int HexValue(char digit)
{
    const char* found = std::strchr(kHexDigits, digit);
    // The test for zero is needed because strchr matches the terminator of the table as well.
    return digit != '\0' && found != nullptr ? static_cast<int>(found - kHexDigits) : -1;
}

bool ParseHexDigits(const char* digits, std::vector<BYTE>& data)
{
    const std::size_t length = std::strlen(digits);
    // Each byte takes two digits, so an odd length means that the text was cut or altered.
    if (length % 2 != 0)
        return false;
    data.resize(length / 2);
    for (std::size_t i = 0; i < data.size(); ++i)
    {
        const int high = HexValue(digits[2 * i]);
        const int low = HexValue(digits[2 * i + 1]);
        if (high < 0 || low < 0)
            return false;
        // The first digit is the upper half: 'a' and '7' give 10 << 4 | 7 = 0xA7.
        data[i] = static_cast<BYTE>(high << 4 | low);
    }
    return true;
}

} // namespace

bool ProtectSecret(const char* secret, std::string& stored)
{
    // The length leaves out the terminator, so the decrypted bytes come back without one and need
    // their own count.
    DATA_BLOB clear{static_cast<DWORD>(std::strlen(secret)),
                    reinterpret_cast<BYTE*>(const_cast<char*>(secret))};
    DATA_BLOB blob{};
    if (!CryptProtectData(&clear, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &blob))
        return false;
    stored = kProtectedSecretPrefix + HexDigits(blob.pbData, blob.cbData);
    LocalFree(blob.pbData);
    return true;
}

bool UnprotectSecret(const char* stored, std::string& secret)
{
    std::vector<BYTE> data;
    // An empty blob is turned away here, before the API is called.
    if (!IsProtected(stored) || !ParseHexDigits(stored + kPrefixLength, data) || data.empty())
        return false;
    DATA_BLOB blob{static_cast<DWORD>(data.size()), data.data()};
    DATA_BLOB clear{};
    if (!CryptUnprotectData(&blob, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &clear))
        return false;
    // Copied by length, so that a zero byte inside stays visible to the test below. The API's
    // buffer is released before that test, which covers both ways out.
    const std::string text(reinterpret_cast<const char*>(clear.pbData), clear.cbData);
    LocalFree(clear.pbData);
    if (text.find('\0') != std::string::npos)
        return false;
    secret = text;
    return true;
}

SecretRead ReadSecret(HKEY key, const char* name, char* secret, unsigned size)
{
    char stored[kStoredSecretSize];
    if (!ReadString(key, name, stored, sizeof stored))
        return SecretRead::NotRead;
    // Unscrambling works in place, so it is done on a copy.
    std::string text = stored;
    if (!IsProtected(stored))
        UnscrambleText(&text[0]);
    else if (!UnprotectSecret(stored, text))
    {
        CopyText(secret, "", size);
        return SecretRead::Unreadable;
    }
    // A secret that does not fit is not cut, since a shortened password would only fail later at
    // the login; the buffer keeps what it held.
    if (text.size() >= size)
        return SecretRead::NotRead;
    CopyText(secret, text.c_str(), size);
    return SecretRead::Read;
}

BOOL WriteSecret(HKEY key, const char* name, const char* secret)
{
    // Skips the encryption, so an empty password can be saved even when the API would fail.
    if (*secret == '\0')
        return WriteString(key, name, "");
    std::string stored;
    if (!ProtectSecret(secret, stored))
        return FALSE;
    return WriteString(key, name, stored.c_str());
}

// A password that cannot be unprotected is left empty.
void ReadSecretOrReport(HKEY key, const char* name, const char* owner, char* secret, unsigned size)
{
    // A missing or overlong value ends here without a log line. In the reported case ReadSecret
    // has already emptied the buffer.
    if (ReadSecret(key, name, secret, size) != SecretRead::Unreadable)
        return;
    char line[sizeof CLogEntry::text];
    std::snprintf(line, sizeof line,
                  "Unable to decrypt the %s of %s: it was stored by another user or is damaged. Enter the "
                  "password again.",
                  name, owner);
    g_activityLog.AddError(line);
}

void WriteSecretOrReport(HKEY key, const char* name, const char* owner, const char* secret)
{
    if (WriteSecret(key, name, secret))
        return;
    char line[sizeof CLogEntry::text];
    std::snprintf(line, sizeof line, "Unable to encrypt the %s of %s: the password was not saved.", name,
                  owner);
    g_activityLog.AddError(line);
}
