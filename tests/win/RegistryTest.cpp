// The registry functions and the global values, each test in a key of its own.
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

// A value to store before the read; a type of REG_NONE stores nothing.
struct CStoredValue
{
    DWORD type;
    std::string data;
};

const CStoredValue kMissing{REG_NONE, ""};

void Store(HKEY key, const char* name, const CStoredValue& stored)
{
    if (stored.type != REG_NONE)
        SetRaw(key, name, stored.type, stored.data);
}

struct CReadStringCase
{
    const char* label;
    CStoredValue stored;
    DWORD bufferSize;
    const char* expected; // null: the read fails and leaves the buffer as it was
};

void PrintTo(const CReadStringCase& c, std::ostream* out)
{
    *out << c.label;
}

class ReadStringTest : public RegistryTest, public testing::WithParamInterface<CReadStringCase>
{
};

TEST_P(ReadStringTest, ReadsATerminatedTextOrLeavesTheBuffer)
{
    const CReadStringCase& c = GetParam();
    Store(scratch.key, "Text", c.stored);

    // The preset text, then guard bytes that must survive any read.
    char buffer[64];
    std::memset(buffer, '#', sizeof buffer);
    std::memcpy(buffer, "old", 4);
    char before[sizeof buffer];
    std::memcpy(before, buffer, sizeof buffer);

    const BOOL ok = ReadString(scratch.key, "Text", buffer, c.bufferSize);
    if (c.expected == nullptr)
    {
        EXPECT_FALSE(ok);
        EXPECT_EQ(std::memcmp(buffer, before, sizeof buffer), 0) << "the buffer changed";
        return;
    }
    EXPECT_TRUE(ok);
    EXPECT_STREQ(buffer, c.expected);
    EXPECT_EQ(std::memcmp(buffer + c.bufferSize, before + c.bufferSize, sizeof buffer - c.bufferSize), 0)
        << "written past the buffer";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReadStringTest,
    testing::Values(
        CReadStringCase{"missing", kMissing, 8, nullptr},
        CReadStringCase{"short text", {REG_SZ, std::string("abc", 4)}, 8, "abc"},
        CReadStringCase{"empty text", {REG_SZ, std::string("", 1)}, 8, ""},
        CReadStringCase{
            "text and terminator fill the buffer", {REG_SZ, std::string("abcdefg", 8)}, 8, "abcdefg"},
        CReadStringCase{"one byte too long", {REG_SZ, std::string("abcdefgh", 9)}, 8, nullptr},
        CReadStringCase{"unterminated, room for the terminator", {REG_SZ, "abc"}, 8, "abc"},
        CReadStringCase{"unterminated, filling the buffer", {REG_SZ, "abcdefgh"}, 8, nullptr},
        CReadStringCase{"binary filling the buffer", {REG_BINARY, "abcdefgh"}, 8, nullptr},
        CReadStringCase{"binary with a zero inside", {REG_BINARY, std::string("ab\0cd", 5)}, 8, "ab"},
        CReadStringCase{"number as text", {REG_DWORD, Bytes(0x00636261)}, 8, "abc"},
        CReadStringCase{"number without a zero byte", {REG_DWORD, Bytes(0x64636261)}, 8, "abcd"},
        CReadStringCase{"number filling a 4-byte buffer", {REG_DWORD, Bytes(0x64636261)}, 4, nullptr},
        CReadStringCase{"empty text into one byte", {REG_SZ, std::string("", 1)}, 1, ""},
        CReadStringCase{"no buffer at all", {REG_SZ, std::string("", 1)}, 0, nullptr}));

struct CReadDwordCase
{
    const char* label;
    CStoredValue stored;
    bool ok;
    std::uint32_t expected;
};

void PrintTo(const CReadDwordCase& c, std::ostream* out)
{
    *out << c.label;
}

class ReadDwordTest : public RegistryTest, public testing::WithParamInterface<CReadDwordCase>
{
};

constexpr std::uint32_t kPreset = 0xA5A5A5A5;

TEST_P(ReadDwordTest, TakesExactlyFourBytesOrKeepsThePreset)
{
    const CReadDwordCase& c = GetParam();
    Store(scratch.key, "Number", c.stored);
    std::uint32_t value = kPreset;
    EXPECT_EQ(ReadDword(scratch.key, "Number", value) != FALSE, c.ok);
    EXPECT_EQ(value, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReadDwordTest,
    testing::Values(CReadDwordCase{"missing", kMissing, false, kPreset},
                    CReadDwordCase{"number", {REG_DWORD, Bytes(42)}, true, 42},
                    CReadDwordCase{"zero", {REG_DWORD, Bytes(0)}, true, 0},
                    CReadDwordCase{"all bits", {REG_DWORD, Bytes(0xFFFFFFFF)}, true, 0xFFFFFFFF},
                    CReadDwordCase{"four bytes of another type", {REG_BINARY, Bytes(7)}, true, 7},
                    CReadDwordCase{"four-byte text", {REG_SZ, std::string("abc", 4)}, true, 0x00636261},
                    CReadDwordCase{"longer text", {REG_SZ, std::string("12345678", 9)}, false, kPreset},
                    CReadDwordCase{"two bytes", {REG_BINARY, std::string("\x01\x02", 2)}, false, kPreset},
                    CReadDwordCase{"empty", {REG_BINARY, ""}, false, kPreset}));

TEST_F(RegistryTest, WriteStringStoresTheTextWithItsTerminator)
{
    ASSERT_TRUE(WriteString(scratch.key, "Text", "hello"));
    const CRawValue value = Raw(scratch.key, "Text");
    EXPECT_EQ(value.type, static_cast<DWORD>(REG_SZ));
    EXPECT_EQ(value.data, std::string("hello", 6));

    ASSERT_TRUE(WriteString(scratch.key, "Empty", ""));
    EXPECT_EQ(Raw(scratch.key, "Empty").data, std::string("", 1));
}

TEST_F(RegistryTest, WriteDwordStoresFourBytes)
{
    ASSERT_TRUE(WriteDword(scratch.key, "Number", 0x12345678));
    const CRawValue value = Raw(scratch.key, "Number");
    EXPECT_EQ(value.type, static_cast<DWORD>(REG_DWORD));
    EXPECT_EQ(value.data, Bytes(0x12345678));
}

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
