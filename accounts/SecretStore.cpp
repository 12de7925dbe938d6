/*
 * Turns passwords into the text kept in the settings and back. Writing passes the secret through
 * the protector in use, spells the blob in hexadecimal and puts the prefix in front; reading looks
 * for that prefix to choose between undoing these steps and unscrambling. The protector is one
 * global shared by all callers. The two OrReport functions also carry an unreadable stored form
 * from a load to a later save, so both must be given the same CUnreadableSecrets.
 */
#include "accounts/SecretStore.h"

#include "accounts/Scramble.h"
#include "base/ActivityLog.h"
#include "base/TextHelpers.h"
#include "settings/SettingsStore.h"

#include <cstdio>
#include <cstring>

namespace
{

// Without the terminator, which sizeof counts: 7 - 1 = 6 characters.
constexpr std::size_t kPrefixLength = sizeof kProtectedSecretPrefix - 1;
// Room for the protected form of the longest secret a field holds (256
// characters) with ample margin for the blob's own data.
constexpr unsigned kStoredSecretSize = 4096;
constexpr char kHexDigits[] = "0123456789abcdef";

// Null stands for the system's protector. The pointer is not owned, so a protector set here must
// live until another one replaces it.
const CSecretProtector* g_protector = nullptr;

const CSecretProtector& Protector()
{
    return g_protector != nullptr ? *g_protector : SystemSecretProtector();
}

bool IsProtected(const char* stored)
{
    return std::strncmp(stored, kProtectedSecretPrefix, kPrefixLength) == 0;
}

std::string HexDigits(const std::string& data)
{
    std::string digits;
    digits.reserve(2 * data.size());
    for (const char byte : data)
    {
        // A plain char may be negative and would then index in front of the digits. Byte 0xA7
        // gives 'a' (10) and then '7'.
        const auto value = static_cast<unsigned char>(byte);
        digits += kHexDigits[value >> 4];
        digits += kHexDigits[value & 0x0F];
    }
    return digits;
}

int HexValue(char digit)
{
    const char* found = std::strchr(kHexDigits, digit);
    // strchr also finds the terminator when it is asked for zero, which would pass as the value
    // 16. Uppercase digits are not in the table and give -1.
    return digit != '\0' && found != nullptr ? static_cast<int>(found - kHexDigits) : -1;
}

bool ParseHexDigits(const char* digits, std::string& data)
{
    const std::size_t length = std::strlen(digits);
    if (length % 2 != 0)
        return false;
    // Sized before the digits are checked, so after a false return data may be partly filled and
    // must not be used.
    data.resize(length / 2);
    for (std::size_t i = 0; i < data.size(); ++i)
    {
        const int high = HexValue(digits[2 * i]);
        const int low = HexValue(digits[2 * i + 1]);
        if (high < 0 || low < 0)
            return false;
        data[i] = static_cast<char>(high << 4 | low);
    }
    return true;
}

SecretRead ReadStoredForm(const char* stored, char* secret, unsigned size)
{
    std::string text = stored;
    if (!IsProtected(stored))
        UnscrambleText(&text[0]);
    else if (!UnprotectSecret(stored, text))
    {
        CopyText(secret, "", size);
        return SecretRead::Unreadable;
    }
    // Equality is refused too, because the terminator needs a place: with size 257, 256 characters
    // fit and 257 do not.
    if (text.size() >= size)
        return SecretRead::NotRead;
    CopyText(secret, text.c_str(), size);
    return SecretRead::Read;
}

// The empty secret, having nothing to hide, is stored as the empty text.
bool StoredFormOf(const char* secret, std::string& stored)
{
    if (*secret != '\0')
        return ProtectSecret(secret, stored);
    stored.clear();
    return true;
}

} // namespace

const CSecretProtector* UseSecretProtector(const CSecretProtector* protector)
{
    const CSecretProtector* before = g_protector;
    g_protector = protector;
    return before;
}

bool ProtectSecret(const char* secret, std::string& stored)
{
    std::string blob;
    if (!Protector().Protect(secret, blob))
        return false;
    stored = kProtectedSecretPrefix + HexDigits(blob);
    return true;
}

bool UnprotectSecret(const char* stored, std::string& secret)
{
    std::string blob;
    std::string text;
    // The tests depend on their order: the prefix may be skipped only once it is known to be
    // there. A zero byte is refused because the secret is later copied as zero-terminated text,
    // which would cut it short unnoticed. The local text keeps secret unchanged on failure.
    if (!IsProtected(stored) || !ParseHexDigits(stored + kPrefixLength, blob) || blob.empty() ||
        !Protector().Unprotect(blob, text) || text.find('\0') != std::string::npos)
        return false;
    secret = text;
    return true;
}

SecretRead ReadSecret(const CSettingsKey& key, const char* name, char* secret, unsigned size)
{
    char stored[kStoredSecretSize];
    if (!ReadString(key, name, stored, sizeof stored))
        return SecretRead::NotRead;
    return ReadStoredForm(stored, secret, size);
}

bool WriteSecret(CSettingsKey& key, const char* name, const char* secret)
{
    std::string stored;
    return StoredFormOf(secret, stored) && WriteString(key, name, stored.c_str());
}

void CUnreadableSecrets::Keep(const char* name, const char* stored)
{
    storedForms[name] = stored;
}

void CUnreadableSecrets::Forget(const char* name)
{
    storedForms.erase(name);
}

const char* CUnreadableSecrets::StoredForm(const char* name) const
{
    const auto found = storedForms.find(name);
    return found != storedForms.end() ? found->second.c_str() : nullptr;
}

// A password that cannot be unprotected is left empty.
void ReadSecretOrReport(const CSettingsKey& key, const char* name, const char* owner, char* secret,
                        unsigned size, CUnreadableSecrets& unreadable)
{
    // Dropped before reading, so that a form kept by an earlier load is not written back once the
    // value has become readable or is gone.
    unreadable.Forget(name);
    char stored[kStoredSecretSize];
    if (!ReadString(key, name, stored, sizeof stored) ||
        ReadStoredForm(stored, secret, size) != SecretRead::Unreadable)
        return;
    unreadable.Keep(name, stored);
    char line[sizeof CLogEntry::text];
    std::snprintf(line, sizeof line,
                  "Unable to decrypt the %s of %s: it was stored by another user or is damaged. Enter the "
                  "password again.",
                  name, owner);
    g_activityLog.AddError(line);
}

// A password given anew replaces the one that could not be read.
bool WriteSecretOrReport(CSettingsKey& key, const char* name, const char* owner, const char* secret,
                         CUnreadableSecrets& unreadable)
{
    // Points into the map's own string, so it must be used before Forget erases the entry.
    const char* kept = unreadable.StoredForm(name);
    if (*secret == '\0' && kept != nullptr)
        return WriteString(key, name, kept);
    unreadable.Forget(name);
    std::string stored;
    if (StoredFormOf(secret, stored))
        return WriteString(key, name, stored.c_str());
    char line[sizeof CLogEntry::text];
    std::snprintf(line, sizeof line, "Unable to encrypt the %s of %s: the password was not saved.", name,
                  owner);
    g_activityLog.AddError(line);
    // Nothing was written, so the value stored earlier stays; false is left to mean that the store
    // refused a write.
    return true;
}
