/*
 * Checks a search that ignores case against a table of texts, words and expected positions, and a
 * copy that cuts its text to the target's size.
 */
#include "base/TextHelpers.h"

#include <gtest/gtest.h>

#include <string>

struct FindCase
{
    const char* text;
    const char* word;
    int position;
};

class FindNoCaseTest : public testing::TestWithParam<FindCase>
{
};

TEST_P(FindNoCaseTest, FindsFirstOccurrenceIgnoringCase)
{
    EXPECT_EQ(FindNoCase(GetParam().text, GetParam().word), GetParam().position);
}

// An empty word is found at 0 in "text" but not in an empty text. "xx ABC abc" gives 3, not 7: the
// first match counts, whatever its case.
INSTANTIATE_TEST_SUITE_P(Cases, FindNoCaseTest,
                         testing::Values(FindCase{"CheckNow", "checknow", 0},
                                         FindCase{"mailbox=accounts", "accounts", 8},
                                         FindCase{"xx ABC abc", "abc", 3}, FindCase{"", "", -1},
                                         FindCase{"", "a", -1}, FindCase{"text", "", 0},
                                         FindCase{"chec", "check", -1}, FindCase{"a check", "check", 2}));

TEST(CopyTextTest, CutsToTheTargetAndTerminates)
{
    char target[4] = {'x', 'x', 'x', 'x'};
    // Three characters and the closing zero fill the four bytes.
    CopyText(target, "abcdef", sizeof target);
    EXPECT_EQ(std::string(target), "abc");
    CopyText(target, "z", sizeof target);
    EXPECT_EQ(std::string(target), "z");
}
