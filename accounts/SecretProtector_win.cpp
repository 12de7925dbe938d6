/*
 * Protects and unprotects secrets with the Windows data protection API, both directions running
 * through one template. That works because the two calls differ only in the type of their second
 * parameter, and null fits both.
 */
#include "accounts/SecretStore.h"

#include <windows.h>

#include <wincrypt.h>

namespace
{

// The data protection API for the current user, without entropy and never
// asking the user anything.
class CSystemProtector final : public CSecretProtector
{
  public:
    bool Protect(const std::string& secret, std::string& blob) const override
    {
        return Transform(CryptProtectData, secret, blob);
    }

    bool Unprotect(const std::string& blob, std::string& secret) const override
    {
        return Transform(CryptUnprotectData, blob, secret);
    }

  private:
    template <typename Call> static bool Transform(Call call, const std::string& from, std::string& to)
    {
        DATA_BLOB in{static_cast<DWORD>(from.size()),
                     reinterpret_cast<BYTE*>(const_cast<char*>(from.data()))};
        // The API allocates the output itself, so it is copied into the string and then released
        // with LocalFree. After a failed call there is nothing to release, and the caller's string
        // is unchanged.
        DATA_BLOB out{};
        if (!call(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out))
            return false;
        to.assign(reinterpret_cast<const char*>(out.pbData), out.cbData);
        LocalFree(out.pbData);
        return true;
    }
};

} // namespace

const CSecretProtector& SystemSecretProtector()
{
    static const CSystemProtector protector;
    return protector;
}
