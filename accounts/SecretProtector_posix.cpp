#include "accounts/SecretStore.h"

namespace
{

// There is no data protection of the system to call: nothing is protected,
// so no secret is ever stored.
class CNoProtector final : public CSecretProtector
{
  public:
    bool Protect(const std::string& secret, std::string& blob) const override { return false; }
    bool Unprotect(const std::string& blob, std::string& secret) const override { return false; }
};

} // namespace

const CSecretProtector& SystemSecretProtector()
{
    static const CNoProtector protector;
    return protector;
}
