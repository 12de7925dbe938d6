/*
 * Checks the record of one mail message: its empty start, its fixed text fields, which cut what is
 * too long, and its uid and text, which are copies on the heap that the record owns. Since the
 * record frees those two, copying it is ruled out at compile time.
 */
#include "protocols/MessageInfo.h"

#include "tests/core/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <type_traits>

namespace
{

static_assert(!std::is_copy_constructible_v<CMessageInfo> && !std::is_copy_assignable_v<CMessageInfo>,
              "a copy would free uid and text twice");
static_assert(std::has_virtual_destructor_v<CMessageInfo>);

// Looks at the whole array, where a string comparison would stop at the first zero.
template <std::size_t size> bool IsAllZero(const char (&field)[size])
{
    for (char c : field)
    {
        if (c != '\0')
            return false;
    }
    return true;
}

TEST(MessageInfoTest, StartsEmptyAndNew)
{
    const CMessageInfo info;
    EXPECT_TRUE(IsAllZero(info.author));
    EXPECT_TRUE(IsAllZero(info.subject));
    EXPECT_TRUE(IsAllZero(info.date));
    EXPECT_TRUE(IsAllZero(info.received));
    EXPECT_TRUE(IsAllZero(info.account));
    EXPECT_EQ(info.uid, nullptr);
    EXPECT_EQ(info.text, nullptr);
    EXPECT_EQ(info.state, 2);
    EXPECT_EQ(info.previousState, 0);
    EXPECT_EQ(info.previewed, 0);
    EXPECT_EQ(info.size, 0);
}

TEST(MessageInfoTest, TextFieldsKeepWhatTheyHold)
{
    // 100 characters are too many for each of the four fields, so every setter has to cut.
    const std::string longText(100, 'a');
    CMessageInfo info;
    info.SetAuthor(longText.c_str());
    info.SetSubject(longText.c_str());
    info.SetReceived(longText.c_str());
    info.SetAccount(longText.c_str());
    EXPECT_EQ(std::string(info.author), longText.substr(0, 49));
    EXPECT_EQ(std::string(info.subject), longText.substr(0, 49));
    EXPECT_EQ(std::string(info.received), longText.substr(0, 20));
    EXPECT_EQ(std::string(info.account), longText.substr(0, 60));

    info.SetAuthor("Ann <ann@example.org>");
    EXPECT_STREQ(info.author, "Ann <ann@example.org>");
}

TEST(MessageInfoTest, DateDropsTheSeconds)
{
    CMessageInfo info;
    // 19 characters go in and the first 16 stay, up to the minute.
    info.SetDate("1998/01/12 09:20:30");
    EXPECT_STREQ(info.date, "1998/01/12 09:20");
    info.SetDate("1998/01/12 09:20");
    EXPECT_STREQ(info.date, "1998/01/12 09:20");
    info.SetDate("");
    EXPECT_STREQ(info.date, "");
}

TEST(MessageInfoTest, UidIsAnOwnedCopy)
{
    char id[] = "1234.abc";
    CMessageInfo info;
    ASSERT_EQ(info.SetUid(id), 1);
    // Changing the source afterwards shows that the record does not point into it.
    id[0] = 'x';
    EXPECT_STREQ(info.uid, "1234.abc");
    // An empty uid is stored as an empty string and not as null.
    ASSERT_EQ(info.SetUid(""), 1);
    EXPECT_STREQ(info.uid, "");
}

// The server's claim of a size sizes nothing: the buffer holds what was read.
TEST(MessageInfoTest, TextIsACopyInABufferOfItsOwnLength)
{
    CMessageInfo info;
    info.size = 100000000;
    ASSERT_EQ(info.SetText("Hello\r\n"), 1);
    EXPECT_STREQ(info.text, "Hello\r\n");
    // The text needs 7 characters and a zero; a buffer made from size would have 100,000,000
    // bytes.
    EXPECT_LT(HeapBlockSize(info.text), 64u);

    ASSERT_EQ(info.SetText(""), 1);
    EXPECT_STREQ(info.text, "");
}

} // namespace
