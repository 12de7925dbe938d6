// The registry functions on handles, each test in a key of its own. The typed
// reads and writes meet their cases in SettingsStoreTest.
#include "settings/Registry.h"

#include "tests/win/RegistryScratch.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{

// The defaults describe a value that is not there, so a test that asks for the type of a missing
// value compares against REG_NONE and fails.
struct CRawValue
{
    bool present = false;
    DWORD type = REG_NONE;
    std::string data;
};

// Reads with the registry API itself, so that what the functions under test wrote is judged
// without their own reading code. A value over 512 bytes makes the query fail and counts as not
// present.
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

// Stores the bytes as given: for REG_SZ the caller must include the closing null in data. A failed
// ASSERT_EQ leaves only this helper, so the test is marked failed but its next lines still run.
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
    // Neither "a" nor "a\b" exists yet, and this failed call must not create them: the next one
    // without create fails as well.
    EXPECT_EQ(OpenKey(scratch.key, "a\\b", FALSE, &error), nullptr);
    EXPECT_EQ(error, ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(OpenKey(scratch.key, "a\\b", FALSE), nullptr);

    // Creates three levels in one call, as "a" and "a\b" are still missing.
    HKEY created = OpenKey(scratch.key, "a\\b\\c", TRUE, &error);
    ASSERT_NE(created, nullptr);
    EXPECT_TRUE(WriteDword(created, "Number", 3)) << "opened without the right to set values";
    RegCloseKey(created);

    // A marker that a stored ERROR_SUCCESS, which is 0, would overwrite.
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
    // Six bytes: the five letters and the closing null.
    SetRaw(scratch.key, "Face", REG_SZ, std::string("Arial", 6));
    LOGFONTA font;
    // Fills the structure with a pattern so that a field ReadFont leaves alone shows. The memcmp
    // below also covers the bytes of lfFaceName after the null, so these must be zeroed too.
    std::memset(&font, 0x5A, sizeof font);
    ASSERT_TRUE(ReadFont(scratch.key, font));
    LOGFONTA expected{};
    std::strcpy(expected.lfFaceName, "Arial");
    EXPECT_EQ(std::memcmp(&font, &expected, sizeof font), 0);
}

TEST_F(RegistryTest, ReadFontWithoutFaceFailsButTakesTheNumbers)
{
    // -13 is stored as 0xFFFFFFF3 and must come back with its sign.
    SetNumber(scratch.key, "Height", static_cast<std::uint32_t>(-13));
    SetNumber(scratch.key, "Italic", 0x0101);
    LOGFONTA font;
    std::memset(&font, 0x5A, sizeof font);
    EXPECT_FALSE(ReadFont(scratch.key, font));
    EXPECT_EQ(font.lfHeight, -13);
    EXPECT_EQ(font.lfItalic, 1) << "only the low byte of the number";
    // No "Weight" is stored, so the field must be zeroed and not keep the 0x5A pattern.
    EXPECT_EQ(font.lfWeight, 0);
    EXPECT_STREQ(font.lfFaceName, "");
}

TEST_F(RegistryTest, ReadFontRejectsAFaceLongerThanTheDescriptionHolds)
{
    // With its null the face takes 41 bytes, and lfFaceName has room for 32. It must be refused
    // and left empty, not cut short.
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

    // Left uninitialized on purpose of the comparison: it can match only if ReadFont sets all
    // bytes of the structure.
    LOGFONTA back;
    ASSERT_TRUE(ReadFont(scratch.key, back));
    EXPECT_EQ(std::memcmp(&back, &font, sizeof font), 0);
}

} // namespace
