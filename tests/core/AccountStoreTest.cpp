// The accounts in the settings store, on the store in memory: every field
// through a save and a load, the stored layout, the loading of damaged or
// partial sets and what saving keeps of them, the passwords in their
// protected and their older scrambled form, and saves cut short.
#include "accounts/AccountList.h"
#include "accounts/ImapAccount.h"
#include "accounts/MapiAccount.h"
#include "accounts/Pop3Account.h"
#include "accounts/Scramble.h"
#include "accounts/SecretStore.h"
#include "base/ActivityLog.h"
#include "settings/MemoryStore.h"
#include "tests/core/AccountFields.h"
#include "tests/core/TestSecrets.h"
#include "tests/core/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <limits>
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
    // Fields other than Name stay as CreateAccount made them, and the name has to fit its buffer,
    // as strcpy does not check. The list takes the account; the returned pointer is only borrowed,
    // for changing fields before a save, and ends with RemoveAt.
    CMailAccount* Add(std::int32_t kind, const char* name)
    {
        CMailAccount* account = CreateAccount(kind);
        std::strcpy(account->Name, name);
        list.AddTail(account);
        return account;
    }

    // The seed decides the values FillAccount writes, so accounts with different seeds can be told
    // apart when whole lists are compared.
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

    // Snapshots in list order. Comparing two of these vectors checks the number of accounts, their
    // order and their contents at once.
    std::vector<CAccountFields> Fields() const
    {
        std::vector<CAccountFields> fields;
        for (std::uint32_t i = 0; i < list.GetCount(); ++i)
            fields.push_back(AccountFields(*At(i)));
        return fields;
    }

    // The list hands the removed item out through the pointer, so it is deleted here. The cast
    // gives the untyped pointer back the type of a list item, without which delete could not run a
    // destructor.
    void RemoveAt(std::uint32_t index)
    {
        void* item = nullptr;
        list.RemoveAt(index, &item);
        delete static_cast<CListItem*>(item);
    }

    CItemList list{true};
};

// Every value below key with its type and bytes, and every subkey, one line
// each: two equal trees hold the same.
void DescribeTree(CSettingsKey& key, const std::string& path, std::vector<std::string>& lines)
{
    // Sorted, so that two trees compare equal even when the store names their values in a
    // different order.
    std::vector<std::string> values = key.ValueNames();
    std::sort(values.begin(), values.end());
    for (const std::string& name : values)
    {
        std::uint32_t type = 0;
        std::vector<unsigned char> data;
        key.QueryValue(name.c_str(), type, data);
        // The type goes in as a number, so equal bytes stored under another type give another
        // line. The bytes are copied by length, which keeps zero bytes, such as the terminator of
        // a text, in the comparison.
        lines.push_back(path + ":" + name + "=" + std::to_string(type) + ":" +
                        std::string(data.begin(), data.end()));
    }
    std::vector<std::string> subkeys = key.SubkeyNames();
    std::sort(subkeys.begin(), subkeys.end());
    for (const std::string& name : subkeys)
    {
        // The subkey gets a line of its own, so an empty one counts too. The key opened for the
        // recursion is a temporary that lives until the call has returned, which is why it can be
        // passed by reference.
        lines.push_back(path + "\\" + name);
        DescribeTree(*key.OpenSubkey(name.c_str(), false), path + "\\" + name, lines);
    }
}

// Each test in a store of its own, its passwords protected by the tests'
// protector.
class AccountStoreTest : public testing::Test
{
  protected:
    // The assertion ends only this helper: after a failed save the test is marked as failed but
    // goes on with its next line. Tests that expect a refused or stopped save call SaveAccounts
    // themselves.
    void Save(const CAccounts& accounts) { ASSERT_TRUE(SaveAccounts(accounts.list, *settings)); }

    // Loads into a fresh list, so what comes back is from the store alone and not from the
    // accounts that were saved.
    std::unique_ptr<CAccounts> Load()
    {
        auto loaded = std::make_unique<CAccounts>();
        LoadAccounts(loaded->list, *settings);
        return loaded;
    }

    // Opens the key and creates it when it is not there. TextOf and Tree go through here as well,
    // so even looking at an absent path can add an empty key to the store.
    std::unique_ptr<CSettingsKey> Key(const std::string& path)
    {
        return settings->OpenSubkey(path.c_str(), true);
    }

    void SetNumber(const std::string& path, const char* name, std::uint32_t number)
    {
        ASSERT_TRUE(WriteDword(*Key(path), name, number));
    }

    // The size includes the terminator. The text may hold any bytes but zero, which lets the tests
    // store scrambled passwords with it.
    void SetText(const std::string& path, const char* name, const std::string& text)
    {
        ASSERT_TRUE(Key(path)->SetValue(name, StoredText, text.c_str(), text.size() + 1));
    }

    // An account stored by hand at Accounts\AccountN.
    void StoreAccount(int index, std::uint32_t kind, const char* name)
    {
        // These two values are enough for an account to load. Count is not touched: the caller
        // sets it, since many tests are about a Count that does not match the subkeys.
        SetNumber(Subkey(index), "MailSystemType", kind);
        SetText(Subkey(index), "Name", name);
    }

    std::string TextOf(const std::string& path, const char* name)
    {
        // ReadString leaves the buffer alone when there is no such value, so the preset text tells
        // a missing value from one stored empty.
        char text[8192] = "<missing>";
        ReadString(*Key(path), name, text, sizeof text);
        return text;
    }

    std::vector<std::string> Tree(const std::string& path)
    {
        std::vector<std::string> lines;
        DescribeTree(*Key(path), path, lines);
        return lines;
    }

    static std::string Subkey(int index) { return "Accounts\\Account" + std::to_string(index); }

    // The stored set is exactly Count and the subkeys Account0 on, with
    // nothing left of a save beside it.
    void ExpectCleanLayout(std::uint32_t count)
    {
        const std::unique_ptr<CSettingsKey> list = Key("Accounts");
        std::vector<std::string> expected;
        for (std::uint32_t i = 0; i < count; ++i)
            expected.push_back("Account" + std::to_string(i));
        std::vector<std::string> subkeys = list->SubkeyNames();
        // This sorts as text while the expected names are in number order. The two agree for up to
        // ten accounts; with eleven, Account10 would sort before Account2 and the comparison would
        // fail.
        std::sort(subkeys.begin(), subkeys.end());
        EXPECT_EQ(subkeys, expected);
        EXPECT_EQ(list->ValueNames(), std::vector<std::string>{"Count"});
        std::uint32_t stored = 0;
        EXPECT_TRUE(ReadDword(*list, "Count", stored));
        EXPECT_EQ(stored, count);
        // The root is checked as well, so a test that opens another key directly under it, as Key
        // does by creating it, cannot use this check.
        EXPECT_EQ(settings->SubkeyNames(), std::vector<std::string>{"Accounts"});
    }

    // At this level the log keeps information lines as well as errors, so an unexpected line of
    // either sort shows in the tests that compare the whole log.
    CTestSettings logSettings{LogNormal};
    CTestProtector protector;
    // Declared after protector because it refers to it: members are destroyed in reverse order, so
    // the use ends before the protector does.
    CProtectorInUse protectorInUse{protector};
    CMemoryStore store;
    // Declared after store, which has to exist before its root can be opened. A test that replaces
    // the store has to open the root again.
    std::unique_ptr<CSettingsKey> settings = store.Root();
};

TEST_F(AccountStoreTest, EveryFieldOfEveryKindSurvivesSaveAndLoad)
{
    // The seeds differ from account to account, so a value read from another account's subkey can
    // be noticed.
    CAccounts saved;
    saved.AddFilled(MailSystemMapi, 0);
    saved.AddFilled(MailSystemPop3, 100);
    saved.AddFilled(MailSystemImap, 200);

    Save(saved);
    const std::unique_ptr<CAccounts> loaded = Load();

    EXPECT_EQ(loaded->Fields(), saved.Fields());
    // A full round trip, passwords included, must not log an error line.
    EXPECT_EQ(g_activityLog.errorFlag, 0);
}

TEST_F(AccountStoreTest, AnAccountKeepsItsFieldsWhenSaved)
{
    // Passwords change their form on the way to the store. Comparing the fields from before and
    // after the save shows that this leaves the account in memory, which the program goes on
    // using, as it was.
    CAccounts saved;
    CMailAccount* account = saved.AddFilled(MailSystemPop3, 7);
    const CAccountFields before = AccountFields(*account);

    Save(saved);

    EXPECT_EQ(AccountFields(*account), before);
}

TEST_F(AccountStoreTest, EachKindStoresTheCommonValuesAndOnlyItsOwn)
{
    using CValueTypes = std::map<std::string, std::uint32_t>;
    // The whole map is compared below, so a value that is missing, added or stored with another
    // type fails the test. A new stored field has to be entered here or in one of the two maps
    // that follow.
    const CValueTypes common = {
        {"Name", StoredText},
        {"MailPath", StoredText},
        {"MailProgramParams", StoredText},
        {"MailProgramDir", StoredText},
        {"Profile", StoredText},
        {"LastInbox", StoredText},
        {"MailPassword", StoredText},
        {"MailServer", StoredText},
        {"MailSystemType", StoredNumber},
        {"MailVendor", StoredNumber},
        {"DialOption", StoredNumber},
        {"StayLoggedOn", StoredNumber},
        {"RasUser", StoredText},
        {"RasPassword", StoredText},
        {"RasDomain", StoredText},
        {"RasEntry", StoredText},
        {"RedialWhenBusy", StoredNumber},
        {"RedialTries", StoredNumber},
        {"RedialMinutes", StoredNumber},
        {"RedialSeconds", StoredNumber},
        {"ConnectionType", StoredNumber},
        {"StayConnectedPromptSecs", StoredNumber},
        {"StayConnectedOption", StoredNumber},
    };
    // POP3 and IMAP accounts share this set; only MAPI accounts have one of their own.
    const CValueTypes server = {{"Port", StoredNumber},
                                {"SMTPPort", StoredNumber},
                                {"MailSendServer", StoredText},
                                {"FriendlyUserName", StoredText},
                                {"EMailAddress", StoredText},
                                {"MailServerSecurity", StoredNumber},
                                {"MailServerCertificate", StoredText},
                                {"SMTPSecurity", StoredNumber},
                                {"SMTPAuthentication", StoredNumber}};
    const CValueTypes mapi = {
        {"ClickMSNConnect", StoredNumber}, {"ForceMAPIDownload", StoredNumber}, {"MapiDLL", StoredText}};
    CAccounts saved;
    saved.Add(MailSystemMapi, "mapi");
    saved.Add(MailSystemPop3, "pop3");
    saved.Add(MailSystemImap, "imap");
    Save(saved);

    // In the order in which the accounts were added, since the index also picks the subkey:
    // Account0 is the MAPI account, Account1 and Account2 are the two with servers.
    const CValueTypes* own[] = {&mapi, &server, &server};
    for (int i = 0; i < 3; ++i)
    {
        CValueTypes expected = common;
        expected.insert(own[i]->begin(), own[i]->end());
        const std::unique_ptr<CSettingsKey> account = Key(Subkey(i));
        CValueTypes stored;
        for (const std::string& name : account->ValueNames())
        {
            std::vector<unsigned char> data;
            // Naming stored[name] creates the entry, and QueryValue then fills in the type through
            // the reference. The data is not compared here.
            account->QueryValue(name.c_str(), stored[name], data);
        }
        EXPECT_EQ(stored, expected) << "Account" << i;
    }
    ExpectCleanLayout(3);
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
    // Account1 held the MAPI account before the removal. Checking the kind as well as the name
    // shows that the values of the account that moved down replaced the old ones there.
    EXPECT_EQ(loaded->At(1)->MailSystemType, MailSystemImap);
}

TEST_F(AccountStoreTest, SavingAnEmptyListLeavesCountZero)
{
    CAccounts accounts;
    accounts.Add(MailSystemPop3, "gone");
    Save(accounts);

    // The temporary list lives until the call ends. Afterwards Account0 must be gone while Count
    // stays, stored as 0: an emptied set is a stored state of its own, not a missing one.
    Save(CAccounts());

    ExpectCleanLayout(0);
    EXPECT_EQ(Load()->list.GetCount(), 0u);
}

// Loading does not clear the list: what was there keeps its place, and the stored accounts follow
// it. A caller who wants the stored set alone has to start with an empty list.
TEST_F(AccountStoreTest, LoadAppendsToTheList)
{
    CAccounts saved;
    saved.Add(MailSystemPop3, "stored");
    Save(saved);
    CAccounts accounts;
    accounts.Add(MailSystemImap, "present");

    LoadAccounts(accounts.list, *settings);

    EXPECT_EQ(accounts.Names(), (std::vector<std::string>{"present", "stored"}));
}

// A save stopped after each of its changes in turn must leave, for the next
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
    // The scenarios hold references, so the three lists above have to outlive them. The references
    // also let the loop recognise the empty list by its address.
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
        // Round 0 lets no change through, round 1 lets one through, and so on until SaveAccounts
        // returns true. Every point at which the save can be cut is tried this way, without the
        // test knowing how many changes a save makes.
        for (std::size_t changes = 0; !completed; ++changes)
        {
            SCOPED_TRACE(std::string(scenario.label) + ", stopped after change " + std::to_string(changes));
            // Each round starts from an empty store, so nothing left by the round before can help
            // or disturb this one. The root is opened anew because the old one was taken from the
            // previous contents.
            store = CMemoryStore();
            settings = store.Root();
            // The first save has to meet a store without any Accounts key. Saving the empty list
            // here would leave a Count of 0, which is a different starting point.
            if (&scenario.before != &none)
                Save(scenario.before);

            // Set only after the first save, so that just the changes of the save under test are
            // counted. The limit is lifted right after it, because the load and the tidying save
            // below must run to their end.
            store.StopChangesAfter(changes);
            completed = SaveAccounts(scenario.after.list, *settings);
            store.StopChangesAfter(std::numeric_limits<std::size_t>::max());

            const std::vector<CAccountFields> loaded = Load()->Fields();
            // A save that reports success must have stored the new accounts. For a stopped one
            // both sets are accepted, as the cut may fall before or after the point where the new
            // set takes over, but a mixture of the two is not.
            if (completed)
                EXPECT_EQ(loaded, scenario.after.Fields());
            else
                EXPECT_TRUE(loaded == scenario.before.Fields() || loaded == scenario.after.Fields())
                    << "loaded " << loaded.size() << " accounts";
            Save(scenario.after);
            EXPECT_EQ(Load()->Fields(), scenario.after.Fields());
            ExpectCleanLayout(scenario.after.list.GetCount());
            // Ends the test instead of looping forever when SaveAccounts does not return true for
            // any limit.
            ASSERT_LT(changes, 10000u) << "the save never completes";
        }
    }
}

TEST_F(AccountStoreTest, PasswordsAreStoredProtectedAndNeverInClear)
{
    CAccounts saved;
    CMailAccount* account = saved.Add(MailSystemPop3, "Home");
    std::strcpy(account->MailPassword, "mail secret");
    std::strcpy(account->dialSettings.RasPassword, "dial secret");
    Save(saved);

    for (const char* name : {"MailPassword", "RasPassword"})
    {
        SCOPED_TRACE(name);
        const std::string stored = TextOf(Subkey(0), name);
        // Searching backwards from position 0 can only match at the very start, so this asks
        // whether the text begins with the prefix. It is an assertion because the substr below
        // relies on it.
        ASSERT_EQ(stored.rfind(kProtectedSecretPrefix, 0), 0u) << stored;
        const std::string digits = stored.substr(std::strlen(kProtectedSecretPrefix));
        EXPECT_GT(digits.size(), 0u);
        EXPECT_EQ(digits.find_first_not_of("0123456789abcdef"), std::string::npos) << stored;
        // Both passwords contain this word, so one search serves for "mail secret" and "dial
        // secret" alike.
        EXPECT_EQ(stored.find("secret"), std::string::npos) << stored;
    }
}

TEST_F(AccountStoreTest, AnEmptyPasswordIsStoredEmpty)
{
    CAccounts saved;
    saved.Add(MailSystemImap, "Home");
    Save(saved);

    // TextOf would give "<missing>" if the value had been left out, so this shows that it is there
    // and empty, without the prefix of a protected password.
    EXPECT_EQ(TextOf(Subkey(0), "MailPassword"), "");
    EXPECT_STREQ(Load()->At(0)->MailPassword, "");
}

TEST_F(AccountStoreTest, ThePasswordOfTwentyNineCharactersSurvives)
{
    CAccounts saved;
    // 26 letters and three digits make 29 characters, the most the field takes beside its
    // terminator: the same text with one more digit is not read, as
    // AStoredPasswordLongerThanTheFieldIsNotRead shows.
    std::strcpy(saved.Add(MailSystemPop3, "Home")->MailPassword, "abcdefghijklmnopqrstuvwxyz012");
    Save(saved);

    EXPECT_STREQ(Load()->At(0)->MailPassword, "abcdefghijklmnopqrstuvwxyz012");
}

TEST_F(AccountStoreTest, ScrambledPasswordsOfEarlierSavesStillLoad)
{
    // One password fills its field to the last character, the other is made of unusual bytes, so
    // the old form is tried at its full length as well as over its range of characters.
    const std::string rasPassword = AllBytes();
    StoreAccount(0, MailSystemPop3, "Old");
    SetText(Subkey(0), "MailPassword", Scrambled("abcdefghijklmnopqrstuvwxyz012"));
    SetText(Subkey(0), "RasPassword", Scrambled(rasPassword));
    SetNumber("Accounts", "Count", 1);

    const std::unique_ptr<CAccounts> loaded = Load();
    ASSERT_EQ(loaded->list.GetCount(), 1u);
    EXPECT_STREQ(loaded->At(0)->MailPassword, "abcdefghijklmnopqrstuvwxyz012");
    EXPECT_EQ(loaded->At(0)->dialSettings.RasPassword, rasPassword);

    // Loading alone does not convert anything; the next save does. After it both values begin with
    // the prefix of the protected form, and loading them again gives the same fields.
    Save(*loaded);
    EXPECT_EQ(TextOf(Subkey(0), "MailPassword").rfind(kProtectedSecretPrefix, 0), 0u);
    EXPECT_EQ(TextOf(Subkey(0), "RasPassword").rfind(kProtectedSecretPrefix, 0), 0u);
    EXPECT_EQ(Load()->Fields(), loaded->Fields());
}

TEST_F(AccountStoreTest, AStoredPasswordLongerThanTheFieldIsNotRead)
{
    StoreAccount(0, MailSystemPop3, "Home");
    // Thirty characters, one more than fits. The password is dropped as a whole, not cut to 29
    // characters, and the field keeps its empty text without an error being logged.
    SetText(Subkey(0), "MailPassword", Scrambled("abcdefghijklmnopqrstuvwxyz0123"));
    SetNumber("Accounts", "Count", 1);

    const std::unique_ptr<CAccounts> loaded = Load();
    ASSERT_EQ(loaded->list.GetCount(), 1u);
    EXPECT_STREQ(loaded->At(0)->MailPassword, "");
    EXPECT_EQ(g_activityLog.errorFlag, 0);
}

TEST_F(AccountStoreTest, APasswordThatCannotBeProtectedIsLeftOutAndSaidSo)
{
    CAccounts saved;
    std::strcpy(saved.Add(MailSystemPop3, "Home")->MailPassword, "secret");
    // From here on protecting fails. That costs only the password: the save still succeeds and
    // stores the name, and the password is left out, neither in clear nor as an empty text.
    // RasPassword is empty and needs no protection, so one line is logged and not two.
    protector.refuses = true;

    Save(saved);

    EXPECT_EQ(TextOf(Subkey(0), "MailPassword"), "<missing>");
    EXPECT_EQ(TextOf(Subkey(0), "Name"), "Home");
    EXPECT_EQ(
        LogLinesNewestFirst(),
        std::vector<std::string>{"Unable to encrypt the MailPassword of Home: the password was not saved."});
}

// Each label is looked up in StoredFormOf, whose map throws for a label it does not hold, so a
// form added here has to be added there too.
const char* const kUnreadableForms[] = {
    "protected by someone else", "damaged blob", "cut blob", "not hex", "odd digits", "no digits"};

// Starts from a real protected value and spoils it, so each form differs from a readable one in a
// single respect. It needs the fixture's protector in use, which is why the forms are made while a
// test runs and not in the list of labels.
std::string StoredFormOf(const std::string& label)
{
    std::string readable;
    ProtectSecret("secret", readable);
    std::string damaged = readable;
    // Swaps one digit near the end for another valid one: '0' becomes '1', anything else becomes
    // '0'. The text stays proper hex of the same length, so the fault can only be found in the
    // decoded bytes.
    char& digit = damaged[damaged.size() - 4];
    digit = digit == '0' ? '1' : '0';
    std::string elsewhere;
    {
        // The scope limits the other protector to this one secret. When it ends, the fixture's
        // protector is in use again, and to that one the value is foreign though undamaged.
        const CTestProtector someoneElse("someone else");
        const CProtectorInUse inUse(someoneElse);
        ProtectSecret("secret", elsewhere);
    }
    // Cutting two digits takes off one whole byte, so the number of digits stays even and the text
    // can still be decoded. "0g" has an even length but a character that is not hex, and "abc" has
    // only hex digits but an odd number of them.
    const std::map<std::string, std::string> forms = {
        {"protected by someone else", elsewhere},
        {"damaged blob", damaged},
        {"cut blob", readable.substr(0, readable.size() - 2)},
        {"not hex", std::string(kProtectedSecretPrefix) + "0g"},
        {"odd digits", std::string(kProtectedSecretPrefix) + "abc"},
        {"no digits", kProtectedSecretPrefix},
    };
    return forms.at(label);
}

class UnreadablePasswordTest : public AccountStoreTest, public testing::WithParamInterface<const char*>
{
  protected:
    void SetUp() override
    {
        // SetUp runs after the fixture's members are built, so the protector is already in use. A
        // failed assertion in here keeps the test body from running at all.
        stored = StoredFormOf(GetParam());
        ASSERT_GT(stored.size(), 0u);
        StoreAccount(0, MailSystemPop3, "Broken");
        SetText(Subkey(0), "MailPassword", stored);
        // Both passwords get the same unreadable form, so the tests can show that each is
        // reported, kept and replaced independently of the other. The mail server stands for the
        // fields that must load regardless.
        SetText(Subkey(0), "RasPassword", stored);
        SetText(Subkey(0), "MailServer", "mail.example.com");
        SetNumber("Accounts", "Count", 1);
    }

    std::string stored;
};

TEST_P(UnreadablePasswordTest, LeavesThePasswordEmptyAndSaysSo)
{
    const std::unique_ptr<CAccounts> loaded = Load();

    ASSERT_EQ(loaded->list.GetCount(), 1u);
    EXPECT_STREQ(loaded->At(0)->MailPassword, "");
    EXPECT_STREQ(loaded->At(0)->dialSettings.RasPassword, "");
    EXPECT_STREQ(loaded->At(0)->MailServer, "mail.example.com");
    EXPECT_EQ(g_activityLog.errorFlag, 1);
    // Newest first, so the MailPassword, which is read before the RasPassword, comes last.
    const std::vector<std::string> expected = {
        "Unable to decrypt the RasPassword of Broken: it was stored by another user or is damaged. Enter the "
        "password again.",
        "Unable to decrypt the MailPassword of Broken: it was stored by another user or is damaged. Enter "
        "the "
        "password again.",
    };
    EXPECT_EQ(LogLinesNewestFirst(), expected);
}

// The user is asked to enter the password again; until then, the stored one
// stays as it is, for the user who can still read it.
TEST_P(UnreadablePasswordTest, StaysStoredAcrossSavesUntilANewOneIsGiven)
{
    std::unique_ptr<CAccounts> loaded = Load();
    ASSERT_EQ(loaded->list.GetCount(), 1u);

    // Saved twice, because the second save works on what the first one wrote: the unreadable value
    // has to be carried over again, not just once.
    Save(*loaded);
    Save(*loaded);
    EXPECT_EQ(TextOf(Subkey(0), "MailPassword"), stored);
    EXPECT_EQ(TextOf(Subkey(0), "RasPassword"), stored);
    loaded = Load();
    EXPECT_STREQ(loaded->At(0)->MailPassword, "");

    // A new password replaces the stored one for its own field only; the RasPassword, still not
    // given, stays as it was.
    std::strcpy(loaded->At(0)->MailPassword, "given anew");
    Save(*loaded);
    EXPECT_EQ(TextOf(Subkey(0), "RasPassword"), stored);
    EXPECT_STREQ(Load()->At(0)->MailPassword, "given anew");
    // Once a new password was saved, an empty field no longer stands for one that could not be
    // read, so clearing it has to reach the store.
    loaded->At(0)->MailPassword[0] = '\0';
    Save(*loaded);
    EXPECT_EQ(TextOf(Subkey(0), "MailPassword"), "") << "the new password was cleared in turn";
}

// No name generator is given, so the tests are numbered 0 to 5: the labels contain blanks, which
// test names may not.
INSTANTIATE_TEST_SUITE_P(Forms, UnreadablePasswordTest, testing::ValuesIn(kUnreadableForms));

class SecretStoreTest : public AccountStoreTest
{
};

TEST_F(SecretStoreTest, EveryByteSurvivesProtection)
{
    std::string stored;
    ASSERT_TRUE(ProtectSecret(AllBytes().c_str(), stored));
    std::string secret;
    ASSERT_TRUE(UnprotectSecret(stored.c_str(), secret));
    EXPECT_EQ(secret, AllBytes());
}

// A scrambled value that started with the prefix would hold a password
// starting with control characters, which no one types.
TEST_F(SecretStoreTest, NoPrintablePasswordScramblesToTheProtectedPrefix)
{
    // Works on a copy, since the text is unscrambled in place. Treating the prefix as if it were
    // scrambled text shows which password would have produced it.
    std::string prefix = kProtectedSecretPrefix;
    UnscrambleText(&prefix[0]);
    // The cast matters: where char is signed, a byte of 0x80 or more would be negative and pass as
    // smaller than 0x20.
    for (int i = 0; i < 5; ++i)
        EXPECT_LT(static_cast<unsigned char>(prefix[i]), 0x20) << i;
}

TEST_F(SecretStoreTest, UnprotectRefusesTheScrambledForm)
{
    // The preset text shows that a refused value leaves the output string alone, so a caller may
    // keep a default in it.
    std::string secret = "unchanged";
    EXPECT_FALSE(UnprotectSecret(Scrambled("password").c_str(), secret));
    EXPECT_EQ(secret, "unchanged");
}

TEST_F(SecretStoreTest, ReadSecretLeavesTheBufferOnlyWhenNothingWasRead)
{
    // The buffer below holds seven characters and the terminator, so this password of eight is one
    // too long. The other value is proper hex behind the prefix, but its single byte is nothing
    // the protector made.
    SetText("Secrets", "TooLong", Scrambled("12345678"));
    SetText("Secrets", "Broken", std::string(kProtectedSecretPrefix) + "00");
    const std::unique_ptr<CSettingsKey> key = Key("Secrets");
    char buffer[8] = "preset";

    EXPECT_EQ(ReadSecret(*key, "Missing", buffer, sizeof buffer), SecretRead::NotRead);
    EXPECT_STREQ(buffer, "preset");
    EXPECT_EQ(ReadSecret(*key, "TooLong", buffer, sizeof buffer), SecretRead::NotRead);
    EXPECT_STREQ(buffer, "preset");
    // Has to come last: an unreadable secret empties the buffer, while the two checks above depend
    // on its preset text still being there.
    EXPECT_EQ(ReadSecret(*key, "Broken", buffer, sizeof buffer), SecretRead::Unreadable);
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
    const char* name;
    bool hasCount;
    // Counts only when hasCount is set; otherwise no Count is stored at all, which differs from a
    // stored 0.
    std::uint32_t count;
    std::vector<CStoredAccount> accounts;
    std::vector<std::string> loaded;
};

class LoadAccountsTest : public AccountStoreTest, public testing::WithParamInterface<CLoadCase>
{
};

// Count sets the range and the subkeys fill it. With a Count of 3 and no Account1, A and C load;
// with a Count of 1, Account1 is left aside; with a Count of 1000000, index 999999 is the last
// that belongs. None of these cases logs a line.
TEST_P(LoadAccountsTest, LoadsTheAccountsThatBelongToTheSet)
{
    // Creates the key even when the case stores nothing in it, so that EmptyKey meets an Accounts
    // key without values.
    Key("Accounts");
    if (GetParam().hasCount)
        SetNumber("Accounts", "Count", GetParam().count);
    for (const CStoredAccount& stored : GetParam().accounts)
        StoreAccount(stored.index, static_cast<std::uint32_t>(stored.kind), stored.name);

    EXPECT_EQ(Load()->Names(), GetParam().loaded);
    EXPECT_EQ(LogLinesNewestFirst(), std::vector<std::string>{});
}

// A Count of a million must not visit a million subkeys: only those there.
INSTANTIATE_TEST_SUITE_P(
    Cases, LoadAccountsTest,
    testing::Values(CLoadCase{"EmptyKey", false, 0, {}, {}},
                    CLoadCase{"CountZero", true, 0, {{0, 2, "A"}}, {}},
                    CLoadCase{"NoCount", false, 0, {{0, 2, "A"}}, {}},
                    CLoadCase{
                        "AllThreeKinds", true, 3, {{0, 1, "A"}, {1, 2, "B"}, {2, 3, "C"}}, {"A", "B", "C"}},
                    CLoadCase{"SubkeyMissingInTheMiddle", true, 3, {{0, 2, "A"}, {2, 3, "C"}}, {"A", "C"}},
                    CLoadCase{"SubkeysPastCount", true, 1, {{0, 2, "A"}, {1, 2, "B"}}, {"A"}},
                    CLoadCase{"CountOfAMillion", true, 1000000, {{0, 2, "A"}, {999999, 3, "Z"}}, {"A", "Z"}}),
    CaseName());

struct CUnloadableKind
{
    const char* name;
    enum
    {
        Number,
        Text,
        Missing,
    } form;
    // Used only with the form Number; the other two forms ignore it.
    std::uint32_t number;
};

class UnloadableAccountTest : public AccountStoreTest, public testing::WithParamInterface<CUnloadableKind>
{
};

// The account that cannot be made stays stored as it was, values and subkeys
// alike, through every save; the accounts around it load and save as usual.
TEST_P(UnloadableAccountTest, IsReportedAndKeptAsStoredAcrossSaves)
{
    SetNumber("Accounts", "Count", 3);
    StoreAccount(0, MailSystemPop3, "A");
    SetText(Subkey(1), "Name", "Unknown kind");
    SetText(Subkey(1), "MailServer", "mail.example.com");
    // A subkey and a value the program's accounts do not have, to show that the account is kept as
    // a whole and not just by its known values.
    SetNumber(Subkey(1) + "\\Extension", "Level", 7);
    if (GetParam().form == CUnloadableKind::Number)
        SetNumber(Subkey(1), "MailSystemType", GetParam().number);
    // As a number, 2 would be a kind that loads. Here it is the type of the value that makes the
    // account unloadable. The form Missing stores neither.
    if (GetParam().form == CUnloadableKind::Text)
        SetText(Subkey(1), "MailSystemType", "2");
    StoreAccount(2, MailSystemImap, "C");
    // Taken before the first load, so a change made by loading would be noticed as well as one
    // made by saving.
    const std::vector<std::string> unloadable = Tree(Subkey(1));
    const std::vector<std::string> reported = {"Accounts\\Account1 cannot be loaded and is kept as stored."};

    std::unique_ptr<CAccounts> loaded = Load();
    EXPECT_EQ(loaded->Names(), (std::vector<std::string>{"A", "C"}));
    EXPECT_EQ(LogLinesNewestFirst(), reported);

    // The new account makes the set grow around the kept one: it must neither take over Account1
    // nor push it to another number, while A, C and D load in their order.
    loaded->Add(MailSystemMapi, "D");
    Save(*loaded);
    Save(*loaded);

    EXPECT_EQ(Tree(Subkey(1)), unloadable);
    // Cleared so that the report below is known to come from the second load. The account is
    // reported each time it is met, not only once.
    g_activityLog.Clear();
    EXPECT_EQ(Load()->Names(), (std::vector<std::string>{"A", "C", "D"}));
    EXPECT_EQ(LogLinesNewestFirst(), reported);
}

INSTANTIATE_TEST_SUITE_P(Kinds, UnloadableAccountTest,
                         testing::Values(CUnloadableKind{"Text", CUnloadableKind::Text, 0},
                                         CUnloadableKind{"MinusOne", CUnloadableKind::Number, 0xFFFFFFFF},
                                         CUnloadableKind{"NinetyNine", CUnloadableKind::Number, 99},
                                         CUnloadableKind{"Zero", CUnloadableKind::Number, 0},
                                         CUnloadableKind{"Missing", CUnloadableKind::Missing, 0}),
                         CaseName());

struct CUnreadableCount
{
    const char* name;
    bool asText;
    std::uint32_t count;
    const char* reported;
};

class UnreadableCountTest : public AccountStoreTest, public testing::WithParamInterface<CUnreadableCount>
{
};

// A Count that cannot say which accounts belong to the set keeps all of them
// as stored: nothing loads, and no save replaces them.
TEST_P(UnreadableCountTest, KeepsEveryStoredAccount)
{
    const CUnreadableCount& c = GetParam();
    if (c.asText)
        SetText("Accounts", "Count", "2");
    else
        SetNumber("Accounts", "Count", c.count);
    StoreAccount(0, MailSystemPop3, "A");
    StoreAccount(1, MailSystemImap, "B");
    // The tree includes Count itself, so a save that merely corrected the Count would fail the
    // comparison at the end.
    const std::vector<std::string> stored = Tree("Accounts");

    EXPECT_EQ(Load()->list.GetCount(), 0u);
    EXPECT_EQ(LogLinesNewestFirst(), std::vector<std::string>{c.reported});
    g_activityLog.Clear();

    CAccounts accounts;
    accounts.Add(MailSystemPop3, "new");
    // Called directly because it has to fail. Without knowing which subkeys belong to the set,
    // writing Account0 could destroy an account, so the save refuses as a whole.
    EXPECT_FALSE(SaveAccounts(accounts.list, *settings));
    EXPECT_EQ(LogLinesNewestFirst(),
              std::vector<std::string>{"Accounts not saved: the stored one cannot be loaded and is kept."});
    EXPECT_EQ(Tree("Accounts"), stored);
}

// 0xFFFFFFFF is 4294967295 and 0x80000000 is 2147483648, the first number a signed 32-bit integer
// cannot hold. Both are reported as the unsigned number that is stored.
INSTANTIATE_TEST_SUITE_P(
    Counts, UnreadableCountTest,
    testing::Values(
        CUnreadableCount{"Text", true, 0,
                         "Accounts cannot be loaded: its Count is not a number. It is kept as stored."},
        CUnreadableCount{
            "MinusOne", false, 0xFFFFFFFF,
            "Accounts cannot be loaded: its Count 4294967295 is not a number of accounts. It is kept "
            "as stored."},
        CUnreadableCount{
            "AboveTheLargestSigned", false, 0x80000000,
            "Accounts cannot be loaded: its Count 2147483648 is not a number of accounts. It is kept "
            "as stored."}),
    CaseName());

struct CDialOptionCase
{
    const char* name;
    bool storeOption;
    // Used only when storeOption is set. The connection type has no such field, because the test
    // stores 1 for it when it stores one.
    std::uint32_t option;
    bool storeConnectionType;
    std::int32_t expectedOption;
    std::int32_t expectedConnectionType;
};

class DialOptionLoadTest : public AccountStoreTest, public testing::WithParamInterface<CDialOptionCase>
{
};

TEST_P(DialOptionLoadTest, MissingOrMinusOneIsALanConnection)
{
    const CDialOptionCase& c = GetParam();
    SetNumber(Subkey(0), "MailSystemType", MailSystemPop3);
    if (c.storeOption)
        SetNumber(Subkey(0), "DialOption", c.option);
    if (c.storeConnectionType)
        SetNumber(Subkey(0), "ConnectionType", 1);
    CPop3Account account;
    // Starts the account as a dialling one, so that the expected 3 and 0 can only come from Load
    // and not from values the account already had.
    account.SetDialOption(DialBeforeChecking);

    account.Load(*Key(Subkey(0)));

    EXPECT_EQ(account.DialOption, c.expectedOption);
    EXPECT_EQ(account.dialSettings.ConnectionType, c.expectedConnectionType);
}

// A missing option and 0xFFFFFFFF, which is -1 as a signed number, both give option 3 and
// connection type 0. A stored 0 is an option like any other and stays 0, with its stored
// connection type 1.
INSTANTIATE_TEST_SUITE_P(Cases, DialOptionLoadTest,
                         testing::Values(CDialOptionCase{"BothMissing", false, 0, false, 3, 0},
                                         CDialOptionCase{"MinusOne", true, 0xFFFFFFFF, false, 3, 0},
                                         CDialOptionCase{"DialBeforeChecking", true, 2, true, 2, 1},
                                         CDialOptionCase{"OnlyIfConnected", true, 0, true, 0, 1}),
                         CaseName());

// The type comes from the store, not from the class: an IMAP account loaded with a stored 1 ends
// up with 1. Numbers above three become 0 instead of being kept.
TEST_F(AccountStoreTest, AMailSystemTypeAboveThreeLoadsAsZero)
{
    const struct
    {
        std::uint32_t stored;
        std::int32_t loaded;
    } cases[] = {{4, 0}, {9, 0}, {3, 3}, {1, 1}};
    for (const auto& c : cases)
    {
        SetNumber(Subkey(0), "MailSystemType", c.stored);
        CImapAccount account;
        account.Load(*Key(Subkey(0)));
        EXPECT_EQ(account.MailSystemType, c.loaded) << c.stored;
    }
}

// An account stored before the security values keeps its plain connections
// and its port, even when the user's new accounts start on TLS; a damaged
// value never means plain text, and a damaged sign-in value signs in.
TEST_F(AccountStoreTest, TheSecurityValuesLoadSafely)
{
    const struct
    {
        bool stored;
        std::uint32_t security;
        std::int32_t loaded;
    } cases[] = {{false, 0, TlsNone},    {true, 0, TlsNone},     {true, 1, TlsImplicit},
                 {true, 2, TlsStartTls}, {true, 3, TlsImplicit}, {true, 0xFFFFFFFF, TlsImplicit}};
    for (const char* value : {"MailServerSecurity", "SMTPSecurity"})
        for (const auto& c : cases)
        {
            // Removes what the round before stored, or the cases without a value would meet an old
            // one. Only the value under test is removed: when SMTPSecurity has its turn, the last
            // MailServerSecurity is still there.
            Key(Subkey(0))->DeleteValue(value);
            SetNumber(Subkey(0), "MailSystemType", MailSystemPop3);
            if (c.stored)
                SetNumber(Subkey(0), value, c.security);
            CPop3Account account;
            // Called before Load, so that a missing value ends as TlsNone only if Load sets it,
            // not because the account started that way.
            account.UseTlsDefaults();
            account.Load(*Key(Subkey(0)));
            const std::int32_t loaded =
                std::string(value) == "SMTPSecurity" ? account.SMTPSecurity : account.MailServerSecurity;
            EXPECT_EQ(loaded, c.loaded) << value << " " << c.security;
            // No Port is stored, so Load has to arrive at 110, the usual port of POP3 without TLS.
            // That holds in the cases with TlsImplicit too: the port does not follow the security
            // value.
            EXPECT_EQ(account.Port, 110) << c.security;
        }

    // As above, the account starts on the TLS defaults. Only a missing value or 0 turns the
    // sign-in off; the unknown 7 gives the same as 1.
    const struct
    {
        bool stored;
        std::uint32_t signIn;
        std::int32_t loaded;
    } signIns[] = {{false, 0, SmtpSignInNone},
                   {true, 0, SmtpSignInNone},
                   {true, 1, SmtpSignInWithMailboxLogin},
                   {true, 7, SmtpSignInWithMailboxLogin}};
    for (const auto& c : signIns)
    {
        Key(Subkey(0))->DeleteValue("SMTPAuthentication");
        if (c.stored)
            SetNumber(Subkey(0), "SMTPAuthentication", c.signIn);
        CPop3Account account;
        account.UseTlsDefaults();
        account.Load(*Key(Subkey(0)));
        EXPECT_EQ(account.SMTPAuthentication, c.loaded) << c.signIn;
    }
}

} // namespace
