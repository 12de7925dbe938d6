// The icons in the settings store, on the store in memory: every field
// through a save and a load, the stored forms of the colour, the password
// and the account names, and the icon list's Count with its numbered
// subkeys.
#include "tray/IconList.h"

#include "accounts/Scramble.h"
#include "accounts/SecretStore.h"
#include "base/ActivityLog.h"
#include "base/TextHelpers.h"
#include "settings/MemoryStore.h"
#include "tests/core/TestSecrets.h"
#include "tests/core/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{

std::vector<std::string> AccountNames(const CTrayIcon& icon)
{
    std::vector<std::string> names;
    for (std::uint32_t i = 0; i < icon.accountNames.GetCount(); ++i)
        names.push_back(icon.AccountNameAt(i));
    return names;
}

std::vector<std::string> IconNames(const CItemList& icons)
{
    std::vector<std::string> names;
    ForEachIcon(icons, [&names](CTrayIcon& icon) { names.push_back(icon.Name); });
    return names;
}

// Every stored field away from its default, the texts as long as their fields hold.
void FillIcon(CTrayIcon& icon)
{
    // One character less than the field's size leaves room for just the closing zero, so a save or
    // load that cut a character more would show.
    CopyText(icon.Name, std::string(kIconNameSize - 1, 'N').c_str(), sizeof icon.Name);
    icon.HideIconIfNoNew = 1;
    icon.ShowUnread = 1;
    // Has to be off, since an icon for all accounts stores no account names.
    icon.AllMailSystems = 0;
    icon.ShowName = 0;
    icon.PromptRunMailCompose = 1;
    icon.PromptEnvelopeHeaders = 1;
    icon.PromptEnvelopeActions = 1;
    icon.PromptOptionsAccounts = 1;
    CopyText(icon.Password, "pass word 29 characters long!", sizeof icon.Password);
    // The members run blue, green, red: this is red 0x10, green 0x20, blue 0x30. Three different
    // values show up any swap.
    icon.colour = CIconColour{0x30, 0x20, 0x10, 0};
    icon.DoubleClickCommand = MouseViewLog;
    icon.ShiftDoubleClickCommand = MouseAccounts;
    // A negative command, so that the sign has to survive the store as well.
    icon.CtrlDoubleClickCommand = -1;
    icon.AddAccountName("Work");
    icon.AddAccountName(std::string(kIconAccountNameSize - 1, 'a').c_str());
    // An empty name is an entry like the others and counts towards Accounts.
    icon.AddAccountName("");
    CopyText(icon.DefaultAccount, std::string(kIconAccountNameSize - 1, 'd').c_str(),
             sizeof icon.DefaultAccount);
}

// Each test in a store of its own, the icons' passwords protected by the
// tests' protector.
class TrayIconStoreTest : public testing::Test
{
  protected:
    // The key at path below the root, created.
    std::unique_ptr<CSettingsKey> Key(const char* path) { return root->OpenSubkey(path, true); }

    // Reads through Key, which creates a path that is missing, so neither this nor StoredNumber
    // can tell whether a key was there before.
    std::string StoredText(const char* path, const char* name)
    {
        char text[1024] = "<missing>";
        ReadString(*Key(path), name, text, sizeof text);
        return text;
    }

    std::uint32_t StoredNumber(const char* path, const char* name)
    {
        // Stays as it is when the value is missing; AllAccountsIconStoresNoAccountNames relies on
        // that to tell "not stored" from a stored zero.
        std::uint32_t value = 0xDEADBEEF;
        ReadDword(*Key(path), name, value);
        return value;
    }

    void StoreIcon(const char* path, const char* name) { ASSERT_TRUE(WriteString(*Key(path), "Name", name)); }

    // Loads into the one member and returns a reference to it, so a second call changes what the
    // first one returned. Tests that need an icon untouched by earlier loads make their own.
    CTrayIcon& Loaded(const char* path)
    {
        loaded.Load(*Key(path));
        return loaded;
    }

    // The order of the members matters, as they are destroyed in reverse: protectorInUse puts the
    // former protector back while protector still exists, root goes before its store, and the
    // settings and the log are restored last.
    CTestSettings logSettings{LogNormal};
    CTestProtector protector;
    CProtectorInUse protectorInUse{protector};
    CMemoryStore store;
    std::unique_ptr<CSettingsKey> root = store.Root();
    CTrayIcon loaded;
    CItemList icons{true};
};

TEST_F(TrayIconStoreTest, EveryFieldSurvivesSaveAndLoad)
{
    CTrayIcon saved;
    FillIcon(saved);
    saved.Save(*Key("0"));

    const CTrayIcon& icon = Loaded("0");
    EXPECT_STREQ(icon.Name, saved.Name);
    EXPECT_EQ(icon.HideIconIfNoNew, 1u);
    EXPECT_EQ(icon.ShowUnread, 1u);
    EXPECT_EQ(icon.AllMailSystems, 0u);
    EXPECT_EQ(icon.ShowName, 0u);
    EXPECT_EQ(icon.PromptRunMailCompose, 1u);
    EXPECT_EQ(icon.PromptEnvelopeHeaders, 1u);
    EXPECT_EQ(icon.PromptEnvelopeActions, 1u);
    EXPECT_EQ(icon.PromptOptionsAccounts, 1u);
    EXPECT_STREQ(icon.Password, saved.Password);
    EXPECT_TRUE(SameColour(icon.colour, saved.colour));
    EXPECT_EQ(icon.DoubleClickCommand, MouseViewLog);
    EXPECT_EQ(icon.ShiftDoubleClickCommand, MouseAccounts);
    EXPECT_EQ(icon.CtrlDoubleClickCommand, -1);
    EXPECT_EQ(AccountNames(icon), AccountNames(saved));
    EXPECT_STREQ(icon.DefaultAccount, saved.DefaultAccount);
    // Neither the save nor the load may have logged an error.
    EXPECT_EQ(g_activityLog.errorFlag, 0);
}

TEST_F(TrayIconStoreTest, StoredFormsOfColourPasswordAndAccounts)
{
    CTrayIcon icon;
    FillIcon(icon);
    icon.Save(*Key("0"));

    EXPECT_EQ(StoredNumber("0", "IconColor"), 0x00302010u) << "red in the low byte, blue in the third";
    const std::string password = StoredText("0", "Password");
    // rfind with position 0 can match only at the start, so this asks whether the stored text
    // begins with the prefix.
    EXPECT_EQ(password.rfind(kProtectedSecretPrefix, 0), 0u) << password;
    EXPECT_EQ(password.find(icon.Password), std::string::npos);
    // Work, the long name and the empty one, in the subkeys Account0 to Account2.
    EXPECT_EQ(StoredNumber("0", "Accounts"), 3u);
    EXPECT_EQ(StoredText("0\\Account0", "Name"), "Work");
    EXPECT_EQ(StoredText("0\\Account2", "Name"), "");
}

TEST_F(TrayIconStoreTest, AllAccountsIconStoresNoAccountNames)
{
    // A new icon stands for all accounts, so the name added next is left out by the save.
    CTrayIcon icon;
    icon.AddAccountName("Kept in memory only");
    icon.Save(*Key("0"));
    EXPECT_EQ(StoredNumber("0", "Accounts"), 0xDEADBEEF) << "not stored";
    EXPECT_EQ(StoredText("0", "Password"), "") << "an empty password is stored empty";
    EXPECT_EQ(StoredNumber("0", "IconColor"), 0x00C0C0C0u);

    EXPECT_EQ(Loaded("0").accountNames.GetCount(), 0u);
}

TEST_F(TrayIconStoreTest, MissingValuesKeepEveryDefault)
{
    // Key creates "empty" without any values, so whatever the icon holds after the load is its
    // default.
    const CTrayIcon& icon = Loaded("empty");
    const CTrayIcon defaults;
    EXPECT_STREQ(icon.Name, "New Icon");
    EXPECT_EQ(icon.AllMailSystems, 1u);
    EXPECT_EQ(icon.ShowName, 1u);
    EXPECT_EQ(icon.HideIconIfNoNew, 0u);
    // The mouse commands are compared with those of a new icon, not with constants, so the test
    // holds whatever the defaults are.
    EXPECT_EQ(icon.GetMouseCommand(false, false), defaults.GetMouseCommand(false, false));
    EXPECT_EQ(icon.GetMouseCommand(true, false), defaults.GetMouseCommand(true, false));
    EXPECT_EQ(icon.GetMouseCommand(false, true), defaults.GetMouseCommand(false, true));
    EXPECT_TRUE(SameColour(icon.colour, kSilver));
    EXPECT_STREQ(icon.Password, "");
}

struct CColourCase
{
    // Also the name of the case's key, so that no case sees the value of another.
    const char* description;
    bool stored;
    std::uint32_t value;
    CIconColour colour;
};

TEST_F(TrayIconStoreTest, IconColorLoadsAsRedGreenBlue)
{
    // The low byte is red, the second green, the third blue: 0x00808000 has 0x80 in the second and
    // third, so green and blue are 128 and red 0. 0xFFFFFFFF gives silver as a missing value does,
    // while 0 is a real black.
    const CColourCase cases[] = {
        {"missing", false, 0, kSilver},
        {"-1", true, 0xFFFFFFFF, kSilver},
        {"255", true, 255, kPureRed},
        {"blue", true, 0x00FF0000, CIconColour{255, 0, 0, 0}},
        {"black", true, 0, CIconColour{0, 0, 0, 0}},
        {"teal", true, 0x00808000, CIconColour{128, 128, 0, 0}},
    };
    for (const CColourCase& c : cases)
    {
        if (c.stored)
            WriteDword(*Key(c.description), "IconColor", c.value);
        // A new icon for each case, so that a colour from the case before cannot pass for a loaded
        // one.
        CTrayIcon icon;
        icon.Load(*Key(c.description));
        EXPECT_TRUE(SameColour(icon.colour, c.colour))
            << c.description << ": " << int{icon.colour.red} << ", " << int{icon.colour.green} << ", "
            << int{icon.colour.blue};
    }
}

TEST_F(TrayIconStoreTest, ScrambledPasswordOfEarlierSavesStillLoads)
{
    std::string scrambled = "old secret";
    // Scrambles in place and keeps the length, so the text can be stored through c_str() as it is.
    ScrambleText(&scrambled[0]);
    WriteString(*Key("0"), "Password", scrambled.c_str());

    CTrayIcon& icon = Loaded("0");
    EXPECT_STREQ(icon.Password, "old secret");

    icon.Save(*Key("0"));
    EXPECT_EQ(StoredText("0", "Password").rfind(kProtectedSecretPrefix, 0), 0u) << "saved again protected";
}

// The password stays stored as it is until the user gives the icon a new one.
TEST_F(TrayIconStoreTest, UnreadablePasswordLoadsEmptyIsLoggedAndStaysStored)
{
    // The prefix marks the text as protected, but what follows does not begin with the user's name
    // and a line end, so the tests' protector refuses it.
    const std::string unreadable = std::string(kProtectedSecretPrefix) + "00112233";
    WriteString(*Key("0"), "Password", unreadable.c_str());
    // The log line names the icon, so the name has to be stored too.
    WriteString(*Key("0"), "Name", "Work");

    CTrayIcon& icon = Loaded("0");
    EXPECT_STREQ(icon.Password, "");
    EXPECT_EQ(
        LogLinesNewestFirst(),
        std::vector<std::string>{"Unable to decrypt the Password of the icon Work: it was stored by another "
                                 "user or is damaged. Enter the password again."});

    // The icon's password is empty here, yet the save leaves the stored text alone; only the
    // non-empty one set below replaces it.
    icon.Save(*Key("0"));
    EXPECT_EQ(StoredText("0", "Password"), unreadable);

    CopyText(icon.Password, "new", sizeof icon.Password);
    icon.Save(*Key("0"));
    EXPECT_STREQ(Loaded("0").Password, "new");
}

// A listed account subkey that is missing adds nothing; one without its
// Name adds the empty name. Names are read only for icons of named accounts.
TEST_F(TrayIconStoreTest, AccountNamesFollowTheStoredSubkeys)
{
    // Of the four counted subkeys, Account1 is never made and adds nothing, Account2 is made
    // without a Name and adds "", and Account4 lies past the last counted number, 3. That leaves
    // First, "" and Last.
    WriteDword(*Key("0"), "AllMailSystems", 0);
    WriteDword(*Key("0"), "Accounts", 4);
    StoreIcon("0\\Account0", "First");
    Key("0\\Account2");
    StoreIcon("0\\Account3", "Last");
    StoreIcon("0\\Account4", "Beyond the count");

    EXPECT_EQ(AccountNames(Loaded("0")), (std::vector<std::string>{"First", "", "Last"}));

    WriteDword(*Key("0"), "AllMailSystems", 1);
    // A new icon, because the member still holds the three names from the load above.
    CTrayIcon allAccounts;
    allAccounts.Load(*Key("0"));
    EXPECT_EQ(allAccounts.accountNames.GetCount(), 0u);
}

TEST_F(TrayIconStoreTest, ListWithoutCountLoadsNoIcon)
{
    // The icon's subkey is there, but without a Count it is not looked for.
    StoreIcon("Icons\\0", "Work");
    LoadIcons(icons, *Key("Icons"));
    EXPECT_EQ(icons.GetCount(), 0u);
}

// Only the subkeys that are there are read: a listed icon that is missing
// loads nothing.
TEST_F(TrayIconStoreTest, ListLoadsTheCountedIconsThatAreThereInOrder)
{
    // Covers the numbers 0 to 2: 1 is missing and 3 is past the end. The icons come in the order
    // of their numbers, although Home was written first.
    WriteDword(*Key("Icons"), "Count", 3);
    StoreIcon("Icons\\2", "Home");
    StoreIcon("Icons\\0", "Work");
    StoreIcon("Icons\\3", "Beyond the count");

    LoadIcons(icons, *Key("Icons"));
    EXPECT_EQ(IconNames(icons), (std::vector<std::string>{"Work", "Home"}));
    // The two icons get different ids, although none was stored.
    EXPECT_NE(IconAt(icons, 0)->id, IconAt(icons, 1)->id);
}

// A Count of a million used to create a key for every number up to it.
TEST_F(TrayIconStoreTest, AHugeCountCreatesNoKeyAndLoadsTheIconsThatAreThere)
{
    WriteDword(*Key("Icons"), "Count", 1000000);
    StoreIcon("Icons\\0", "Work");
    StoreIcon("Icons\\999999", "Last");
    // Opened before the changes are counted, since Key may itself create something; from then on
    // any change comes from LoadIcons.
    const std::unique_ptr<CSettingsKey> key = Key("Icons");
    const std::size_t changes = store.Changes();

    LoadIcons(icons, *key);

    EXPECT_EQ(IconNames(icons), (std::vector<std::string>{"Work", "Last"}));
    EXPECT_EQ(store.Changes(), changes);
}

TEST_F(TrayIconStoreTest, ListSavesPositionsAndCountLeavingOlderSubkeys)
{
    for (const char* name : {"A", "B", "C"})
    {
        icons.AddTail(static_cast<CListItem*>(new CTrayIcon));
        CopyText(IconAt(icons, icons.GetCount() - 1)->Name, name, kIconNameSize);
    }
    SaveIcons(icons, *Key("Icons"));
    EXPECT_EQ(StoredNumber("Icons", "Count"), 3u);
    EXPECT_EQ(StoredText("Icons\\2", "Name"), "C");

    // A second, shorter list over the same key: the save rewrites subkey 0 and the Count but
    // leaves subkey 2 with its name.
    CItemList one(true);
    one.AddTail(static_cast<CListItem*>(new CTrayIcon));
    SaveIcons(one, *Key("Icons"));
    EXPECT_EQ(StoredNumber("Icons", "Count"), 1u);
    EXPECT_EQ(StoredText("Icons\\0", "Name"), "New Icon");
    EXPECT_EQ(StoredText("Icons\\2", "Name"), "C");

    // The load adds to what the list already holds. A, B and C are still there from above, and a
    // Count of 1 brings in only the icon of subkey 0.
    LoadIcons(icons, *Key("Icons"));
    EXPECT_EQ(IconNames(icons), (std::vector<std::string>{"A", "B", "C", "New Icon"}));
}

// The load reads nothing of a set whose Count is not a number and says it is
// kept as stored: a save of the icons made meanwhile must not replace it.
TEST_F(TrayIconStoreTest, AStoredSetWhoseCountIsNotANumberIsKept)
{
    // Stored as a text, so the value is there but has the wrong type, unlike a Count that is
    // missing.
    ASSERT_TRUE(WriteString(*Key("Icons"), "Count", "2"));
    StoreIcon("Icons\\0", "Work");

    LoadIcons(icons, *Key("Icons"));
    EXPECT_EQ(icons.GetCount(), 0u);
    // The list now has an icon to write, so an unguarded save would put a Count of 1 and "New
    // Icon" over the stored set.
    icons.AddTail(static_cast<CListItem*>(new CTrayIcon));
    SaveIcons(icons, *Key("Icons"));

    EXPECT_EQ(StoredText("Icons", "Count"), "2");
    EXPECT_EQ(StoredText("Icons\\0", "Name"), "Work");
    // Newest first, so the line from the save stands before the one from the load.
    EXPECT_EQ(LogLinesNewestFirst(),
              (std::vector<std::string>{
                  "Icons not saved: the stored ones cannot be loaded and are kept.",
                  "Icons cannot be loaded: its Count is not a number. It is kept as stored."}));
}

} // namespace
