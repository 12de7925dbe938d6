// The registry functions on handles and the global values, each test in a key
// of its own. The typed reads and writes meet their cases in SettingsStoreTest.
#include "settings/Registry.h"
#include "app/Application.h"
#include "settings/GlobalSettings.h"
#include "tests/win/RegistryScratch.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{

struct CRawValue
{
    bool present = false;
    DWORD type = REG_NONE;
    std::string data;
};

CRawValue Raw(HKEY key, const char* name)
{
    CRawValue value;
    char data[512];
    DWORD size = sizeof data;
    value.present = RegQueryValueExA(key, name, nullptr, &value.type, reinterpret_cast<BYTE*>(data), &size) ==
                    ERROR_SUCCESS;
    if (value.present)
        value.data.assign(data, size);
    return value;
}

void SetRaw(HKEY key, const char* name, DWORD type, const std::string& data)
{
    ASSERT_EQ(RegSetValueExA(key, name, 0, type, reinterpret_cast<const BYTE*>(data.data()),
                             static_cast<DWORD>(data.size())),
              ERROR_SUCCESS);
}

void SetNumber(HKEY key, const char* name, std::uint32_t number)
{
    SetRaw(key, name, REG_DWORD, std::string(reinterpret_cast<const char*>(&number), sizeof number));
}

std::string Bytes(std::uint32_t number)
{
    return std::string(reinterpret_cast<const char*>(&number), sizeof number);
}

class RegistryTest : public testing::Test
{
  protected:
    CScratchKey scratch;
};

TEST_F(RegistryTest, WritesToAnInvalidKeyFail)
{
    LOGFONTA font{};
    EXPECT_FALSE(WriteString(nullptr, "Text", "x"));
    EXPECT_FALSE(WriteDword(nullptr, "Number", 1));
    EXPECT_FALSE(WriteFont(nullptr, font));
}

TEST_F(RegistryTest, OpenKeyWithoutCreateFindsOnlyExistingKeys)
{
    LONG error = 0;
    EXPECT_EQ(OpenKey(scratch.key, "a\\b", FALSE, &error), nullptr);
    EXPECT_EQ(error, ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(OpenKey(scratch.key, "a\\b", FALSE), nullptr);

    HKEY created = OpenKey(scratch.key, "a\\b\\c", TRUE, &error);
    ASSERT_NE(created, nullptr);
    EXPECT_TRUE(WriteDword(created, "Number", 3)) << "opened without the right to set values";
    RegCloseKey(created);

    error = 12345;
    HKEY opened = OpenKey(scratch.key, "a\\b\\c", FALSE, &error);
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(error, 12345) << "success must not store an error code";
    std::uint32_t number = 0;
    EXPECT_TRUE(ReadDword(opened, "Number", number));
    EXPECT_EQ(number, 3u);
    HKEY child = OpenKey(opened, "d", TRUE);
    EXPECT_NE(child, nullptr) << "opened without the right to create subkeys";
    RegCloseKey(child);
    RegCloseKey(opened);
}

TEST_F(RegistryTest, ReadFontWithOnlyFaceLeavesEverythingElseZero)
{
    SetRaw(scratch.key, "Face", REG_SZ, std::string("Arial", 6));
    LOGFONTA font;
    std::memset(&font, 0x5A, sizeof font);
    ASSERT_TRUE(ReadFont(scratch.key, font));
    LOGFONTA expected{};
    std::strcpy(expected.lfFaceName, "Arial");
    EXPECT_EQ(std::memcmp(&font, &expected, sizeof font), 0);
}

TEST_F(RegistryTest, ReadFontWithoutFaceFailsButTakesTheNumbers)
{
    SetNumber(scratch.key, "Height", static_cast<std::uint32_t>(-13));
    SetNumber(scratch.key, "Italic", 0x0101);
    LOGFONTA font;
    std::memset(&font, 0x5A, sizeof font);
    EXPECT_FALSE(ReadFont(scratch.key, font));
    EXPECT_EQ(font.lfHeight, -13);
    EXPECT_EQ(font.lfItalic, 1) << "only the low byte of the number";
    EXPECT_EQ(font.lfWeight, 0);
    EXPECT_STREQ(font.lfFaceName, "");
}

TEST_F(RegistryTest, ReadFontRejectsAFaceLongerThanTheDescriptionHolds)
{
    SetRaw(scratch.key, "Face", REG_SZ, std::string(40, 'F') + '\0');
    LOGFONTA font;
    EXPECT_FALSE(ReadFont(scratch.key, font));
    EXPECT_STREQ(font.lfFaceName, "");
}

// The longest face a description holds has 31 characters: it must come back
// whole.
TEST_F(RegistryTest, WriteFontAndReadFontRoundTrip)
{
    LOGFONTA font{};
    font.lfHeight = -16;
    font.lfWeight = FW_BOLD;
    font.lfItalic = 1;
    font.lfUnderline = 1;
    font.lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
    const std::string face(LF_FACESIZE - 1, 'x');
    std::strcpy(font.lfFaceName, face.c_str());
    ASSERT_TRUE(WriteFont(scratch.key, font));
    EXPECT_EQ(Raw(scratch.key, "Height").type, static_cast<DWORD>(REG_DWORD));
    EXPECT_EQ(Raw(scratch.key, "Face").type, static_cast<DWORD>(REG_SZ));

    LOGFONTA back;
    ASSERT_TRUE(ReadFont(scratch.key, back));
    EXPECT_EQ(std::memcmp(&back, &font, sizeof font), 0);
}

// The global values, with HKEY_CURRENT_USER pointed at the test's own key so
// that the default profile's key is the test's too.
class GlobalSettingsTest : public testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_EQ(RegOverridePredefKey(HKEY_CURRENT_USER, scratch.key), ERROR_SUCCESS);
        g_start = ParseCommandLine("");
        g_settings = CGlobalSettings{};
    }

    void TearDown() override
    {
        RegOverridePredefKey(HKEY_CURRENT_USER, nullptr);
        g_start = ParseCommandLine("");
        g_settings = CGlobalSettings{};
    }

    // The settings key of the current profile, created when missing.
    HKEY SettingsKey()
    {
        HKEY key = nullptr;
        RegCreateKeyExA(scratch.key, g_start.settingsKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                        nullptr, &key, nullptr);
        return key;
    }

    CRawValue Stored(const char* name)
    {
        HKEY key = SettingsKey();
        CRawValue value = Raw(key, name);
        RegCloseKey(key);
        return value;
    }

    void StoreNumber(const char* name, std::uint32_t number)
    {
        HKEY key = SettingsKey();
        SetNumber(key, name, number);
        RegCloseKey(key);
    }

    void StoreText(const char* name, const std::string& text)
    {
        HKEY key = SettingsKey();
        SetRaw(key, name, REG_SZ, text + '\0');
        RegCloseKey(key);
    }

    static void StartAgain()
    {
        g_settings = CGlobalSettings{};
        LoadGlobalSettings();
    }

    CScratchKey scratch;
};

TEST_F(GlobalSettingsTest, EmptyRegistryIsTheOldestLayoutWithoutTheMoviePlayer)
{
    LoadGlobalSettings();
    EXPECT_EQ(g_settings.UseVintrel, 0u);
    EXPECT_EQ(g_settings.VintrelerSize, 0u);
    EXPECT_EQ(g_settings.VintrelerBlankScreen, 0u);
    EXPECT_EQ(g_settings.VintrelerOnTop, 0u);
    EXPECT_EQ(g_settings.VintrelerAction, 1u);
    EXPECT_EQ(g_settings.VintrelerSpeed, 1.0);
    EXPECT_EQ(g_settings.LastPropPage, 0u);
    EXPECT_EQ(g_settings.SocketTimeoutSecs, 60u);

    SaveGlobalSettings();
    EXPECT_EQ(Stored("Schema").data, Bytes(200));
    EXPECT_EQ(Stored("VintrelerSpeed").data, std::string("1.00", 5));

    StoreNumber("VintrelerSize", 2);
    StartAgain();
    EXPECT_EQ(g_settings.VintrelerSize, 2u) << "a saved profile has the current layout";
}

struct CSchemaCase
{
    const char* label;
    std::uint32_t schema; // 0: none stored
    bool usesMoviePlayerValues;
};

void PrintTo(const CSchemaCase& c, std::ostream* out)
{
    *out << c.label;
}

class SchemaTest : public GlobalSettingsTest, public testing::WithParamInterface<CSchemaCase>
{
};

TEST_P(SchemaTest, DecidesWhetherTheMoviePlayerValuesAreRead)
{
    const CSchemaCase& c = GetParam();
    if (c.schema != 0)
        StoreNumber("Schema", c.schema);
    StoreNumber("UseVintrel", 1);
    StoreNumber("VintrelerSize", 3);
    StoreNumber("VintrelerBlankScreen", 1);
    StoreNumber("VintrelerOnTop", 1);
    StoreNumber("VintrelerAction", 2);
    StoreText("VintrelerSpeed", "2.25");
    StoreNumber("LastPropPage", 4);

    LoadGlobalSettings();
    EXPECT_EQ(g_settings.LastPropPage, 4u) << "read whatever the layout";
    if (c.usesMoviePlayerValues)
    {
        EXPECT_EQ(g_settings.UseVintrel, 1u);
        EXPECT_EQ(g_settings.VintrelerSize, 3u);
        EXPECT_EQ(g_settings.VintrelerBlankScreen, 1u);
        EXPECT_EQ(g_settings.VintrelerOnTop, 1u);
        EXPECT_EQ(g_settings.VintrelerAction, 2u);
        EXPECT_EQ(g_settings.VintrelerSpeed, 2.25);
    }
    else
    {
        EXPECT_EQ(g_settings.UseVintrel, 0u);
        EXPECT_EQ(g_settings.VintrelerSize, 0u);
        EXPECT_EQ(g_settings.VintrelerBlankScreen, 0u);
        EXPECT_EQ(g_settings.VintrelerOnTop, 0u);
        EXPECT_EQ(g_settings.VintrelerAction, 1u);
        EXPECT_EQ(g_settings.VintrelerSpeed, 1.0);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, SchemaTest,
                         testing::Values(CSchemaCase{"none stored", 0, false}, CSchemaCase{"155", 155, false},
                                         CSchemaCase{"169", 169, false}, CSchemaCase{"170", 170, true},
                                         CSchemaCase{"200", 200, true}));

TEST_F(GlobalSettingsTest, SocketTimeoutOutsideItsRangeKeepsTheDefault)
{
    const struct
    {
        std::uint32_t stored;
        std::uint32_t loaded;
    } cases[] = {{0, 60}, {1, 1}, {3600, 3600}, {3601, 60}, {0xFFFFFFFF, 60}};
    for (const auto& c : cases)
    {
        StoreNumber("SocketTimeoutSecs", c.stored);
        StartAgain();
        EXPECT_EQ(g_settings.SocketTimeoutSecs, c.loaded) << "stored " << c.stored;
    }
}

TEST_F(GlobalSettingsTest, SpeedTextRoundTrips)
{
    StoreNumber("Schema", 200);
    StoreText("VintrelerSpeed", "1.50");
    LoadGlobalSettings();
    EXPECT_EQ(g_settings.VintrelerSpeed, 1.5);
    SaveGlobalSettings();
    EXPECT_EQ(Stored("VintrelerSpeed").data, std::string("1.50", 5));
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
    g_settings.VintrelerSpeed = 0.75;
    g_settings.SocketTimeoutSecs = 15;
    const CGlobalSettings saved = g_settings;
    SaveGlobalSettings();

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
}

TEST_F(GlobalSettingsTest, AdministratorValuesAreReadButNeverWritten)
{
    StoreNumber("LockMailboxSetup", 1);
    LoadGlobalSettings();
    EXPECT_EQ(g_settings.LockMailboxSetup, 1u);
    EXPECT_EQ(g_settings.DisableExitAndSuspend, 0u);

    g_settings.LockMailboxSetup = 0;
    g_settings.DisableExitAndSuspend = 1;
    for (int save = 0; save < 3; ++save)
        SaveGlobalSettings();
    EXPECT_EQ(Stored("LockMailboxSetup").data, Bytes(1));
    EXPECT_FALSE(Stored("DisableExitAndSuspend").present);

    StoreNumber("DisableExitAndSuspend", 7);
    StartAgain();
    EXPECT_EQ(g_settings.LockMailboxSetup, 1u);
    EXPECT_EQ(g_settings.DisableExitAndSuspend, 7u);
}

TEST_F(GlobalSettingsTest, FirstSaveOfAProfileCreatesItsWholePathAndLeavesTheDefaultProfileAlone)
{
    g_start = ParseCommandLine("mailbox=Second");
    HKEY software = nullptr;
    ASSERT_NE(RegOpenKeyExA(scratch.key, "Software", 0, KEY_READ, &software), ERROR_SUCCESS);

    g_settings.LastPropPage = 5;
    SaveGlobalSettings();
    EXPECT_EQ(Stored("Schema").data, Bytes(200));
    EXPECT_EQ(Stored("LastPropPage").data, Bytes(5));

    HKEY defaultProfile = nullptr;
    ASSERT_EQ(RegOpenKeyExA(scratch.key, kBaseSettingsKey, 0, KEY_READ, &defaultProfile), ERROR_SUCCESS);
    DWORD values = 1;
    RegQueryInfoKeyA(defaultProfile, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr,
                     nullptr, nullptr, nullptr);
    RegCloseKey(defaultProfile);
    EXPECT_EQ(values, 0u) << "the profile's save wrote into the default profile";
}

TEST_F(GlobalSettingsTest, AProfileReadsOnlyItsOwnValues)
{
    StoreNumber("LastPropPage", 4);
    g_start = ParseCommandLine("mailbox=Second");
    StoreNumber("ShowEachError", 1);
    LoadGlobalSettings();
    EXPECT_EQ(g_settings.LastPropPage, 0u);
    EXPECT_EQ(g_settings.ShowEachError, 1u);
}

} // namespace
