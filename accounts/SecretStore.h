// Secrets (passwords) in stored values: stored protected by a protector,
// normally the system's data protection for the current user, and read in
// that form or in the older scrambled one (Scramble.h).
//
// The protected form is kProtectedSecretPrefix followed by the hexadecimal
// digits of the protection blob. A scrambled value could only start with the
// prefix if its password started with the five control characters 0x1C 0x10
// 0x1F 0x10 0x17, which no password holds.
#ifndef QUORBINET_ACCOUNTS_SECRETSTORE_H
#define QUORBINET_ACCOUNTS_SECRETSTORE_H

#include <map>
#include <string>

class CSettingsKey;

constexpr const char kProtectedSecretPrefix[] = "dpapi:";

// Turns a secret into a blob that only this protector, for the same user,
// turns back.
class CSecretProtector
{
  public:
    virtual ~CSecretProtector() = default;
    // False when the secret cannot be protected.
    virtual bool Protect(const std::string& secret, std::string& blob) const = 0;
    // False when the blob cannot be unprotected: it was protected by another
    // user, elsewhere, or is damaged.
    virtual bool Unprotect(const std::string& blob, std::string& secret) const = 0;
};

// The system's data protection for the current user. Only Windows has one;
// elsewhere it protects and unprotects nothing.
const CSecretProtector& SystemSecretProtector();

// Secrets are protected with protector from now on; null goes back to the
// system's. Returns the one in use before, null for the system's. For tests,
// which bring a protector of their own.
const CSecretProtector* UseSecretProtector(const CSecretProtector* protector);

// False, stored unchanged, when the protector refuses to protect the secret.
bool ProtectSecret(const char* secret, std::string& stored);
// False when stored is not a well-formed protected form, or the protector
// cannot unprotect it, or the secret would hold a zero byte.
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
SecretRead ReadSecret(const CSettingsKey& key, const char* name, char* secret, unsigned size);
// Writes the protected form; the empty secret, having nothing to hide, as the
// empty text. False, writing nothing, when the protection fails.
bool WriteSecret(CSettingsKey& key, const char* name, const char* secret);

// The stored forms of one owner's secrets that could not be unprotected, by
// value name. While such a secret stays empty, saving writes its stored form
// back unchanged: a password that another user protected, or that is
// damaged, stays stored until the user gives a new one.
class CUnreadableSecrets
{
  public:
    void Keep(const char* name, const char* stored);
    void Forget(const char* name);
    // Null when nothing is kept for name.
    const char* StoredForm(const char* name) const;

  private:
    std::map<std::string, std::string> storedForms;
};

// ReadSecret and WriteSecret for a password the user gives: one that cannot be
// unprotected, or protected for saving, is reported as an error line that
// calls it "the NAME of OWNER", so that the user knows which to enter again.
// An unreadable one is kept in unreadable and written back by the save while
// the password stays empty. WriteSecretOrReport is false when the store
// refused the value; a secret that cannot be protected is reported and left
// out.
void ReadSecretOrReport(const CSettingsKey& key, const char* name, const char* owner, char* secret,
                        unsigned size, CUnreadableSecrets& unreadable);
bool WriteSecretOrReport(CSettingsKey& key, const char* name, const char* owner, const char* secret,
                         CUnreadableSecrets& unreadable);

#endif
