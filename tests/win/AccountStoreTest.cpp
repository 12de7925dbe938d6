// The accounts in the registry: the round trip through the profile's settings
// key with the system's data protection, the value types as the registry
// holds them, the stored forms of earlier saves, and a password protected
// for someone else. The rules of loading and saving are tested on the store
// in memory (tests/core/AccountStoreTest.cpp).
#include "accounts/AccountList.h"
#include "accounts/MapiAccount.h"
#include "accounts/Pop3Account.h"
#include "accounts/SecretStore.h"
#include "app/Application.h"
#include "base/ActivityLog.h"
#include "tests/core/AccountFields.h"
#include "tests/core/TestSecrets.h"
#include "tests/core/TestSupport.h"
#include "tests/win/RegistryScratch.h"

#include <gtest/gtest.h>
#include <wincrypt.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace
{

// One value as the enumeration returns it: its registry type and its raw bytes. For REG_SZ the
// bytes include the terminating nul, so comparisons with a text append '\0'.
struct CStoredValue
{
    DWORD type = REG_NONE;
    std::string data;
};

// A key under HKEY_CURRENT_USER, created when missing; closed when it goes.
class CKey
{
  public:
    // Missing parents are created too, so opening Account0 first also makes the Accounts key above
    // it.
    explicit CKey(const std::string& path)
    {
        RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                        nullptr, &key, nullptr);
    }
    // A copy would close the same handle a second time, so the key stays with one object.
    CKey(const CKey&) = delete;
    CKey& operator=(const CKey&) = delete;
    ~CKey() { RegCloseKey(key); }

    void SetNumber(const char* name, std::uint32_t number)
    {
        RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), sizeof number);
    }

    // The size counts the terminating nul, which belongs to the data of a REG_SZ value and comes
    // back from Values().
    void SetText(const char* name, const std::string& text)
    {
        RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                       static_cast<DWORD>(text.size() + 1));
    }

    // Asks for index 0, 1, 2 and so on until the call stops succeeding, which is the normal end of
    // the list. A value must fit the buffers: a name of 255 characters, data of 8192 bytes.
    std::map<std::string, CStoredValue> Values() const
    {
        std::map<std::string, CStoredValue> values;
        for (DWORD i = 0;; ++i)
        {
            char name[256];
            // Both sizes are set anew on each turn because the call overwrites them with the
            // lengths it found; a short value would otherwise leave too little room for a longer
            // one after it.
            DWORD nameSize = sizeof name;
            BYTE data[8192];
            DWORD dataSize = sizeof data;
            CStoredValue value;
            if (RegEnumValueA(key, i, name, &nameSize, nullptr, &value.type, data, &dataSize) !=
                ERROR_SUCCESS)
                return values;
            // Copied by length, not as a C string: a DWORD of 2 is the bytes 02 00 00 00 and would
            // be cut at its first zero.
            value.data.assign(reinterpret_cast<const char*>(data), dataSize);
            values[name] = value;
        }
    }

    std::vector<std::string> Subkeys() const
    {
        std::vector<std::string> names;
        char name[256];
        for (DWORD i = 0; RegEnumKeyA(key, i, name, sizeof name) == ERROR_SUCCESS; ++i)
            names.push_back(name);
        // The registry promises no order, so the names are sorted before tests compare them with a
        // fixed list. The order is that of text: Account10 would come before Account2.
        std::sort(names.begin(), names.end());
        return names;
    }

    HKEY key = nullptr;
};

// Two lowercase digits for each byte, the high half first: 0xE3 becomes "e3".
std::string Hex(const BYTE* data, DWORD size)
{
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (DWORD i = 0; i < size; ++i)
        text += std::string{digits[data[i] >> 4], digits[data[i] & 15]};
    return text;
}

// The protected form of text as a program protecting with its own entropy
// would store it: this program cannot unprotect it, as it cannot another
// user's.
std::string ProtectedElsewhere(const char* text)
{
    // The length leaves out the terminating nul, so only the characters are protected. The cast is
    // needed because DATA_BLOB has no const pointer; the call only reads this input.
    DATA_BLOB clear{static_cast<DWORD>(std::strlen(text)), reinterpret_cast<BYTE*>(const_cast<char*>(text))};
    char entropyText[] = "someone else";
    // Here sizeof counts the nul as well, giving 13 bytes of entropy. Unprotecting needs exactly
    // the same bytes.
    DATA_BLOB entropy{sizeof entropyText, reinterpret_cast<BYTE*>(entropyText)};
    DATA_BLOB blob{};
    // With the prompt forbidden the call fails instead of waiting for a user. The empty result
    // tells the caller of the failure.
    if (!CryptProtectData(&clear, nullptr, &entropy, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &blob))
        return "";
    std::string stored = kProtectedSecretPrefix + Hex(blob.pbData, blob.cbData);
    // The system allocated the blob and the caller must free it, which can happen only after Hex
    // has read it.
    LocalFree(blob.pbData);
    return stored;
}

// g_accounts, emptied at both ends.
class CAccountList
{
  public:
    // The list is global and outlives a test, so it is emptied before use as well as after.
    CAccountList() { DeleteAccounts(g_accounts); }
    ~CAccountList() { DeleteAccounts(g_accounts); }
    CAccountList(const CAccountList&) = delete;
    CAccountList& operator=(const CAccountList&) = delete;

    // The account joins the end of the list. Use the returned pointer only until the list is next
    // emptied, which Reloaded and the destructor both do.
    CMailAccount* Add(std::int32_t kind, unsigned seed)
    {
        CMailAccount* account = CreateAccount(kind);
        FillAccount(*account, seed);
        g_accounts.AddTail(account);
        return account;
    }

    // A snapshot in list order, so comparing two of them also checks the order of the accounts.
    static std::vector<CAccountFields> Fields()
    {
        std::vector<CAccountFields> fields;
        for (std::uint32_t i = 0; i < g_accounts.GetCount(); ++i)
            fields.push_back(AccountFields(*AccountAt(g_accounts, i)));
        return fields;
    }

    // The stored accounts, loaded into the emptied list.
    std::vector<CAccountFields> Reloaded(const std::string& settingsKey)
    {
        // Without this the result could still contain the accounts that were just saved and prove
        // nothing about the registry.
        DeleteAccounts(g_accounts);
        LoadAccountList(settingsKey.c_str());
        return Fields();
    }
};

// Each test in a settings profile of its own, deleted when it ends.
class AccountStoreTest : public testing::Test
{
  protected:
    std::string Subkey(int index) const { return path + "\\Account" + std::to_string(index); }

    // The order of these members matters: settingsKey is taken from profile and path from
    // settingsKey. Destruction runs backwards, so the account list is emptied before the profile
    // goes.
    CTestSettings logSettings{LogNormal};
    CCurrentTestProfile profile{"AccountStoreTest"};
    std::string settingsKey = profile.SettingsKey();
    std::string path = settingsKey + "\\Accounts";
    CAccountList accounts;
};

TEST_F(AccountStoreTest, EveryFieldOfEveryKindSurvivesTheProfilesRegistry)
{
    accounts.Add(MailSystemMapi, 0);
    accounts.Add(MailSystemPop3, 100);
    accounts.Add(MailSystemImap, 200);
    // Taken before saving, because Reloaded empties the list these fields come from.
    const std::vector<CAccountFields> saved = CAccountList::Fields();

    SaveAccountList(settingsKey.c_str());

    EXPECT_EQ(accounts.Reloaded(settingsKey), saved);
    EXPECT_EQ(g_activityLog.errorFlag, 0);
    EXPECT_EQ(CKey(settingsKey).Subkeys(), std::vector<std::string>{"Accounts"});
    EXPECT_EQ(CKey(path).Subkeys(), (std::vector<std::string>{"Account0", "Account1", "Account2"}));
    // The list's own key holds just the count; the accounts' values are in the subkeys checked
    // above. The size is asserted first so that a wrong key stops the test here.
    const auto list = CKey(path).Values();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list.at("Count").type, static_cast<DWORD>(REG_DWORD));
}

TEST_F(AccountStoreTest, TextsAreStoredAsStringsAndNumbersAsDwords)
{
    accounts.Add(MailSystemPop3, 1);
    SaveAccountList(settingsKey.c_str());

    const auto values = CKey(Subkey(0)).Values();
    const struct
    {
        const char* name;
        DWORD type;
        // The numbers are given with an explicit length because they contain zero bytes. They are
        // little-endian: e3 03 00 00 is 0x03e3, a port of 995.
        std::string data;
    } expected[] = {
        {"MailSystemType", REG_DWORD, std::string("\x02\0\0\0", 4)},
        {"Port", REG_DWORD, std::string("\xe3\x03\0\0", 4)},
        {"DialOption", REG_DWORD, std::string("\x02\0\0\0", 4)},
        {"Name", REG_SZ, std::string(AccountAt(g_accounts, 0)->Name) + '\0'},
        {"EMailAddress", REG_SZ,
         std::string(static_cast<CPop3Account*>(AccountAt(g_accounts, 0))->EMailAddress) + '\0'},
    };
    for (const auto& value : expected)
    {
        SCOPED_TRACE(value.name);
        // Asserted so that at() below cannot throw for a missing value.
        ASSERT_EQ(values.count(value.name), 1u);
        EXPECT_EQ(values.at(value.name).type, value.type);
        EXPECT_EQ(values.at(value.name).data, value.data);
    }
}

TEST_F(AccountStoreTest, PasswordsAreStoredProtectedForTheUser)
{
    CMailAccount* account = accounts.Add(MailSystemPop3, 3);
    // Known passwords replace the filled ones; both contain "secret", so one search below serves
    // for either.
    std::strcpy(account->MailPassword, "mail secret");
    std::strcpy(account->dialSettings.RasPassword, "dial secret");
    SaveAccountList(settingsKey.c_str());

    const auto values = CKey(Subkey(0)).Values();
    for (const char* name : {"MailPassword", "RasPassword"})
    {
        const std::string stored = values.at(name).data.c_str();
        // Searching backwards from position 0 can match only at the start, which makes this a test
        // for the prefix.
        EXPECT_EQ(stored.rfind(kProtectedSecretPrefix, 0), 0u) << name << ": " << stored;
        EXPECT_EQ(stored.find("secret"), std::string::npos) << name;
    }
    accounts.Reloaded(settingsKey);
    EXPECT_STREQ(AccountAt(g_accounts, 0)->MailPassword, "mail secret");
    EXPECT_STREQ(AccountAt(g_accounts, 0)->dialSettings.RasPassword, "dial secret");
}

TEST_F(AccountStoreTest, AccountsStoredByEarlierVersionsLoad)
{
    {
        CKey account(Subkey(0));
        account.SetNumber("MailSystemType", MailSystemMapi);
        account.SetText("Name", "Old");
        account.SetText("MapiDLL", "OTHER.DLL");
        account.SetText("MailPassword", Scrambled("abcdefghijklmnopqrstuvwxyz012"));
        account.SetText("RasPassword", Scrambled(AllBytes()));
        // The count is what announces the account; the subkey was written above it by hand,
        // without SaveAccountList.
        CKey(path).SetNumber("Count", 1);
    }

    LoadAccountList(settingsKey.c_str());

    ASSERT_EQ(g_accounts.GetCount(), 1u);
    // The cast relies on the MailSystemType written above having produced a MAPI account.
    const auto* account = static_cast<const CMapiAccount*>(AccountAt(g_accounts, 0));
    EXPECT_STREQ(account->Name, "Old");
    EXPECT_STREQ(account->MapiDLL, "OTHER.DLL");
    EXPECT_STREQ(account->MailPassword, "abcdefghijklmnopqrstuvwxyz012");
    EXPECT_EQ(account->dialSettings.RasPassword, AllBytes());
}

// Protected with entropy of its own, as another user's is for this one.
TEST_F(AccountStoreTest, APasswordTheSystemCannotUnprotectIsReportedAndStaysStored)
{
    const std::string elsewhere = ProtectedElsewhere("secret");
    // An empty text means that protecting failed, and the rest would then test an absent password.
    ASSERT_FALSE(elsewhere.empty());
    {
        CKey account(Subkey(0));
        account.SetNumber("MailSystemType", MailSystemPop3);
        account.SetText("Name", "Shared");
        account.SetText("MailPassword", elsewhere);
        CKey(path).SetNumber("Count", 1);
    }

    LoadAccountList(settingsKey.c_str());
    ASSERT_EQ(g_accounts.GetCount(), 1u);
    // The account itself still loads; only its password is left empty.
    EXPECT_STREQ(AccountAt(g_accounts, 0)->MailPassword, "");
    EXPECT_EQ(
        LogLinesNewestFirst(),
        std::vector<std::string>{"Unable to decrypt the MailPassword of Shared: it was stored by another "
                                 "user or is damaged. Enter the password again."});

    SaveAccountList(settingsKey.c_str());
    // The empty password in memory must not replace the stored one: saving has to write back the
    // very text that could not be read.
    EXPECT_EQ(CKey(Subkey(0)).Values().at("MailPassword").data, elsewhere + '\0');
}

TEST(SystemSecretProtectorTest, EveryByteSurvivesProtection)
{
    std::string blob;
    ASSERT_TRUE(SystemSecretProtector().Protect(AllBytes(), blob));
    EXPECT_EQ(blob.find(AllBytes()), std::string::npos);
    std::string secret;
    ASSERT_TRUE(SystemSecretProtector().Unprotect(blob, secret));
    EXPECT_EQ(secret, AllBytes());
    // Flips the lowest bit of the middle byte. The system's protection includes an integrity
    // check, so a single changed bit must make Unprotect fail rather than return altered text.
    blob[blob.size() / 2] = static_cast<char>(blob[blob.size() / 2] ^ 1);
    EXPECT_FALSE(SystemSecretProtector().Unprotect(blob, secret)) << "a damaged blob";
}

} // namespace
