// The icons in the registry: every field through a save and a load, the
// stored forms of the colour, the password and the account names, and the
// icon list's Count with its numbered subkeys.
#include "tray/IconList.h"

#include "accounts/Scramble.h"
#include "accounts/SecretStore.h"
#include "app/Application.h"
#include "base/ActivityLog.h"
#include "base/TextHelpers.h"
#include "settings/Registry.h"
#include "tests/win/RegistryScratch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// The icons go in a key of the test's own.
class TrayIconStoreTest : public testing::Test
{
  protected:
    void SetUp() override
    {
        g_instance = GetModuleHandleA(nullptr);
        g_activityLog.Clear();
        ASSERT_NE(root, nullptr);
    }

    void TearDown() override { DeleteAllIcons(); }

    // The subkey name below root, created.
    HKEY Subkey(const char* name) { return OpenKey(root, name, TRUE); }

    std::string StoredText(const char* subKey, const char* name)
    {
        HKEY key = Subkey(subKey);
        char text[1024] = "<missing>";
        ReadString(key, name, text, sizeof text);
        RegCloseKey(key);
        return text;
    }

    bool IsStored(const char* subKey, const char* name)
    {
        HKEY key = Subkey(subKey);
        const bool stored = RegQueryValueExA(key, name, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
        RegCloseKey(key);
        return stored;
    }

    std::uint32_t StoredNumber(const char* subKey, const char* name)
    {
        HKEY key = Subkey(subKey);
        std::uint32_t value = 0xDEADBEEF;
        ReadDword(key, name, value);
        RegCloseKey(key);
        return value;
    }

    CScratchKey scratch;
    HKEY root = scratch.key;
};

std::vector<std::string> AccountNames(const CTrayIcon& icon)
{
    std::vector<std::string> names;
    for (std::uint32_t i = 0; i < icon.accountNames.GetCount(); ++i)
        names.push_back(icon.AccountNameAt(i));
    return names;
}

// Every stored field away from its default, the texts as long as their fields hold.
void FillIcon(CTrayIcon& icon)
{
    CopyText(icon.Name, std::string(kIconNameSize - 1, 'N').c_str(), sizeof icon.Name);
    icon.HideIconIfNoNew = 1;
    icon.ShowUnread = 1;
    icon.AllMailSystems = 0;
    icon.ShowName = 0;
    icon.PromptRunMailCompose = 1;
    icon.PromptEnvelopeHeaders = 1;
    icon.PromptEnvelopeActions = 1;
    icon.PromptOptionsAccounts = 1;
    CopyText(icon.Password, "pass word 29 characters long!", sizeof icon.Password);
    icon.colour = CIconColour{0x30, 0x20, 0x10, 0};
    icon.DoubleClickCommand = MouseViewLog;
    icon.ShiftDoubleClickCommand = MouseAccounts;
    icon.CtrlDoubleClickCommand = -1;
    icon.AddAccountName("Work");
    icon.AddAccountName(std::string(kIconAccountNameSize - 1, 'a').c_str());
    icon.AddAccountName("");
    CopyText(icon.DefaultAccount, std::string(kIconAccountNameSize - 1, 'd').c_str(),
             sizeof icon.DefaultAccount);
}

TEST_F(TrayIconStoreTest, EveryFieldSurvivesSaveAndLoad)
{
    CTrayIcon saved;
    FillIcon(saved);
    saved.Save(root, "0");

    CTrayIcon loaded;
    loaded.Load(root, "0");
    EXPECT_STREQ(loaded.Name, saved.Name);
    EXPECT_EQ(loaded.HideIconIfNoNew, 1u);
    EXPECT_EQ(loaded.ShowUnread, 1u);
    EXPECT_EQ(loaded.AllMailSystems, 0u);
    EXPECT_EQ(loaded.ShowName, 0u);
    EXPECT_EQ(loaded.PromptRunMailCompose, 1u);
    EXPECT_EQ(loaded.PromptEnvelopeHeaders, 1u);
    EXPECT_EQ(loaded.PromptEnvelopeActions, 1u);
    EXPECT_EQ(loaded.PromptOptionsAccounts, 1u);
    EXPECT_STREQ(loaded.Password, saved.Password);
    EXPECT_TRUE(SameColour(loaded.colour, saved.colour));
    EXPECT_EQ(loaded.DoubleClickCommand, MouseViewLog);
    EXPECT_EQ(loaded.ShiftDoubleClickCommand, MouseAccounts);
    EXPECT_EQ(loaded.CtrlDoubleClickCommand, -1);
    EXPECT_EQ(AccountNames(loaded), AccountNames(saved));
    EXPECT_STREQ(loaded.DefaultAccount, saved.DefaultAccount);
    EXPECT_EQ(g_activityLog.errorFlag, 0);
    for (HICON image : loaded.images)
        EXPECT_NE(image, nullptr);
}

TEST_F(TrayIconStoreTest, StoredFormsOfColourPasswordAndAccounts)
{
    CTrayIcon icon;
    FillIcon(icon);
    icon.Save(root, "0");

    EXPECT_EQ(StoredNumber("0", "IconColor"), 0x00302010u) << "red in the low byte, blue in the third";
    const std::string password = StoredText("0", "Password");
    EXPECT_EQ(password.rfind(kProtectedSecretPrefix, 0), 0u) << password;
    EXPECT_EQ(password.find(icon.Password), std::string::npos);
    EXPECT_EQ(StoredNumber("0", "Accounts"), 3u);
    EXPECT_EQ(StoredText("0\\Account0", "Name"), "Work");
    EXPECT_EQ(StoredText("0\\Account2", "Name"), "");
}

TEST_F(TrayIconStoreTest, AllAccountsIconStoresNoAccountNames)
{
    CTrayIcon icon;
    icon.AddAccountName("Kept in memory only");
    icon.Save(root, "0");
    EXPECT_FALSE(IsStored("0", "Accounts"));
    EXPECT_EQ(StoredText("0", "Password"), "") << "an empty password is stored empty";
    EXPECT_EQ(StoredNumber("0", "IconColor"), 0x00C0C0C0u);

    CTrayIcon loaded;
    loaded.Load(root, "0");
    EXPECT_EQ(loaded.accountNames.GetCount(), 0u);
}

TEST_F(TrayIconStoreTest, MissingValuesKeepEveryDefault)
{
    CTrayIcon loaded;
    loaded.Load(root, "empty");
    const CTrayIcon defaults;
    EXPECT_STREQ(loaded.Name, "New Icon");
    EXPECT_EQ(loaded.AllMailSystems, 1u);
    EXPECT_EQ(loaded.ShowName, 1u);
    EXPECT_EQ(loaded.HideIconIfNoNew, 0u);
    EXPECT_EQ(loaded.GetMouseCommand(false, false), defaults.GetMouseCommand(false, false));
    EXPECT_EQ(loaded.GetMouseCommand(true, false), defaults.GetMouseCommand(true, false));
    EXPECT_EQ(loaded.GetMouseCommand(false, true), defaults.GetMouseCommand(false, true));
    EXPECT_TRUE(SameColour(loaded.colour, kSilver));
    EXPECT_STREQ(loaded.Password, "");
}

struct CColourCase
{
    const char* description;
    bool stored;
    std::uint32_t value;
    CIconColour colour;
};

TEST_F(TrayIconStoreTest, IconColorLoadsAsRedGreenBlue)
{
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
        HKEY key = Subkey(c.description);
        if (c.stored)
            WriteDword(key, "IconColor", c.value);
        RegCloseKey(key);
        CTrayIcon icon;
        icon.Load(root, c.description);
        EXPECT_TRUE(SameColour(icon.colour, c.colour))
            << c.description << ": " << int{icon.colour.red} << ", " << int{icon.colour.green} << ", "
            << int{icon.colour.blue};
    }
}

TEST_F(TrayIconStoreTest, ScrambledPasswordOfEarlierSavesStillLoads)
{
    std::string scrambled = "old secret";
    ScrambleText(&scrambled[0]);
    HKEY key = Subkey("0");
    WriteString(key, "Password", scrambled.c_str());
    RegCloseKey(key);

    CTrayIcon icon;
    icon.Load(root, "0");
    EXPECT_STREQ(icon.Password, "old secret");

    icon.Save(root, "0");
    EXPECT_EQ(StoredText("0", "Password").rfind(kProtectedSecretPrefix, 0), 0u) << "saved again protected";
}

TEST_F(TrayIconStoreTest, UnreadablePasswordLoadsEmptyAndIsLogged)
{
    HKEY key = Subkey("0");
    WriteString(key, "Password", (std::string(kProtectedSecretPrefix) + "00112233").c_str());
    RegCloseKey(key);

    CTrayIcon icon;
    icon.Load(root, "0");
    EXPECT_STREQ(icon.Password, "");
    EXPECT_EQ(g_activityLog.errorFlag, 1);
}

// A listed account subkey that is missing adds nothing; one without its
// Name adds the empty name. Names are read only for icons of named accounts.
TEST_F(TrayIconStoreTest, AccountNamesFollowTheStoredSubkeys)
{
    HKEY key = Subkey("0");
    WriteDword(key, "AllMailSystems", 0);
    WriteDword(key, "Accounts", 4);
    RegCloseKey(key);
    key = Subkey("0\\Account0");
    WriteString(key, "Name", "First");
    RegCloseKey(key);
    RegCloseKey(Subkey("0\\Account2"));
    key = Subkey("0\\Account3");
    WriteString(key, "Name", "Last");
    RegCloseKey(key);

    CTrayIcon icon;
    icon.Load(root, "0");
    EXPECT_EQ(AccountNames(icon), (std::vector<std::string>{"First", "", "Last"}));

    key = Subkey("0");
    WriteDword(key, "AllMailSystems", 1);
    RegCloseKey(key);
    CTrayIcon allAccounts;
    allAccounts.Load(root, "0");
    EXPECT_EQ(allAccounts.accountNames.GetCount(), 0u);
}

TEST_F(TrayIconStoreTest, ListWithoutCountLoadsNoIcon)
{
    RegCloseKey(Subkey("Icons\\0"));
    LoadIcons(root, "Icons");
    EXPECT_EQ(g_icons.GetCount(), 0u);
}

TEST_F(TrayIconStoreTest, ListLoadsTheCountedIconsInOrder)
{
    HKEY key = Subkey("Icons");
    WriteDword(key, "Count", 2);
    RegCloseKey(key);
    key = Subkey("Icons\\0");
    WriteString(key, "Name", "Work");
    RegCloseKey(key);
    key = Subkey("Icons\\2");
    WriteString(key, "Name", "Beyond the count");
    RegCloseKey(key);

    LoadIcons(root, "Icons");
    ASSERT_EQ(g_icons.GetCount(), 2u);
    EXPECT_STREQ(IconAt(g_icons, 0)->Name, "Work");
    EXPECT_STREQ(IconAt(g_icons, 1)->Name, "New Icon") << "a missing subkey loads every default";
    EXPECT_NE(IconAt(g_icons, 0)->id, IconAt(g_icons, 1)->id);
}

TEST_F(TrayIconStoreTest, ListSavesPositionsAndCountLeavingOlderSubkeys)
{
    for (const char* name : {"A", "B", "C"})
    {
        CreateDefaultIcon();
        CopyText(IconAt(g_icons, g_icons.GetCount() - 1)->Name, name, kIconNameSize);
    }
    SaveIcons(root, "Icons");
    EXPECT_EQ(StoredNumber("Icons", "Count"), 3u);
    EXPECT_EQ(StoredText("Icons\\2", "Name"), "C");

    DeleteAllIcons();
    CreateDefaultIcon();
    SaveIcons(root, "Icons");
    EXPECT_EQ(StoredNumber("Icons", "Count"), 1u);
    EXPECT_EQ(StoredText("Icons\\0", "Name"), "New Icon");
    EXPECT_EQ(StoredText("Icons\\2", "Name"), "C");

    DeleteAllIcons();
    LoadIcons(root, "Icons");
    ASSERT_EQ(g_icons.GetCount(), 1u);
}

} // namespace
