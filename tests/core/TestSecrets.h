// Secrets for the tests: a protector of their own, which the system's data
// protection would make depend on the user running them, and passwords in
// the forms earlier versions stored.
#ifndef QUORBINET_TESTS_CORE_TESTSECRETS_H
#define QUORBINET_TESTS_CORE_TESTSECRETS_H

#include "accounts/Scramble.h"
#include "accounts/SecretStore.h"

#include <string>
#include <utility>

// Every byte but zero, once.
inline std::string AllBytes()
{
    std::string text;
    for (int byte = 1; byte < 256; ++byte)
        text += static_cast<char>(byte);
    return text;
}

// The form in which earlier versions stored text.
inline std::string Scrambled(std::string text)
{
    ScrambleText(&text[0]);
    return text;
}

// Its blobs are reversible, carry the name of the user who protected them,
// and are refused when damaged, cut or another user's.
class CTestProtector : public CSecretProtector
{
  public:
    explicit CTestProtector(std::string userName = "tester") : user(std::move(userName)) {}

    // The user's name and a line end, the secret's bytes each inverted, then
    // a check byte, the sum of the inverted bytes.
    bool Protect(const std::string& secret, std::string& blob) const override
    {
        if (refuses)
            return false;
        blob = user + '\n';
        unsigned char sum = 0;
        for (const char byte : secret)
        {
            blob += static_cast<char>(~byte);
            sum = static_cast<unsigned char>(sum + static_cast<unsigned char>(~byte));
        }
        blob += static_cast<char>(sum);
        return true;
    }

    bool Unprotect(const std::string& blob, std::string& secret) const override
    {
        const std::string tag = user + '\n';
        if (blob.size() < tag.size() + 1 || blob.compare(0, tag.size(), tag) != 0)
            return false;
        std::string text;
        unsigned char sum = 0;
        for (std::size_t i = tag.size(); i + 1 < blob.size(); ++i)
        {
            text += static_cast<char>(~blob[i]);
            sum = static_cast<unsigned char>(sum + static_cast<unsigned char>(blob[i]));
        }
        if (static_cast<unsigned char>(blob.back()) != sum)
            return false;
        secret = text;
        return true;
    }

    // Set: every protection fails, as the system's may.
    bool refuses = false;

  private:
    std::string user;
};

// Secrets go through protector while it lives, then through the one before.
class CProtectorInUse
{
  public:
    explicit CProtectorInUse(const CSecretProtector& protector) : before(UseSecretProtector(&protector)) {}
    ~CProtectorInUse() { UseSecretProtector(before); }
    CProtectorInUse(const CProtectorInUse&) = delete;
    CProtectorInUse& operator=(const CProtectorInUse&) = delete;

  private:
    const CSecretProtector* before;
};

#endif
