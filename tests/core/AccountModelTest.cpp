// The account kinds with their defaults, the vendor table, the dial option,
// the list operations and the password scrambling.
#include "accounts/AccountDraft.h"
#include "accounts/AccountList.h"
#include "accounts/ImapAccount.h"
#include "accounts/MailAccount.h"
#include "accounts/MapiAccount.h"
#include "accounts/Pop3Account.h"
#include "accounts/Scramble.h"
#include "tests/core/AccountFields.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{

// Owns the accounts it is given, like the account list.
class CAccounts
{
  public:
    // The list takes over the new account; the returned pointer is for the test to change or
    // compare and must not be deleted. The kind has to be 1, 2 or 3, as CreateAccount yields null
    // for others and the result is written to at once. Both texts must fit their fields with the
    // terminator.
    CMailAccount* Add(std::int32_t kind, const char* name = "", const char* rasEntry = "")
    {
        CMailAccount* account = CreateAccount(kind);
        std::strcpy(account->Name, name);
        std::strcpy(account->dialSettings.RasEntry, rasEntry);
        list.AddTail(account);
        return account;
    }

    // A snapshot of the pointers in list order. It does not follow later changes to the list, so a
    // test can take one before and one after an operation.
    std::vector<CMailAccount*> Items() const
    {
        std::vector<CMailAccount*> items;
        for (std::uint32_t i = 0; i < list.GetCount(); ++i)
            items.push_back(AccountAt(list, i));
        return items;
    }

    // Reads through every pointer, so it suits only a list without null entries.
    std::vector<std::string> RasEntries() const
    {
        std::vector<std::string> entries;
        for (const CMailAccount* account : Items())
            entries.push_back(account->dialSettings.RasEntry);
        return entries;
    }

    CItemList list{true};
};

// Pairs in the order in which AccountFields emits them, since the comparison goes by position.
// Only the kind and StayLoggedOn vary between account kinds. DialOption 3 and ConnectionType 0
// belong together, as the dial option test below shows.
CAccountFields CommonDefaults(std::int32_t kind, std::uint32_t stayLoggedOn)
{
    return {
        {"StayLoggedOn", std::to_string(stayLoggedOn)},
        {"MailSystemType", std::to_string(kind)},
        {"MailVendor", "-1"},
        {"DialOption", "3"},
        {"Name", ""},
        {"Profile", ""},
        {"MailPassword", ""},
        {"MailPath", ""},
        {"MailProgramParams", ""},
        {"MailProgramDir", ""},
        {"MailServer", ""},
        {"LastInbox", ""},
        {"RasUser", ""},
        {"RasPassword", ""},
        {"RasDomain", ""},
        {"RasEntry", ""},
        {"RedialWhenBusy", "1"},
        {"RedialTries", "1"},
        {"RedialMinutes", "0"},
        {"RedialSeconds", "30"},
        {"ConnectionType", "0"},
        {"StayConnectedPromptSecs", "15"},
        {"StayConnectedOption", "0"},
    };
}

// The part that follows the common pairs for POP3 and IMAP; their defaults differ in the port
// alone.
CAccountFields ServerDefaults(const char* port)
{
    return {
        {"MailSendServer", ""},
        {"EMailAddress", ""},
        {"FriendlyUserName", ""},
        {"Port", port},
        {"SMTPPort", "25"},
        {"MailServerSecurity", "0"},
        {"MailServerCertificate", ""},
        {"SMTPSecurity", "0"},
        {"SMTPAuthentication", "0"},
    };
}

// Takes the first list by value, so it can grow and be returned without touching the caller's
// list.
CAccountFields Join(CAccountFields first, const CAccountFields& second)
{
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

TEST(CreateAccountTest, EachKindStartsWithItsDefaults)
{
    struct CCase
    {
        std::int32_t kind;
        CAccountFields expected;
    };
    // The cases create accounts by named kind but expect the plain numbers 1, 2 and 3, so
    // renumbering the constants fails here as well.
    const CCase cases[] = {
        {MailSystemMapi,
         Join(CommonDefaults(1, 1),
              {{"ForceMAPIDownload", "1"}, {"MapiDLL", "MAPI32.DLL"}, {"ClickMSNConnect", "0"}})},
        {MailSystemPop3, Join(CommonDefaults(2, 0), ServerDefaults("110"))},
        {MailSystemImap, Join(CommonDefaults(3, 0), ServerDefaults("143"))},
    };
    for (const CCase& c : cases)
    {
        SCOPED_TRACE(c.kind);
        std::unique_ptr<CMailAccount> account(CreateAccount(c.kind));
        // Stops the test on null, because the next line dereferences the account.
        ASSERT_NE(account, nullptr);
        EXPECT_EQ(AccountFields(*account), c.expected);
    }
}

TEST(CreateAccountTest, MakesTheClassOfTheKind)
{
    std::unique_ptr<CMailAccount> mapi(CreateAccount(1));
    std::unique_ptr<CMailAccount> pop3(CreateAccount(2));
    std::unique_ptr<CMailAccount> imap(CreateAccount(3));
    EXPECT_NE(dynamic_cast<CMapiAccount*>(mapi.get()), nullptr);
    EXPECT_NE(dynamic_cast<CPop3Account*>(pop3.get()), nullptr);
    EXPECT_NE(dynamic_cast<CImapAccount*>(imap.get()), nullptr);
}

TEST(CreateAccountTest, OtherKindsYieldNoAccount)
{
    // 0 and 4 lie directly beside the valid range of 1 to 3.
    for (std::int32_t kind : {-1, 0, 4, 100})
        EXPECT_EQ(CreateAccount(kind), nullptr) << kind;
}

TEST(CreateAccountTest, AnAccountUsesItsOwnDialSettings)
{
    std::unique_ptr<CMailAccount> account(CreateAccount(2));
    // Compares addresses, not contents: equal settings held in some other object would not do, as
    // changes made through the getter must reach this account.
    EXPECT_EQ(account->GetDialSettings(), &account->dialSettings);
}

TEST(VendorTableTest, ListsElevenProgramsWithTheirKindsAndEndsWithKindMinusOne)
{
    const CMailVendor expected[] = {
        {"Windows Messaging", 1},
        {"Outlook", 1},
        {"Outlook Express", 2},
        {"MS Exchange", 1},
        {"MS Internet Mail & News", 2},
        {"Eudora", 2},
        {"Pegasus", 2},
        {"Netscape", 2},
        {"MAPI", 1},
        {"POP3", 2},
        {"IMAP", 3},
    };
    // An assertion, not an expectation, because the loop uses this count to index expected, which
    // has eleven rows.
    ASSERT_EQ(kMailVendorCount, 11);
    for (int i = 0; i < kMailVendorCount; ++i)
    {
        EXPECT_STREQ(g_mailVendors[i].name, expected[i].name) << i;
        EXPECT_EQ(g_mailVendors[i].kind, expected[i].kind) << i;
        EXPECT_STREQ(VendorName(i), expected[i].name) << i;
    }
    // The table holds one row more than the count says. Its kind of -1 lets a loop find the end
    // without knowing the count.
    EXPECT_EQ(g_mailVendors[kMailVendorCount].kind, -1);
}

TEST(VendorTableTest, AnyIndexOutsideTheTableIsUnknown)
{
    // -1 is the vendor of a fresh account. 11 is the index of the end row, which exists in the
    // table but must not be taken for a program.
    for (std::int32_t vendor : {-1, -2, 11, 12, 1000})
        EXPECT_STREQ(VendorName(vendor), "Unknown") << vendor;
}

TEST(DialOptionTest, SetterKeepsConnectionTypeInStep)
{
    const struct
    {
        std::int32_t option;
        std::int32_t connectionType;
    } cases[] = {{3, 0}, {0, 1}, {1, 1}, {2, 1}, {3, 0}};
    // One account goes through all the cases, so each starts from the state the previous one left.
    // The last case returns to 3 after 2 and shows that ConnectionType goes back to 0 and does not
    // stick at 1.
    std::unique_ptr<CMailAccount> account(CreateAccount(2));
    for (const auto& c : cases)
    {
        account->SetDialOption(c.option);
        EXPECT_EQ(account->DialOption, c.option);
        EXPECT_EQ(account->dialSettings.ConnectionType, c.connectionType) << c.option;
    }
}

// A command that needs the server goes on at once over the LAN; over
// dial-up it needs a connection first, which this build cannot dial.
TEST(EnsureConnectedTest, GoesOnOnlyForAnAccountReachedOverTheLan)
{
    CPop3Account account;
    account.SetDialOption(DialLanConnection);
    EXPECT_EQ(account.EnsureConnected(nullptr, "Quorbinet Compose Message"), 1);
    // The same account is switched over, so the dial option alone accounts for the different
    // result.
    account.SetDialOption(DialBeforeChecking);
    EXPECT_EQ(account.EnsureConnected(nullptr, "Quorbinet Compose Message"), 0);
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
        account.SetUpNew(nullptr);
        EXPECT_STREQ(account.Name, c.name) << c.vendor;
    }
}

TEST(SetUpNewTest, NewServerAccountsUseImplicitTlsOnTheirTlsPort)
{
    // CreateAccount and SetUpNew give different settings: a merely created POP3 account has port
    // 110 and no security, and SetUpNew moves it to 995 with implicit TLS. IMAP goes from 143 to
    // 993 and sending from 25 to 587.
    CPop3Account pop3;
    pop3.SetUpNew(nullptr);
    EXPECT_EQ(pop3.MailServerSecurity, TlsImplicit);
    EXPECT_EQ(pop3.Port, 995);

    CImapAccount imap;
    imap.SetUpNew(nullptr);
    EXPECT_EQ(imap.MailServerSecurity, TlsImplicit);
    EXPECT_EQ(imap.Port, 993);

    // The casts give both pointers one type; without them the braced list would have no common
    // element type to loop over.
    for (const CServerSettings* server :
         {static_cast<CServerSettings*>(&pop3), static_cast<CServerSettings*>(&imap)})
    {
        EXPECT_EQ(server->SMTPSecurity, TlsStartTls);
        EXPECT_EQ(server->SMTPPort, 587);
        EXPECT_EQ(server->SMTPAuthentication, SmtpSignInWithMailboxLogin);
    }
}

TEST(FindAccountTest, FindsTheFirstAccountOfExactlyThatName)
{
    CAccounts accounts;
    accounts.Add(2, "Home");
    CMailAccount* work = accounts.Add(3, "Work");
    // A second "Work" of another kind, placed later, so that returning the last match instead of
    // the first would fail.
    accounts.Add(1, "Work");

    EXPECT_EQ(FindAccount(accounts.list, "Work"), work);
    // Wrong case, a mere beginning of a name and the empty text all have to miss, which rules out
    // a search that ignores case or compares prefixes.
    EXPECT_EQ(FindAccount(accounts.list, "work"), nullptr);
    EXPECT_EQ(FindAccount(accounts.list, "HOME"), nullptr);
    EXPECT_EQ(FindAccount(accounts.list, "Wor"), nullptr);
    EXPECT_EQ(FindAccount(accounts.list, ""), nullptr);
}

TEST(FindAccountTest, FindsNothingInAnEmptyList)
{
    CAccounts accounts;
    EXPECT_EQ(FindAccount(accounts.list, "Home"), nullptr);
}

// The entries are added in the given order, and sorted is the order expected afterwards. The label
// serves only to name the case in the output.
struct CSortCase
{
    const char* label;
    std::vector<std::string> entries;
    std::vector<std::string> sorted;
};

// GoogleTest finds this by argument type, so it has to stay in the namespace of CSortCase. Without
// it a failing case is printed as raw bytes.
void PrintTo(const CSortCase& c, std::ostream* out)
{
    *out << c.label;
}

class SortAccountsTest : public testing::TestWithParam<CSortCase>
{
};

TEST_P(SortAccountsTest, OrdersByDialEntryBytes)
{
    CAccounts accounts;
    for (const std::string& entry : GetParam().entries)
        accounts.Add(2, "", entry.c_str());
    // Taken before the sort, as the sort rearranges the list itself.
    std::vector<CMailAccount*> before = accounts.Items();

    SortAccountsByDialEntry(accounts.list);

    EXPECT_EQ(accounts.RasEntries(), GetParam().sorted);
    std::vector<CMailAccount*> after = accounts.Items();
    // Both snapshots are put into pointer order, which removes the list order and leaves the
    // question whether the same objects are present. The dial entries alone would not tell an
    // account listed twice from two accounts with equal entries.
    std::sort(before.begin(), before.end());
    std::sort(after.begin(), after.end());
    EXPECT_EQ(after, before) << "not a reordering of the same accounts";
}

// The order is that of unsigned bytes: "z" is 122, so 128 and 228 come after it, whereas a
// comparison of signed chars would put them first. Capitals precede small letters for the same
// reason, "B" being 66 and "a" 97. For shared entries only the sequence of texts is checked, not
// which of two equal accounts comes first.
INSTANTIATE_TEST_SUITE_P(
    Cases, SortAccountsTest,
    testing::Values(CSortCase{"empty list", {}, {}}, CSortCase{"one account", {"b"}, {"b"}},
                    CSortCase{"b, a, empty", {"b", "a", ""}, {"", "a", "b"}},
                    CSortCase{
                        "shared entries", {"Work", "Home", "Work", "Home"}, {"Home", "Home", "Work", "Work"}},
                    CSortCase{"capitals first", {"a", "B", "A", "b"}, {"A", "B", "a", "b"}},
                    CSortCase{"bytes above 127 last", {"\xe4", "z", "\x80"}, {"z", "\x80", "\xe4"}},
                    CSortCase{"reversed", {"e", "d", "c", "b", "a"}, {"a", "b", "c", "d", "e"}}));

// The lists a check is given hold null for names that no account bears.
TEST(SortAccountsNullTest, NullEntrySortsAsAnAccountWithoutEntry)
{
    CAccounts accounts;
    CMailAccount* work = accounts.Add(2, "work", "Work");
    CMailAccount* home = accounts.Add(2, "home", "Home");
    // Refers to accounts that belong to the other list, so it is built without the argument that
    // CAccounts passes for its own.
    CItemList selection;
    selection.AddTail(work);
    selection.AddTail(nullptr);
    selection.AddTail(home);

    SortAccountsByDialEntry(selection);

    // The count is checked first, since the lines below read three positions. Null ranks like an
    // empty dial entry and so comes before "Home" and "Work".
    ASSERT_EQ(selection.GetCount(), 3u);
    EXPECT_EQ(AccountAt(selection, 0), nullptr);
    EXPECT_EQ(AccountAt(selection, 1), home);
    EXPECT_EQ(AccountAt(selection, 2), work);
}

TEST(CollectStayLoggedOnMapiTest, AppendsTheMapiAccountsThatStayLoggedOn)
{
    CAccounts accounts;
    CMailAccount* first = accounts.Add(1, "first");
    accounts.Add(1, "logs off")->StayLoggedOn = 0;
    // MAPI accounts start with StayLoggedOn at 1, but POP3 and IMAP start at 0. Setting it here
    // leaves the kind as the only reason to pass these two over.
    accounts.Add(2, "pop3")->StayLoggedOn = 1;
    accounts.Add(3, "imap")->StayLoggedOn = 1;
    CMailAccount* second = accounts.Add(1, "second");
    // Not an account at all: its address only marks an entry that was there before. It must remain
    // in front, which shows that the call appends and neither clears the list nor looks at what it
    // holds.
    int earlier = 0;
    CItemList collected;
    collected.AddTail(&earlier);

    CollectStayLoggedOnMapi(accounts.list, collected);

    ASSERT_EQ(collected.GetCount(), 3u);
    EXPECT_EQ(collected.GetAt(0), &earlier);
    EXPECT_EQ(collected.GetAt(1), first);
    EXPECT_EQ(collected.GetAt(2), second);
    // The accounts are collected by pointer and stay in their own list as well.
    EXPECT_EQ(accounts.list.GetCount(), 5u);
}

TEST(ScrambleTest, EveryByteSurvivesAndNoneBecomesZero)
{
    // Room for each byte value from 1 to 255 once, plus the terminator.
    char text[256];
    for (int i = 0; i < 255; ++i)
        text[i] = static_cast<char>(i + 1);
    text[255] = '\0';

    ScrambleText(text);
    // A zero produced inside the text would end it there, so any length below 255 gives it away.
    // Unscrambling would then stop early too.
    EXPECT_EQ(std::strlen(text), 255u) << "a byte scrambled to zero";
    UnscrambleText(text);

    for (int i = 0; i < 255; ++i)
        EXPECT_EQ(static_cast<unsigned char>(text[i]), i + 1);
}

TEST(ScrambleTest, ChangesThePasswordAndRestoresIt)
{
    // An array and not a pointer to the literal, because scrambling rewrites the text in place.
    char text[] = "Secret Password 99";
    ScrambleText(text);
    EXPECT_STRNE(text, "Secret Password 99");
    UnscrambleText(text);
    EXPECT_STREQ(text, "Secret Password 99");
}

TEST(ScrambleTest, LeavesTheEmptyTextEmpty)
{
    char text[4] = "";
    ScrambleText(text);
    EXPECT_STREQ(text, "");
}

} // namespace

TEST(ClearTextPasswordTest, NamesTheServersBeyondThisMachineThatWouldReadThePassword)
{
    struct CCase
    {
        const char* server;
        std::int32_t security;
        const char* sendServer;
        std::int32_t sendSecurity;
        std::int32_t signIn;
        const char* password;
        std::vector<std::string> hosts;
    };
    const CCase cases[] = {
        {"mail.example.org", TlsNone, "", TlsNone, SmtpSignInNone, "secret", {"mail.example.org"}},
        {"mail.example.org", TlsImplicit, "", TlsNone, SmtpSignInNone, "secret", {}},
        {"mail.example.org", TlsStartTls, "", TlsNone, SmtpSignInNone, "secret", {}},
        {"mail.example.org", TlsNone, "", TlsNone, SmtpSignInNone, "", {}},
        {"127.0.0.5", TlsNone, "localhost", TlsNone, SmtpSignInWithMailboxLogin, "secret", {}},
        {"mail.example.org",
         TlsImplicit,
         "smtp.example.org",
         TlsNone,
         SmtpSignInWithMailboxLogin,
         "secret",
         {"smtp.example.org"}},
        {"mail.example.org", TlsImplicit, "smtp.example.org", TlsNone, SmtpSignInNone, "secret", {}},
        {"mail.example.org",
         TlsNone,
         "mail.example.org",
         TlsNone,
         SmtpSignInWithMailboxLogin,
         "secret",
         {"mail.example.org"}},
        {"mail.example.org",
         TlsNone,
         "smtp.example.org",
         TlsNone,
         SmtpSignInWithMailboxLogin,
         "secret",
         {"mail.example.org", "smtp.example.org"}},
    };
    for (const CCase& c : cases)
    {
        CImapAccount account;
        std::strcpy(account.MailServer, c.server);
        account.MailServerSecurity = c.security;
        std::strcpy(account.MailSendServer, c.sendServer);
        account.SMTPSecurity = c.sendSecurity;
        account.SMTPAuthentication = c.signIn;
        std::strcpy(account.MailPassword, c.password);
        EXPECT_EQ(account.ClearTextPasswordHosts(), c.hosts) << c.server << " " << c.sendServer;
    }
}

// What the property pages edit goes back into the account; its state stays.
TEST(AccountDraftTest, TakingADraftBackCopiesTheEditedSettingsOfEveryKind)
{
    // Drops the two fields that the draft and the account need not share. It works on its own copy
    // of the list, so it can be applied directly to a fresh result of AccountFields. LastInbox
    // gets a check of its own below.
    const auto withoutState = [](CAccountFields fields)
    {
        fields.erase(std::remove_if(fields.begin(), fields.end(),
                                    [](const auto& field)
                                    { return field.first == "LastInbox" || field.first == "MapiDLL"; }),
                     fields.end());
        return fields;
    };
    for (const std::int32_t kind : {MailSystemMapi, MailSystemPop3, MailSystemImap})
    {
        std::unique_ptr<CMailAccount> account(CreateAccount(kind));
        FillAccount(*account, 0);
        const std::unique_ptr<CMailAccount> draft = DraftOf(*account);
        ASSERT_NE(draft, nullptr);
        EXPECT_EQ(withoutState(AccountFields(*draft)), withoutState(AccountFields(*account))) << kind;

        // Another seed gives every text other bytes, Name starting at 101 where the account has 1,
        // and StayLoggedOn flips. A setting of these that TakeDraft failed to copy would therefore
        // show as a difference.
        FillAccount(*draft, 100);
        // Copied into a string, since a pointer into the account would show whatever TakeDraft
        // left there and always compare equal. The draft's LastInbox now starts with byte 105 and
        // the account's with 5, so copying it across would be noticed.
        const std::string lastInbox = account->LastInbox;
        TakeDraft(*draft, *account);
        EXPECT_EQ(withoutState(AccountFields(*account)), withoutState(AccountFields(*draft))) << kind;
        EXPECT_EQ(account->LastInbox, lastInbox) << kind;
    }
}
