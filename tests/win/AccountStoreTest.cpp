// The accounts in the registry: every field through a save and a load, the
// stored layout, the loading of damaged or partial lists, the passwords in
// their protected and their older scrambled form, and saves cut short.
#include "accounts/AccountList.h"
#include "accounts/ImapAccount.h"
#include "accounts/MailAccount.h"
#include "accounts/MapiAccount.h"
#include "accounts/Pop3Account.h"
#include "accounts/Scramble.h"
#include "accounts/SecretStore.h"
#include "app/Application.h"
#include "base/ActivityLog.h"
#include "tests/core/AccountFields.h"
#include "tests/core/TestSupport.h"
#include "tests/win/RegistryScratch.h"

#include <gtest/gtest.h>
#include <shlwapi.h>
#include <wincrypt.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{

// Owns its accounts, like the account list.
class CAccounts
{
  public:
    CMailAccount* Add(std::int32_t kind, const char* name)
    {
        CMailAccount* account = CreateAccount(kind);
        std::strcpy(account->Name, name);
        list.AddTail(account);
        return account;
    }

    CMailAccount* AddFilled(std::int32_t kind, unsigned seed)
    {
        CMailAccount* account = CreateAccount(kind);
        FillAccount(*account, seed);
        list.AddTail(account);
        return account;
    }

    CMailAccount* At(std::uint32_t index) const { return AccountAt(list, index); }

    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (std::uint32_t i = 0; i < list.GetCount(); ++i)
            names.push_back(At(i)->Name);
        return names;
    }

    std::vector<CAccountFields> Fields() const
    {
        std::vector<CAccountFields> fields;
        for (std::uint32_t i = 0; i < list.GetCount(); ++i)
            fields.push_back(AccountFields(*At(i)));
        return fields;
    }

    void RemoveAt(std::uint32_t index)
    {
        void* item = nullptr;
        list.RemoveAt(index, &item);
        delete static_cast<CListItem*>(item);
    }

    CItemList list{true};
};

struct CStoredValue
{
    DWORD type = REG_NONE;
    std::string data;
};

// A key under HKEY_CURRENT_USER, created when missing; closed when it goes.
class CKey
{
  public:
    explicit CKey(const std::string& path)
    {
        RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                        nullptr, &key, nullptr);
    }
    CKey(const CKey&) = delete;
    CKey& operator=(const CKey&) = delete;
    ~CKey() { RegCloseKey(key); }

    static bool Exists(const std::string& path)
    {
        HKEY found = nullptr;
        if (RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &found) != ERROR_SUCCESS)
            return false;
        RegCloseKey(found);
        return true;
    }

    void SetNumber(const char* name, std::uint32_t number)
    {
        RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), sizeof number);
    }

    void SetText(const char* name, const std::string& text)
    {
        RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                       static_cast<DWORD>(text.size() + 1));
    }

    std::map<std::string, CStoredValue> Values() const
    {
        std::map<std::string, CStoredValue> values;
        for (DWORD i = 0;; ++i)
        {
            char name[256];
            DWORD nameSize = sizeof name;
            BYTE data[8192];
            DWORD dataSize = sizeof data;
            CStoredValue value;
            if (RegEnumValueA(key, i, name, &nameSize, nullptr, &value.type, data, &dataSize) !=
                ERROR_SUCCESS)
                return values;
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
        return names;
    }

    HKEY key = nullptr;
};

std::string Number(std::uint32_t number)
{
    return std::string(reinterpret_cast<const char*>(&number), sizeof number);
}

std::string Scrambled(std::string text)
{
    ScrambleText(&text[0]);
    return text;
}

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
    DATA_BLOB clear{static_cast<DWORD>(std::strlen(text)), reinterpret_cast<BYTE*>(const_cast<char*>(text))};
    char entropyText[] = "someone else";
    DATA_BLOB entropy{sizeof entropyText, reinterpret_cast<BYTE*>(entropyText)};
    DATA_BLOB blob{};
    if (!CryptProtectData(&clear, nullptr, &entropy, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &blob))
        return "";
    std::string stored = kProtectedSecretPrefix + Hex(blob.pbData, blob.cbData);
    LocalFree(blob.pbData);
    return stored;
}

std::string AllBytes()
{
    std::string text;
    for (int byte = 1; byte < 256; ++byte)
        text += static_cast<char>(byte);
    return text;
}

// Each test in a settings profile of its own, deleted when it ends.
class AccountStoreTest : public testing::Test
{
  protected:
    void SetUp() override { g_activityLog.Clear(); }
    void TearDown() override { g_activityLog.Clear(); }

    void Save(const CAccounts& accounts)
    {
        ASSERT_TRUE(SaveAccounts(accounts.list, HKEY_CURRENT_USER, path.c_str()));
    }

    std::unique_ptr<CAccounts> Load()
    {
        auto loaded = std::make_unique<CAccounts>();
        LoadAccounts(loaded->list, HKEY_CURRENT_USER, path.c_str());
        return loaded;
    }

    std::string Subkey(int index) const { return path + "\\Account" + std::to_string(index); }

    // The stored list is exactly Count and the subkeys Account0 on, with
    // nothing left of a save beside it.
    void ExpectCleanLayout(std::uint32_t count)
    {
        CKey list(path);
        std::vector<std::string> expected;
        for (std::uint32_t i = 0; i < count; ++i)
            expected.push_back("Account" + std::to_string(i));
        std::vector<std::string> subkeys = list.Subkeys();
        std::sort(subkeys.begin(), subkeys.end());
        EXPECT_EQ(subkeys, expected);
        const auto values = list.Values();
        ASSERT_EQ(values.size(), 1u);
        EXPECT_EQ(values.at("Count").data, Number(count));
        CKey settings(settingsKey);
        EXPECT_EQ(settings.Subkeys(), std::vector<std::string>{"Accounts"});
    }

    CCurrentTestProfile profile{"AccountStoreTest"};
    std::string settingsKey = profile.SettingsKey();
    std::string path = settingsKey + "\\Accounts";
};

TEST_F(AccountStoreTest, EveryFieldOfEveryKindSurvivesSaveAndLoad)
{
    CAccounts saved;
    saved.AddFilled(MailSystemMapi, 0);
    saved.AddFilled(MailSystemPop3, 100);
    saved.AddFilled(MailSystemImap, 200);

    Save(saved);
    const std::unique_ptr<CAccounts> loaded = Load();

    EXPECT_EQ(loaded->Fields(), saved.Fields());
    EXPECT_EQ(g_activityLog.errorFlag, 0);
}

TEST_F(AccountStoreTest, AnAccountKeepsItsFieldsWhenSaved)
{
    CAccounts saved;
    CMailAccount* account = saved.AddFilled(MailSystemPop3, 7);
    const CAccountFields before = AccountFields(*account);

    Save(saved);

    EXPECT_EQ(AccountFields(*account), before);
}

TEST_F(AccountStoreTest, EachKindStoresTheCommonValuesAndOnlyItsOwn)
{
    using CValueTypes = std::map<std::string, DWORD>;
    const CValueTypes common = {
        {"Name", REG_SZ},
        {"MailPath", REG_SZ},
        {"MailProgramParams", REG_SZ},
        {"MailProgramDir", REG_SZ},
        {"Profile", REG_SZ},
        {"LastInbox", REG_SZ},
        {"MailPassword", REG_SZ},
        {"MailServer", REG_SZ},
        {"MailSystemType", REG_DWORD},
        {"MailVendor", REG_DWORD},
        {"DialOption", REG_DWORD},
        {"StayLoggedOn", REG_DWORD},
        {"RasUser", REG_SZ},
        {"RasPassword", REG_SZ},
        {"RasDomain", REG_SZ},
        {"RasEntry", REG_SZ},
        {"RedialWhenBusy", REG_DWORD},
        {"RedialTries", REG_DWORD},
        {"RedialMinutes", REG_DWORD},
        {"RedialSeconds", REG_DWORD},
        {"ConnectionType", REG_DWORD},
        {"StayConnectedPromptSecs", REG_DWORD},
        {"StayConnectedOption", REG_DWORD},
    };
    const CValueTypes server = {{"Port", REG_DWORD},
                                {"SMTPPort", REG_DWORD},
                                {"MailSendServer", REG_SZ},
                                {"FriendlyUserName", REG_SZ},
                                {"EMailAddress", REG_SZ}};
    const CValueTypes mapi = {
        {"ClickMSNConnect", REG_DWORD}, {"ForceMAPIDownload", REG_DWORD}, {"MapiDLL", REG_SZ}};
    CAccounts saved;
    saved.Add(MailSystemMapi, "mapi");
    saved.Add(MailSystemPop3, "pop3");
    saved.Add(MailSystemImap, "imap");
    Save(saved);

    const CValueTypes* own[] = {&mapi, &server, &server};
    for (int i = 0; i < 3; ++i)
    {
        CValueTypes expected = common;
        expected.insert(own[i]->begin(), own[i]->end());
        CValueTypes stored;
        for (const auto& [name, value] : CKey(Subkey(i)).Values())
            stored[name] = value.type;
        EXPECT_EQ(stored, expected) << "Account" << i;
    }
    ExpectCleanLayout(3);
}

TEST_F(AccountStoreTest, PasswordsAreStoredProtectedAndNeverInClear)
{
    CAccounts saved;
    CMailAccount* account = saved.Add(MailSystemPop3, "Home");
    std::strcpy(account->MailPassword, "mail secret");
    std::strcpy(account->dialSettings.RasPassword, "dial secret");
    Save(saved);

    const auto values = CKey(Subkey(0)).Values();
    for (const char* name : {"MailPassword", "RasPassword"})
    {
        SCOPED_TRACE(name);
        const std::string stored = values.at(name).data.c_str();
        ASSERT_EQ(stored.rfind(kProtectedSecretPrefix, 0), 0u) << stored;
        const std::string digits = stored.substr(std::strlen(kProtectedSecretPrefix));
        EXPECT_GT(digits.size(), 0u);
        EXPECT_EQ(digits.find_first_not_of("0123456789abcdef"), std::string::npos) << stored;
    }
}

TEST_F(AccountStoreTest, AnEmptyPasswordIsStoredEmpty)
{
    CAccounts saved;
    saved.Add(MailSystemImap, "Home");
    Save(saved);

    const auto values = CKey(Subkey(0)).Values();
    EXPECT_EQ(values.at("MailPassword").data, std::string(1, '\0'));
    EXPECT_STREQ(Load()->At(0)->MailPassword, "");
}

TEST_F(AccountStoreTest, ThePasswordOfTwentyNineCharactersSurvives)
{
    CAccounts saved;
    std::strcpy(saved.Add(MailSystemPop3, "Home")->MailPassword, "abcdefghijklmnopqrstuvwxyz012");
    Save(saved);

    EXPECT_STREQ(Load()->At(0)->MailPassword, "abcdefghijklmnopqrstuvwxyz012");
}

TEST_F(AccountStoreTest, ScrambledPasswordsOfEarlierSavesStillLoad)
{
    const std::string rasPassword = AllBytes();
    {
        CKey account(Subkey(0));
        account.SetNumber("MailSystemType", MailSystemPop3);
        account.SetText("Name", "Old");
        account.SetText("MailPassword", Scrambled("abcdefghijklmnopqrstuvwxyz012"));
        account.SetText("RasPassword", Scrambled(rasPassword));
        CKey(path).SetNumber("Count", 1);
    }

    const std::unique_ptr<CAccounts> loaded = Load();
    ASSERT_EQ(loaded->list.GetCount(), 1u);
    EXPECT_STREQ(loaded->At(0)->MailPassword, "abcdefghijklmnopqrstuvwxyz012");
    EXPECT_EQ(loaded->At(0)->dialSettings.RasPassword, rasPassword);

    Save(*loaded);
    const auto values = CKey(Subkey(0)).Values();
    EXPECT_EQ(values.at("MailPassword").data.rfind(kProtectedSecretPrefix, 0), 0u);
    EXPECT_EQ(values.at("RasPassword").data.rfind(kProtectedSecretPrefix, 0), 0u);
    EXPECT_EQ(Load()->Fields(), loaded->Fields());
}

TEST_F(AccountStoreTest, AStoredPasswordLongerThanTheFieldIsNotRead)
{
    {
        CKey account(Subkey(0));
        account.SetNumber("MailSystemType", MailSystemPop3);
        account.SetText("MailPassword", Scrambled("abcdefghijklmnopqrstuvwxyz0123"));
        CKey(path).SetNumber("Count", 1);
    }

    const std::unique_ptr<CAccounts> loaded = Load();
    ASSERT_EQ(loaded->list.GetCount(), 1u);
    EXPECT_STREQ(loaded->At(0)->MailPassword, "");
    EXPECT_EQ(g_activityLog.errorFlag, 0);
}

class UnreadablePasswordTest : public AccountStoreTest, public testing::WithParamInterface<const char*>
{
};

std::string StoredFormOf(const char* label)
{
    std::string readable;
    ProtectSecret("secret", readable);
    // A digit of the blob's last bytes, its authentication code.
    std::string damaged = readable;
    char& digit = damaged[damaged.size() - 4];
    digit = digit == '0' ? '1' : '0';
    const std::map<std::string, std::string> forms = {
        {"protected by someone else", ProtectedElsewhere("secret")},
        {"damaged blob", damaged},
        {"cut blob", readable.substr(0, readable.size() - 8)},
        {"not hex", std::string(kProtectedSecretPrefix) + "0g"},
        {"odd digits", std::string(kProtectedSecretPrefix) + "abc"},
        {"no digits", kProtectedSecretPrefix},
    };
    return forms.at(label);
}

TEST_P(UnreadablePasswordTest, LeavesThePasswordEmptyAndSaysSo)
{
    const std::string stored = StoredFormOf(GetParam());
    ASSERT_GT(stored.size(), 0u);
    {
        CKey account(Subkey(0));
        account.SetNumber("MailSystemType", MailSystemPop3);
        account.SetText("Name", "Broken");
        account.SetText("MailPassword", stored);
        account.SetText("RasPassword", stored);
        account.SetText("MailServer", "mail.example.com");
        CKey(path).SetNumber("Count", 1);
    }

    const std::unique_ptr<CAccounts> loaded = Load();

    ASSERT_EQ(loaded->list.GetCount(), 1u);
    EXPECT_STREQ(loaded->At(0)->MailPassword, "");
    EXPECT_STREQ(loaded->At(0)->dialSettings.RasPassword, "");
    EXPECT_STREQ(loaded->At(0)->MailServer, "mail.example.com");
    EXPECT_EQ(g_activityLog.errorFlag, 1);
    const std::vector<std::string> expected = {
        "Unable to decrypt the RasPassword of Broken: it was stored by another user or is damaged. Enter the "
        "password again.",
        "Unable to decrypt the MailPassword of Broken: it was stored by another user or is damaged. Enter "
        "the "
        "password again.",
    };
    EXPECT_EQ(LogLinesNewestFirst(), expected);
}

INSTANTIATE_TEST_SUITE_P(Forms, UnreadablePasswordTest,
                         testing::Values("protected by someone else", "damaged blob", "cut blob", "not hex",
                                         "odd digits", "no digits"));

TEST(SecretStoreTest, EveryByteSurvivesProtection)
{
    std::string stored;
    ASSERT_TRUE(ProtectSecret(AllBytes().c_str(), stored));
    std::string secret;
    ASSERT_TRUE(UnprotectSecret(stored.c_str(), secret));
    EXPECT_EQ(secret, AllBytes());
}

// A scrambled value that started with the prefix would hold a password
// starting with control characters, which no one types.
TEST(SecretStoreTest, NoPrintablePasswordScramblesToTheProtectedPrefix)
{
    std::string prefix = kProtectedSecretPrefix;
    UnscrambleText(&prefix[0]);
    for (int i = 0; i < 5; ++i)
        EXPECT_LT(static_cast<unsigned char>(prefix[i]), 0x20) << i;
}

TEST(SecretStoreTest, UnprotectRefusesTheScrambledForm)
{
    std::string secret = "unchanged";
    EXPECT_FALSE(UnprotectSecret(Scrambled("password").c_str(), secret));
    EXPECT_EQ(secret, "unchanged");
}

TEST_F(AccountStoreTest, ReadSecretLeavesTheBufferOnlyWhenNothingWasRead)
{
    CKey key(path);
    key.SetText("TooLong", Scrambled("12345678"));
    key.SetText("Broken", std::string(kProtectedSecretPrefix) + "00");
    char buffer[8] = "preset";

    EXPECT_EQ(ReadSecret(key.key, "Missing", buffer, sizeof buffer), SecretRead::NotRead);
    EXPECT_STREQ(buffer, "preset");
    EXPECT_EQ(ReadSecret(key.key, "TooLong", buffer, sizeof buffer), SecretRead::NotRead);
    EXPECT_STREQ(buffer, "preset");
    EXPECT_EQ(ReadSecret(key.key, "Broken", buffer, sizeof buffer), SecretRead::Unreadable);
    EXPECT_STREQ(buffer, "");
}

struct CStoredAccount
{
    int index;
    std::int32_t kind; // -1: no MailSystemType
    const char* name;
};

struct CLoadCase
{
    const char* label;
    bool hasCount;
    std::uint32_t count;
    std::vector<CStoredAccount> accounts;
    std::vector<std::string> loaded;
};

void PrintTo(const CLoadCase& c, std::ostream* out)
{
    *out << c.label;
}

class LoadAccountsTest : public AccountStoreTest, public testing::WithParamInterface<CLoadCase>
{
};

TEST_P(LoadAccountsTest, LoadsTheAccountsThatAreComplete)
{
    CKey list(path);
    if (GetParam().hasCount)
        list.SetNumber("Count", GetParam().count);
    for (const CStoredAccount& stored : GetParam().accounts)
    {
        CKey account(Subkey(stored.index));
        account.SetText("Name", stored.name);
        if (stored.kind != -1)
            account.SetNumber("MailSystemType", static_cast<std::uint32_t>(stored.kind));
    }

    EXPECT_EQ(Load()->Names(), GetParam().loaded);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LoadAccountsTest,
    testing::Values(
        CLoadCase{"empty key", false, 0, {}, {}}, CLoadCase{"Count 0", true, 0, {{0, 2, "A"}}, {}},
        CLoadCase{"no Count", false, 0, {{0, 2, "A"}}, {}},
        CLoadCase{"Count minus one", true, 0xFFFFFFFF, {{0, 2, "A"}}, {}},
        CLoadCase{"all three kinds", true, 3, {{0, 1, "A"}, {1, 2, "B"}, {2, 3, "C"}}, {"A", "B", "C"}},
        CLoadCase{"subkey missing in the middle", true, 3, {{0, 2, "A"}, {2, 3, "C"}}, {"A", "C"}},
        CLoadCase{"no MailSystemType", true, 3, {{0, 2, "A"}, {1, -1, "B"}, {2, 1, "C"}}, {"A", "C"}},
        CLoadCase{"unknown kinds", true, 4, {{0, 0, "A"}, {1, 7, "B"}, {2, 3, "C"}, {3, 4, "D"}}, {"C"}},
        CLoadCase{"subkeys past Count", true, 1, {{0, 2, "A"}, {1, 2, "B"}}, {"A"}}));

TEST_F(AccountStoreTest, AnUnknownKindIsSkippedWithAnInformationLine)
{
    CKey(Subkey(0)).SetNumber("MailSystemType", 7);
    CKey(path).SetNumber("Count", 1);

    EXPECT_EQ(Load()->list.GetCount(), 0u);
    EXPECT_EQ(LogLinesNewestFirst(), std::vector<std::string>{"Account0 skipped: unknown MailSystemType 7."});
    EXPECT_EQ(g_activityLog.errorFlag, 0);
}

TEST_F(AccountStoreTest, LoadAppendsToTheList)
{
    CAccounts saved;
    saved.Add(MailSystemPop3, "stored");
    Save(saved);
    CAccounts accounts;
    accounts.Add(MailSystemImap, "present");

    LoadAccounts(accounts.list, HKEY_CURRENT_USER, path.c_str());

    EXPECT_EQ(accounts.Names(), (std::vector<std::string>{"present", "stored"}));
}

struct CDialOptionCase
{
    const char* label;
    bool storeOption;
    std::uint32_t option;
    bool storeConnectionType;
    std::int32_t expectedOption;
    std::int32_t expectedConnectionType;
};

void PrintTo(const CDialOptionCase& c, std::ostream* out)
{
    *out << c.label;
}

class DialOptionLoadTest : public AccountStoreTest, public testing::WithParamInterface<CDialOptionCase>
{
};

TEST_P(DialOptionLoadTest, MissingOrMinusOneIsALanConnection)
{
    const CDialOptionCase& c = GetParam();
    {
        CKey account(Subkey(0));
        account.SetNumber("MailSystemType", MailSystemPop3);
        if (c.storeOption)
            account.SetNumber("DialOption", c.option);
        if (c.storeConnectionType)
            account.SetNumber("ConnectionType", 1);
    }
    CPop3Account account;
    account.SetDialOption(DialBeforeChecking);
    CKey list(path);

    ASSERT_TRUE(account.Load(list.key, "Account0"));

    EXPECT_EQ(account.DialOption, c.expectedOption);
    EXPECT_EQ(account.dialSettings.ConnectionType, c.expectedConnectionType);
}

INSTANTIATE_TEST_SUITE_P(Cases, DialOptionLoadTest,
                         testing::Values(CDialOptionCase{"both missing", false, 0, false, 3, 0},
                                         CDialOptionCase{"minus one", true, 0xFFFFFFFF, false, 3, 0},
                                         CDialOptionCase{"dial before checking", true, 2, true, 2, 1},
                                         CDialOptionCase{"only if connected", true, 0, true, 0, 1}));

TEST_F(AccountStoreTest, AMailSystemTypeAboveThreeLoadsAsZero)
{
    const struct
    {
        std::uint32_t stored;
        std::int32_t loaded;
    } cases[] = {{4, 0}, {9, 0}, {3, 3}, {1, 1}};
    for (const auto& c : cases)
    {
        CKey(Subkey(0)).SetNumber("MailSystemType", c.stored);
        CImapAccount account;
        CKey list(path);
        ASSERT_TRUE(account.Load(list.key, "Account0"));
        EXPECT_EQ(account.MailSystemType, c.loaded) << c.stored;
    }
}

TEST_F(AccountStoreTest, LoadAndSaveWithoutAKeyChangeNothing)
{
    CMapiAccount account;
    FillAccount(account, 3);
    const CAccountFields before = AccountFields(account);

    EXPECT_FALSE(account.Load(nullptr, "Account0"));
    EXPECT_FALSE(account.Save(nullptr, "Account0"));

    EXPECT_EQ(AccountFields(account), before);
}

TEST_F(AccountStoreTest, SavingAfterARemovalRenumbersTheAccounts)
{
    CAccounts accounts;
    accounts.Add(MailSystemPop3, "first");
    accounts.Add(MailSystemMapi, "middle");
    accounts.Add(MailSystemImap, "last");
    Save(accounts);

    accounts.RemoveAt(1);
    Save(accounts);

    ExpectCleanLayout(2);
    const std::unique_ptr<CAccounts> loaded = Load();
    EXPECT_EQ(loaded->Names(), (std::vector<std::string>{"first", "last"}));
    EXPECT_EQ(loaded->At(1)->MailSystemType, MailSystemImap);
}

TEST_F(AccountStoreTest, SavingAnEmptyListLeavesCountZero)
{
    CAccounts accounts;
    accounts.Add(MailSystemPop3, "gone");
    Save(accounts);

    Save(CAccounts());

    ExpectCleanLayout(0);
    EXPECT_EQ(Load()->list.GetCount(), 0u);
}

// A save stopped after each of its steps in turn must leave, for the next
// load, either the accounts stored before it or the new ones, each in full;
// and the next save must tidy up whatever the stopped one left.
TEST_F(AccountStoreTest, AnInterruptedSaveLeavesTheOldOrTheNewAccountsInFull)
{
    CAccounts none;
    CAccounts three;
    three.AddFilled(MailSystemPop3, 10);
    three.AddFilled(MailSystemMapi, 20);
    three.AddFilled(MailSystemImap, 30);
    CAccounts two;
    two.AddFilled(MailSystemImap, 40);
    two.AddFilled(MailSystemMapi, 50);
    const struct
    {
        const char* label;
        const CAccounts& before;
        const CAccounts& after;
    } scenarios[] = {
        {"three replaced by two", three, two},
        {"two replaced by three", two, three},
        {"first save", none, two},
        {"all removed", three, none},
    };

    for (const auto& scenario : scenarios)
    {
        bool completed = false;
        for (unsigned steps = 0; !completed && steps < 100; ++steps)
        {
            SCOPED_TRACE(std::string(scenario.label) + ", stopped after step " + std::to_string(steps));
            SHDeleteKeyA(HKEY_CURRENT_USER, settingsKey.c_str());
            if (&scenario.before != &none)
                Save(scenario.before);

            completed = SaveAccounts(scenario.after.list, HKEY_CURRENT_USER, path.c_str(), steps) != FALSE;

            const std::vector<CAccountFields> loaded = Load()->Fields();
            if (completed)
                EXPECT_EQ(loaded, scenario.after.Fields());
            else
                EXPECT_TRUE(loaded == scenario.before.Fields() || loaded == scenario.after.Fields())
                    << "loaded " << loaded.size() << " accounts";
            Save(scenario.after);
            EXPECT_EQ(Load()->Fields(), scenario.after.Fields());
            ExpectCleanLayout(scenario.after.list.GetCount());
        }
        EXPECT_TRUE(completed) << scenario.label;
    }
    EXPECT_EQ(g_activityLog.errorFlag, 0);
}

TEST_F(AccountStoreTest, TheAccountListLivesInTheProfilesAccountsKey)
{
    g_accounts.AddTail(CreateAccount(MailSystemPop3));
    std::strcpy(AccountAt(g_accounts, 0)->Name, "Home");

    SaveAccountList();
    delete static_cast<CListItem*>(g_accounts.GetAt(0));
    g_accounts.RemoveAll();
    LoadAccountList();

    ASSERT_NE(FindAccount(g_accounts, "Home"), nullptr);
    EXPECT_EQ(g_accounts.GetCount(), 1u);
    ExpectCleanLayout(1);
    delete static_cast<CListItem*>(g_accounts.GetAt(0));
    g_accounts.RemoveAll();
}

TEST(SetUpNewTest, NamesTheAccountAfterItsVendor)
{
    const struct
    {
        std::int32_t vendor;
        const char* name;
    } cases[] = {
        {-1, "Unknown Mail Account"},
        {5, "Eudora Mail Account"},
        {4, "MS Internet Mail & News Mail Account"},
        {10, "IMAP Mail Account"},
        {11, "Unknown Mail Account"},
    };
    for (const auto& c : cases)
    {
        CPop3Account account;
        account.MailVendor = c.vendor;
        EXPECT_TRUE(account.CMailAccount::SetUpNew(nullptr));
        EXPECT_STREQ(account.Name, c.name) << c.vendor;
    }
}

} // namespace
