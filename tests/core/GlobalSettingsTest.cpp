// The global values of the settings key, on the store in memory.
#include "settings/GlobalSettings.h"

#include "settings/MemoryStore.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{

// The four bytes of number as they lie in memory. The length is given explicitly because zero
// bytes count: Bytes(1) has four characters, three of them zero, and a plain C string would stop
// at the first zero.
std::string Bytes(std::uint32_t number)
{
    return std::string(reinterpret_cast<const char*>(&number), sizeof number);
}

// g_settings is one global object shared by the tests of the process. It is put back to its
// defaults before and after each test, so that no test sees values left by another and none leaks
// into other suites.
class GlobalSettingsTest : public testing::Test
{
  protected:
    void SetUp() override { g_settings = CGlobalSettings{}; }
    void TearDown() override { g_settings = CGlobalSettings{}; }

    // The stored bytes; empty when the value is missing.
    std::string Stored(const char* name) const
    {
        std::uint32_t type = 0;
        std::vector<unsigned char> data;
        // The type is fetched but not compared, so callers check the bytes alone. A text includes
        // its terminator, which is why the expected texts below are built with an explicit length,
        // such as 5 for "1.00".
        if (!key->QueryValue(name, type, data))
            return "";
        return std::string(data.begin(), data.end());
    }

    // A failed ASSERT_TRUE leaves only this helper. The calling test is marked as failed but runs
    // on.
    void StoreNumber(const char* name, std::uint32_t number) { ASSERT_TRUE(WriteDword(*key, name, number)); }
    void StoreText(const char* name, const char* text) { ASSERT_TRUE(WriteString(*key, name, text)); }

    // Imitates a new start of the program on the same stored key. Without the reset, a value that
    // loading skips would still hold what the test had put there, and the check would pass for the
    // wrong reason.
    void StartAgain()
    {
        g_settings = CGlobalSettings{};
        LoadGlobalSettings(*key);
    }

    // Must stay ahead of key: members are initialised in the order of their declaration, and key
    // is taken from store. They are destroyed in reverse order, so the key goes before its store.
    CMemoryStore store;
    std::unique_ptr<CSettingsKey> key = store.Root();
};

TEST_F(GlobalSettingsTest, EmptySettingsAreTheOldestLayoutWithoutTheMoviePlayer)
{
    LoadGlobalSettings(*key);
    EXPECT_EQ(g_settings.UseVintrel, 0u);
    EXPECT_EQ(g_settings.VintrelerSize, 0u);
    EXPECT_EQ(g_settings.VintrelerBlankScreen, 0u);
    EXPECT_EQ(g_settings.VintrelerOnTop, 0u);
    EXPECT_EQ(g_settings.VintrelerAction, 1u);
    EXPECT_EQ(g_settings.VintrelerSpeed, 1.0);
    EXPECT_EQ(g_settings.LastPropPage, 0u);
    EXPECT_EQ(g_settings.SocketTimeoutSecs, 60u);

    SaveGlobalSettings(*key);
    EXPECT_EQ(Stored("Schema"), Bytes(200));
    EXPECT_EQ(Stored("VintrelerSpeed"), std::string("1.00", 5));

    // The save above has stored Schema 200, so the size is now read. In an empty key the same
    // value would be ignored, as the case "none_stored" below shows.
    StoreNumber("VintrelerSize", 2);
    StartAgain();
    EXPECT_EQ(g_settings.VintrelerSize, 2u) << "a saved profile has the current layout";
}

struct CSchemaCase
{
    const char* name;
    std::uint32_t schema; // 0: none stored
    bool usesMoviePlayerValues;
};

// The fixture is already a testing::Test, so only the parameter interface is added. TestWithParam
// would bring in a second Test base.
class SchemaTest : public GlobalSettingsTest, public testing::WithParamInterface<CSchemaCase>
{
};

TEST_P(SchemaTest, DecidesWhetherTheMoviePlayerValuesAreRead)
{
    const CSchemaCase& c = GetParam();
    // Zero leaves the value missing altogether instead of storing a 0.
    if (c.schema != 0)
        StoreNumber("Schema", c.schema);
    // The numbers and the text stored here all differ from what an empty key loads, so a value
    // that was read can be told from one that was ignored.
    StoreNumber("UseVintrel", 1);
    StoreNumber("VintrelerSize", 3);
    StoreNumber("VintrelerBlankScreen", 1);
    StoreNumber("VintrelerOnTop", 1);
    StoreNumber("VintrelerAction", 2);
    StoreText("VintrelerSpeed", "2.25");
    StoreNumber("LastPropPage", 4);

    LoadGlobalSettings(*key);
    EXPECT_EQ(g_settings.LastPropPage, 4u) << "read whatever the layout";
    // Starts from the defaults, so for an older layout the comparisons below demand that loading
    // left these values untouched.
    CGlobalSettings expected;
    if (c.usesMoviePlayerValues)
    {
        expected.VintrelerSize = 3;
        expected.VintrelerBlankScreen = 1;
        expected.VintrelerOnTop = 1;
        expected.VintrelerAction = 2;
        expected.VintrelerSpeed = 2.25;
    }
    EXPECT_EQ(g_settings.UseVintrel, c.usesMoviePlayerValues ? 1u : 0u);
    EXPECT_EQ(g_settings.VintrelerSize, expected.VintrelerSize);
    EXPECT_EQ(g_settings.VintrelerBlankScreen, expected.VintrelerBlankScreen);
    EXPECT_EQ(g_settings.VintrelerOnTop, expected.VintrelerOnTop);
    EXPECT_EQ(g_settings.VintrelerAction, expected.VintrelerAction);
    EXPECT_EQ(g_settings.VintrelerSpeed, expected.VintrelerSpeed);
}

// 169 and 170 stand on the two sides of the limit: the movie player values count from layout 170
// on. The name of the case becomes part of the test's name, so it may hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, SchemaTest,
                         testing::Values(CSchemaCase{"none_stored", 0, false},
                                         CSchemaCase{"s155", 155, false}, CSchemaCase{"s169", 169, false},
                                         CSchemaCase{"s170", 170, true}, CSchemaCase{"s200", 200, true}),
                         [](const testing::TestParamInfo<CSchemaCase>& param) { return param.param.name; });

TEST_F(GlobalSettingsTest, SocketTimeoutOutsideItsRangeKeepsTheDefault)
{
    const struct
    {
        // The accepted range is 1 to 3600, with both ends included. 0 and 3601 lie just outside it
        // and give the default of 60.
        std::uint32_t stored;
        std::uint32_t loaded;
    } cases[] = {{0, 60}, {1, 1}, {3600, 3600}, {3601, 60}, {0xFFFFFFFF, 60}};
    for (const auto& c : cases)
    {
        StoreNumber("SocketTimeoutSecs", c.stored);
        // Needed in each round: after the case 3600, a rejected 3601 would otherwise leave 3600 in
        // place instead of showing the default.
        StartAgain();
        EXPECT_EQ(g_settings.SocketTimeoutSecs, c.loaded) << "stored " << c.stored;
    }
}

TEST_F(GlobalSettingsTest, SpeedTextRoundTrips)
{
    // Without a current layout number the speed text would not be read at all.
    StoreNumber("Schema", 200);
    StoreText("VintrelerSpeed", "1.50");
    LoadGlobalSettings(*key);
    EXPECT_EQ(g_settings.VintrelerSpeed, 1.5);
    SaveGlobalSettings(*key);
    EXPECT_EQ(Stored("VintrelerSpeed"), std::string("1.50", 5));
}

TEST_F(GlobalSettingsTest, EveryWrittenValueIsReadBack)
{
    g_settings.LastPropPage = 3;
    g_settings.ShowEachError = 1;
    g_settings.LogOnlyErrors = LogTroubleshooting;
    g_settings.UseVintrel = 1;
    g_settings.VintrelerSize = 2;
    g_settings.VintrelerBlankScreen = 1;
    g_settings.VintrelerOnTop = 1;
    g_settings.VintrelerAction = 0;
    // Two decimals hold this speed without loss, and 0.75 is exact in binary, so the comparison
    // after reloading can ask for equality.
    g_settings.VintrelerSpeed = 0.75;
    g_settings.SocketTimeoutSecs = 15;
    std::strcpy(g_settings.ExtraCaFile, "C:\\certs\\company-ca.pem");
    const CGlobalSettings saved = g_settings;
    SaveGlobalSettings(*key);

    StartAgain();
    EXPECT_EQ(g_settings.LastPropPage, saved.LastPropPage);
    EXPECT_EQ(g_settings.ShowEachError, saved.ShowEachError);
    EXPECT_EQ(g_settings.LogOnlyErrors, saved.LogOnlyErrors);
    EXPECT_EQ(g_settings.UseVintrel, saved.UseVintrel);
    EXPECT_EQ(g_settings.VintrelerSize, saved.VintrelerSize);
    EXPECT_EQ(g_settings.VintrelerBlankScreen, saved.VintrelerBlankScreen);
    EXPECT_EQ(g_settings.VintrelerOnTop, saved.VintrelerOnTop);
    EXPECT_EQ(g_settings.VintrelerAction, saved.VintrelerAction);
    EXPECT_EQ(g_settings.VintrelerSpeed, saved.VintrelerSpeed);
    EXPECT_EQ(g_settings.SocketTimeoutSecs, saved.SocketTimeoutSecs);
    EXPECT_STREQ(g_settings.ExtraCaFile, saved.ExtraCaFile);
}

TEST_F(GlobalSettingsTest, AdministratorValuesAreReadButNeverWritten)
{
    StoreNumber("LockMailboxSetup", 1);
    LoadGlobalSettings(*key);
    EXPECT_EQ(g_settings.LockMailboxSetup, 1u);
    EXPECT_EQ(g_settings.DisableExitAndSuspend, 0u);

    g_settings.LockMailboxSetup = 0;
    g_settings.DisableExitAndSuspend = 1;
    // Memory and store disagree on both values by now, so a save that wrote either of them would
    // show: the stored 1 would turn into 0, or the missing value would appear.
    for (int save = 0; save < 3; ++save)
        SaveGlobalSettings(*key);
    EXPECT_EQ(Stored("LockMailboxSetup"), Bytes(1));
    EXPECT_EQ(Stored("DisableExitAndSuspend"), "");

    // 7 comes back as 7: loading does not reduce the value to 0 or 1.
    StoreNumber("DisableExitAndSuspend", 7);
    StartAgain();
    EXPECT_EQ(g_settings.LockMailboxSetup, 1u);
    EXPECT_EQ(g_settings.DisableExitAndSuspend, 7u);
}

} // namespace
