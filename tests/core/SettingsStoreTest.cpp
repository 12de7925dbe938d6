// The typed reads and writes and what every store's keys promise, on the
// store of TestStore.h: the same cases for the store in memory and for real
// registry values.
#include "settings/SettingsStore.h"

#include "tests/core/TestStore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace
{

// The number's bytes in the machine's own order. On a little-endian machine 0x00636261 becomes 61
// 62 63 00, the text "abc" with its terminator, which the cases below rely on.
std::string Bytes(std::uint32_t number)
{
    return std::string(reinterpret_cast<const char*>(&number), sizeof number);
}

// A value to store before the read; a type of 0 stores nothing.
struct CStoredValue
{
    std::uint32_t type;
    std::string data;
};

// Serves in both directions: Store writes nothing for it, and Stored returns it when the value
// cannot be read, so a type of 0 means absent.
const CStoredValue kMissing{0, ""};

// A failed ASSERT leaves only this helper, not the test that called it, though the test is still
// marked as failed.
void Store(CSettingsKey& key, const char* name, const CStoredValue& stored)
{
    if (stored.type == 0)
        return;
    ASSERT_TRUE(key.SetValue(name, stored.type, stored.data.data(), stored.data.size()));
}

CStoredValue Stored(const CSettingsKey& key, const char* name)
{
    std::uint32_t type = 0;
    std::vector<unsigned char> data;
    if (!key.QueryValue(name, type, data))
        return kMissing;
    return {type, std::string(data.begin(), data.end())};
}

class SettingsStoreTest : public testing::Test
{
  protected:
    // Must stay declared before key, whose initializer calls it. GoogleTest builds a new fixture
    // for each test, so every test has its own CTestStoreKey.
    CTestStoreKey store;
    CSettingsKey& key = store.Key();
};

struct CReadStringCase
{
    const char* label;
    CStoredValue stored;
    std::size_t bufferSize;
    const char* expected; // null: the read fails and leaves the buffer as it was
};

// GoogleTest finds this by argument-dependent lookup and shows the label for a failing case
// instead of the struct's raw bytes.
void PrintTo(const CReadStringCase& c, std::ostream* out)
{
    *out << c.label;
}

class ReadStringTest : public SettingsStoreTest, public testing::WithParamInterface<CReadStringCase>
{
};

TEST_P(ReadStringTest, ReadsATerminatedTextOrLeavesTheBuffer)
{
    const CReadStringCase& c = GetParam();
    Store(key, "Text", c.stored);

    // The preset text, then guard bytes that must survive any read.
    char buffer[64];
    std::memset(buffer, '#', sizeof buffer);
    // Four bytes, so that the terminator of "old" is copied too.
    std::memcpy(buffer, "old", 4);
    char before[sizeof buffer];
    std::memcpy(before, buffer, sizeof buffer);

    // The function is told a size smaller than the real 64 bytes, so a write past the limit lands
    // in the guard bytes, where it is seen, and not in foreign memory.
    const bool ok = ReadString(key, "Text", buffer, c.bufferSize);
    if (c.expected == nullptr)
    {
        // On failure all 64 bytes are compared, so even a partial copy or a cleared first byte
        // shows.
        EXPECT_FALSE(ok);
        EXPECT_EQ(std::memcmp(buffer, before, sizeof buffer), 0) << "the buffer changed";
        return;
    }
    EXPECT_TRUE(ok);
    EXPECT_STREQ(buffer, c.expected);
    // With a size of 8 this compares the 56 bytes from offset 8 on.
    EXPECT_EQ(std::memcmp(buffer + c.bufferSize, before + c.bufferSize, sizeof buffer - c.bufferSize), 0)
        << "written past the buffer";
}

// The explicit lengths count the terminator: std::string("abc", 4) is three letters and a zero.
// The limit is on stored bytes, plus one if no zero is among them. In a buffer of 8, "abcdefg"
// with its zero fits exactly, while eight letters without a zero fail for want of room. Nine bytes
// fail even with a zero at the third place, because the whole value must fit, not just the text
// before the zero.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadStringTest,
    testing::Values(
        CReadStringCase{"missing", kMissing, 8, nullptr},
        CReadStringCase{"short text", {StoredText, std::string("abc", 4)}, 8, "abc"},
        CReadStringCase{"empty text", {StoredText, std::string("", 1)}, 8, ""},
        CReadStringCase{
            "text and terminator fill the buffer", {StoredText, std::string("abcdefg", 8)}, 8, "abcdefg"},
        CReadStringCase{"one byte too long", {StoredText, std::string("abcdefgh", 9)}, 8, nullptr},
        CReadStringCase{"unterminated, room for the terminator", {StoredText, "abc"}, 8, "abc"},
        CReadStringCase{"unterminated, filling the buffer", {StoredText, "abcdefgh"}, 8, nullptr},
        CReadStringCase{"binary filling the buffer", {StoredBinary, "abcdefgh"}, 8, nullptr},
        CReadStringCase{"binary with a zero inside", {StoredBinary, std::string("ab\0cd", 5)}, 8, "ab"},
        CReadStringCase{
            "binary too long for the buffer", {StoredBinary, std::string("ab\0cdefgh", 9)}, 8, nullptr},
        CReadStringCase{"number as text", {StoredNumber, Bytes(0x00636261)}, 8, "abc"},
        CReadStringCase{"number without a zero byte", {StoredNumber, Bytes(0x64636261)}, 8, "abcd"},
        CReadStringCase{"number filling a 4-byte buffer", {StoredNumber, Bytes(0x64636261)}, 4, nullptr},
        CReadStringCase{"long text", {StoredText, std::string(300, 'x') + '\0'}, 8, nullptr},
        CReadStringCase{"empty text into one byte", {StoredText, std::string("", 1)}, 1, ""},
        CReadStringCase{"no buffer at all", {StoredText, std::string("", 1)}, 0, nullptr}));

struct CReadDwordCase
{
    const char* label;
    CStoredValue stored;
    bool ok;
    // For a failing case this is kPreset: the variable must come back untouched.
    std::uint32_t expected;
};

void PrintTo(const CReadDwordCase& c, std::ostream* out)
{
    *out << c.label;
}

class ReadDwordTest : public SettingsStoreTest, public testing::WithParamInterface<CReadDwordCase>
{
};

// Differs from every number stored in the cases, so a failed read that clears or overwrites the
// variable is noticed.
constexpr std::uint32_t kPreset = 0xA5A5A5A5;

// Length decides and type does not: four bytes of binary or text are taken as a number, while two,
// nine or no bytes are refused.
TEST_P(ReadDwordTest, TakesExactlyFourBytesOrKeepsThePreset)
{
    const CReadDwordCase& c = GetParam();
    Store(key, "Number", c.stored);
    std::uint32_t value = kPreset;
    EXPECT_EQ(ReadDword(key, "Number", value), c.ok);
    EXPECT_EQ(value, c.expected);
}

// The text "abc" with its terminator is four bytes long, 61 62 63 00, and so reads as 0x00636261
// on a little-endian machine.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadDwordTest,
    testing::Values(CReadDwordCase{"missing", kMissing, false, kPreset},
                    CReadDwordCase{"number", {StoredNumber, Bytes(42)}, true, 42},
                    CReadDwordCase{"zero", {StoredNumber, Bytes(0)}, true, 0},
                    CReadDwordCase{"all bits", {StoredNumber, Bytes(0xFFFFFFFF)}, true, 0xFFFFFFFF},
                    CReadDwordCase{"four bytes of another type", {StoredBinary, Bytes(7)}, true, 7},
                    CReadDwordCase{"four-byte text", {StoredText, std::string("abc", 4)}, true, 0x00636261},
                    CReadDwordCase{"longer text", {StoredText, std::string("12345678", 9)}, false, kPreset},
                    CReadDwordCase{"two bytes", {StoredBinary, std::string("\x01\x02", 2)}, false, kPreset},
                    CReadDwordCase{"empty", {StoredBinary, ""}, false, kPreset}));

TEST_F(SettingsStoreTest, WritesStoreTextWithItsTerminatorAndNumbersInFourBytes)
{
    ASSERT_TRUE(WriteString(key, "Text", "hello"));
    EXPECT_EQ(Stored(key, "Text").type, StoredText);
    // Six bytes: five letters and the terminator. The empty text below likewise stores one zero
    // byte, not an empty value.
    EXPECT_EQ(Stored(key, "Text").data, std::string("hello", 6));
    ASSERT_TRUE(WriteString(key, "Empty", ""));
    EXPECT_EQ(Stored(key, "Empty").data, std::string("", 1));

    ASSERT_TRUE(WriteDword(key, "Number", 0x12345678));
    EXPECT_EQ(Stored(key, "Number").type, StoredNumber);
    EXPECT_EQ(Stored(key, "Number").data, Bytes(0x12345678));

    ASSERT_TRUE(WriteNumber(key, "Signed", -2));
    // Negative numbers are stored in two's complement, so -2 is 0xFFFFFFFE, and ReadNumber has to
    // bring the sign back.
    EXPECT_EQ(Stored(key, "Signed").data, Bytes(0xFFFFFFFE));
    std::int32_t number = 0;
    ASSERT_TRUE(ReadNumber(key, "Signed", number));
    EXPECT_EQ(number, -2);
}

TEST_F(SettingsStoreTest, ReadTextTakesATextThatFillsTheField)
{
    char field[8] = "old";
    ASSERT_TRUE(WriteString(key, "Text", "1234567"));
    EXPECT_TRUE(ReadText(key, "Text", field));
    EXPECT_STREQ(field, "1234567");
    // Eight characters need nine bytes with the terminator, one more than the field has. The read
    // fails and the field keeps the text of the earlier read.
    ASSERT_TRUE(WriteString(key, "Text", "12345678"));
    EXPECT_FALSE(ReadText(key, "Text", field));
    EXPECT_STREQ(field, "1234567");
}

TEST_F(SettingsStoreTest, OpenSubkeyCreatesThePathOnlyWhenAsked)
{
    // Also shows that a failed open creates nothing by itself: the path appears only with the next
    // call, which makes all three levels at once.
    EXPECT_EQ(key.OpenSubkey("a\\b", false), nullptr);
    auto created = key.OpenSubkey("a\\b\\c", true);
    ASSERT_NE(created, nullptr);
    ASSERT_TRUE(WriteDword(*created, "Number", 3));

    auto opened = key.OpenSubkey("a\\b\\c", false);
    ASSERT_NE(opened, nullptr);
    std::uint32_t number = 0;
    EXPECT_TRUE(ReadDword(*opened, "Number", number));
    EXPECT_EQ(number, 3u);
    // Adds a fourth level under c, which, like b and c, must not appear in the list of direct
    // subkeys.
    EXPECT_NE(opened->OpenSubkey("d", true), nullptr);
    EXPECT_EQ(key.SubkeyNames(), std::vector<std::string>{"a"}) << "only the direct subkeys";
}

// The long name guards against an implementation that cuts names at a fixed buffer. The subkey
// must not be listed among the values, and the names are sorted first because their order is not
// part of what is checked.
TEST_F(SettingsStoreTest, ValueNamesListEveryValueOfTheKey)
{
    const std::string longName(300, 'v');
    ASSERT_TRUE(WriteDword(key, "Count", 1));
    ASSERT_TRUE(WriteString(key, longName.c_str(), "text"));
    ASSERT_NE(key.OpenSubkey("Sub", true), nullptr);
    std::vector<std::string> names = key.ValueNames();
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Count", longName}));
}

TEST_F(SettingsStoreTest, NamesOfKeysAndValuesIgnoreCase)
{
    ASSERT_NE(key.OpenSubkey("Schedule\\Account0", true), nullptr);
    auto same = key.OpenSubkey("SCHEDULE\\account0", false);
    ASSERT_NE(same, nullptr);
    ASSERT_TRUE(WriteDword(*same, "Count", 1));
    // Replaces the value written as "Count" instead of adding a second one, so the read in a third
    // spelling finds 2.
    ASSERT_TRUE(WriteDword(*same, "COUNT", 2));
    std::uint32_t count = 0;
    EXPECT_TRUE(ReadDword(*same, "count", count));
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(key.SubkeyNames(), std::vector<std::string>{"Schedule"}) << "the name keeps its first case";
}

TEST_F(SettingsStoreTest, DeletingReportsWhatIsGone)
{
    auto set = key.OpenSubkey("Set", true);
    ASSERT_NE(set, nullptr);
    ASSERT_TRUE(WriteDword(*set, "Count", 1));
    // Gives "1" a child, so that deleting it below has to remove a key that is not empty.
    ASSERT_NE(set->OpenSubkey("1\\Account0", true), nullptr);

    EXPECT_TRUE(set->DeleteValue("Count"));
    EXPECT_EQ(Stored(*set, "Count").type, 0u);
    EXPECT_TRUE(set->DeleteValue("Count")) << "a value never there is gone too";
    EXPECT_TRUE(key.DeleteSubtree("Set\\1"));
    EXPECT_TRUE(set->SubkeyNames().empty());
    EXPECT_TRUE(key.DeleteSubtree("Set\\1")) << "a subtree never there is gone too";
    // Deletes the key while set still holds it open; the path must be gone all the same.
    EXPECT_TRUE(key.DeleteSubtree("Set"));
    EXPECT_EQ(key.OpenSubkey("Set", false), nullptr);
}

// A key object may outlive its place in the store. Reads, writes and creating subkeys through it
// must then fail.
TEST_F(SettingsStoreTest, AKeyOpenedInADeletedSubtreeHoldsNothingMore)
{
    auto inner = key.OpenSubkey("Set\\1", true);
    ASSERT_NE(inner, nullptr);
    ASSERT_TRUE(WriteDword(*inner, "EventType", 0));
    ASSERT_TRUE(key.DeleteSubtree("Set"));

    std::uint32_t number = 7;
    EXPECT_FALSE(ReadDword(*inner, "EventType", number));
    EXPECT_FALSE(WriteDword(*inner, "EventType", 1));
    EXPECT_EQ(inner->OpenSubkey("Account0", true), nullptr);
    // Checked after the failed write and subkey creation, either of which might have recreated the
    // path.
    EXPECT_EQ(key.OpenSubkey("Set", false), nullptr) << "a write through the old key brought it back";
}

} // namespace
