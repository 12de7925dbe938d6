// The icons in the registry: the icon list loaded with its images and saved
// back, and a huge stored Count that loads at once without creating a key.
// The rules of the stored form are tested on the store in memory
// (tests/core/TrayIconStoreTest.cpp).
#include "tray/IconList.h"

#include "app/Application.h"
#include "base/ActivityLog.h"
#include "base/TextHelpers.h"
#include "settings/Registry.h"
#include "tests/win/RegistryScratch.h"

#include <gtest/gtest.h>

#include <string>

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
        ASSERT_NE(scratch.key, nullptr);
    }

    void TearDown() override { DeleteAllIcons(); }

    std::string Path(const char* subKey) const { return scratch.path + "\\" + subKey; }

    DWORD SubkeyCount(const char* subKey)
    {
        HKEY key = OpenKey(scratch.key, subKey, FALSE);
        DWORD subkeys = 0;
        RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, nullptr, nullptr,
                         nullptr, nullptr, nullptr);
        RegCloseKey(key);
        return subkeys;
    }

    CScratchKey scratch;
};

TEST_F(TrayIconStoreTest, TheListSurvivesTheRegistryAndLoadsWithItsImages)
{
    for (const char* name : {"Work", "Home"})
    {
        CreateDefaultIcon();
        CopyText(IconAt(g_icons, g_icons.GetCount() - 1)->Name, name, kIconNameSize);
    }
    CopyText(IconAt(g_icons, 1)->Password, "secret", kIconPasswordSize);
    SaveIcons(HKEY_CURRENT_USER, Path("Icons").c_str());
    DeleteAllIcons();

    LoadIcons(HKEY_CURRENT_USER, Path("Icons").c_str());

    ASSERT_EQ(g_icons.GetCount(), 2u);
    EXPECT_STREQ(IconAt(g_icons, 0)->Name, "Work");
    EXPECT_STREQ(IconAt(g_icons, 1)->Name, "Home");
    EXPECT_STREQ(IconAt(g_icons, 1)->Password, "secret");
    ForEachIcon(g_icons,
                [](CTrayIcon& icon)
                {
                    for (HICON image : icon.images)
                        EXPECT_NE(image, nullptr);
                });
    EXPECT_EQ(g_activityLog.errorFlag, 0);
}

// A Count of a million used to create a key for every number up to it, for
// minutes on end.
TEST_F(TrayIconStoreTest, AHugeCountCreatesNoKey)
{
    HKEY icons = OpenKey(scratch.key, "Icons", TRUE);
    WriteDword(icons, "Count", 1000000);
    HKEY first = OpenKey(icons, "0", TRUE);
    WriteString(first, "Name", "Work");
    RegCloseKey(first);
    RegCloseKey(icons);

    LoadIcons(HKEY_CURRENT_USER, Path("Icons").c_str());

    ASSERT_EQ(g_icons.GetCount(), 1u);
    EXPECT_STREQ(IconAt(g_icons, 0)->Name, "Work");
    EXPECT_EQ(SubkeyCount("Icons"), 1u);
}

TEST_F(TrayIconStoreTest, AMissingKeyLoadsNoIconAndIsNotCreated)
{
    LoadIcons(HKEY_CURRENT_USER, Path("Icons").c_str());
    EXPECT_EQ(g_icons.GetCount(), 0u);
    EXPECT_EQ(SubkeyCount(""), 0u);
}

} // namespace
