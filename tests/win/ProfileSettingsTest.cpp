// The running profile's settings in the registry, with HKEY_CURRENT_USER
// pointed at the test's own key so that the default profile's key is the
// test's too.
#include "app/ProfileSettings.h"

#include "app/Application.h"
#include "schedule/Schedule.h"
#include "settings/GlobalSettings.h"
#include "settings/RegistryStore.h"
#include "tests/win/RegistryScratch.h"
#include "tray/IconList.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

// The scratch key is a member, so it is created before SetUp points HKEY_CURRENT_USER at it and
// deleted after TearDown has lifted the override. With the override still in place, its destructor
// would look for its path below the scratch key itself.
class ProfileSettingsTest : public testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_EQ(RegOverridePredefKey(HKEY_CURRENT_USER, scratch.key), ERROR_SUCCESS);
        Reset();
    }

    void TearDown() override
    {
        RegOverridePredefKey(HKEY_CURRENT_USER, nullptr);
        Reset();
    }

    // The settings, the schedule, the icons and the parsed command line are globals of the
    // process, so they are put back on both sides of a test.
    static void Reset()
    {
        g_start = ParseCommandLine("");
        g_settings = CGlobalSettings{};
        g_schedule.Clear();
        g_schedule.CheckOnStart = 0;
        DeleteAllIcons();
    }

    // The number at path below the test's key; absent: -1.
    std::int64_t Stored(const std::string& path, const char* name) const
    {
        auto key = OpenRegistryKey(scratch.key, path.c_str(), false);
        std::uint32_t number = 0;
        // The 64-bit result keeps -1 apart from every stored number, 0xFFFFFFFF included.
        return key != nullptr && ReadDword(*key, name, number) ? std::int64_t{number} : -1;
    }

    void Store(const std::string& path, const char* name, std::uint32_t number) const
    {
        auto key = OpenRegistryKey(scratch.key, path.c_str(), true);
        ASSERT_NE(key, nullptr);
        ASSERT_TRUE(WriteDword(*key, name, number));
    }

    CScratchKey scratch;
};

TEST_F(ProfileSettingsTest, FirstSaveOfAProfileCreatesItsWholePathAndLeavesTheDefaultProfileAlone)
{
    g_start = ParseCommandLine("mailbox=Second");
    ASSERT_EQ(OpenRegistryKey(scratch.key, "Software", false), nullptr);

    g_settings.LastPropPage = 5;
    SaveProfileSettings();
    const std::string profile = std::string(kBaseSettingsKey) + "\\Second";
    EXPECT_EQ(Stored(profile, "Schema"), 200);
    EXPECT_EQ(Stored(profile, "LastPropPage"), 5);

    // The default profile's key is the parent of Second and so comes into being with it; only its
    // lack of values shows that nothing was saved there.
    auto defaultProfile = OpenRegistryKey(scratch.key, kBaseSettingsKey, false);
    ASSERT_NE(defaultProfile, nullptr);
    EXPECT_TRUE(defaultProfile->ValueNames().empty()) << "the profile's save wrote into the default profile";
}

TEST_F(ProfileSettingsTest, StartUpLoadsOnlyTheProfilesOwnSettings)
{
    Store(kBaseSettingsKey, "LastPropPage", 4);
    // An empty schedule in the default profile: were it taken over, First() below would be null
    // and the profile's own Count would not be 1.
    Store(std::string(kBaseSettingsKey) + "\\Schedule", "Count", 0);
    g_start = ParseCommandLine("mailbox=Second");
    Store(g_start.settingsKey, "ShowEachError", 1);

    LoadProfileSettings();
    EXPECT_EQ(g_settings.LastPropPage, 0u);
    EXPECT_EQ(g_settings.ShowEachError, 1u);
    ASSERT_NE(g_schedule.First(), nullptr) << "the profile's first start has the default entry";
    EXPECT_EQ(Stored(std::string(g_start.settingsKey) + "\\Schedule", "Count"), 1);
}

} // namespace
