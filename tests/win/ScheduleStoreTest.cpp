// The schedule on the registry: what the store in memory stands in for in
// the portable tests holds on real keys and values too.
#include "schedule/Schedule.h"

#include "base/ActivityLog.h"
#include "settings/RegistryStore.h"
#include "tests/win/RegistryScratch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// Asks the registry directly, past the store under test. If the key cannot be opened the result is
// REG_NONE, which fails a comparison with REG_DWORD or REG_SZ.
DWORD StoredType(HKEY root, const std::string& path, const char* name)
{
    HKEY key = nullptr;
    DWORD type = REG_NONE;
    if (RegOpenKeyExA(root, path.c_str(), 0, KEY_READ, &key) == ERROR_SUCCESS)
    {
        RegQueryValueExA(key, name, nullptr, &type, nullptr, nullptr);
        RegCloseKey(key);
    }
    return type;
}

TEST(ScheduleRegistryTest, ScheduleRoundTripsThroughTheRegistryInItsLayout)
{
    CScratchKey scratch;
    // The empty path opens the scratch key itself, so Save puts "Schedule" right below it.
    auto settingsKey = OpenRegistryKey(scratch.key, "", false);
    ASSERT_NE(settingsKey, nullptr);
    CSchedule schedule;
    CScheduleEntry named;
    named.EventType = EventOnce;
    named.TimeOnce = CScheduleTime(7, 30, 1);
    named.CheckAllMailSystems = 0;
    named.AddAccount("Work");
    // A name of 59 characters, which must come back whole: it is compared after loading.
    named.AddAccount(std::string(59, 'n').c_str());
    // The default entry is appended first, so its values are looked up in "Schedule\1" and those
    // of the named entry in "Schedule\2".
    schedule.Append(CScheduleEntry());
    schedule.Append(named);
    schedule.CheckOnStart = 1;
    ASSERT_TRUE(schedule.Save(*settingsKey, g_activityLog));

    EXPECT_EQ(StoredType(scratch.key, "Schedule", "Count"), static_cast<DWORD>(REG_DWORD));
    EXPECT_EQ(StoredType(scratch.key, "Schedule", "CheckOnStart"), static_cast<DWORD>(REG_DWORD));
    EXPECT_EQ(StoredType(scratch.key, "Schedule\\1", "TimeStopAM"), static_cast<DWORD>(REG_DWORD));
    EXPECT_EQ(StoredType(scratch.key, "Schedule\\2", "Accounts"), static_cast<DWORD>(REG_DWORD));
    EXPECT_EQ(StoredType(scratch.key, "Schedule\\2\\Account1", "Name"), static_cast<DWORD>(REG_SZ));
    // Save may use other keys while it works, but once it has returned "Schedule" must be the only
    // one.
    EXPECT_EQ(settingsKey->SubkeyNames(), std::vector<std::string>{"Schedule"}) << "no journal is left";

    // Loaded into an empty schedule, so that what is compared can only come from the registry.
    CSchedule loaded;
    loaded.Load(*settingsKey, g_activityLog);
    EXPECT_EQ(loaded.CheckOnStart, 1);
    ASSERT_NE(loaded.First(), nullptr);
    const CScheduleEntry* second = loaded.First()->Next();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->TimeOnce, named.TimeOnce);
    ASSERT_EQ(second->Accounts.GetCount(), 2u);
    EXPECT_STREQ(second->AccountName(1), named.AccountName(1));
    // Ends the list after two entries, as many as were appended.
    EXPECT_EQ(second->Next(), nullptr);
}

} // namespace
