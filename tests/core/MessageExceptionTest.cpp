/*
 * Checks that a message exception carries its code and a text: the one it was given, or the
 * standard text of the code when it was given none. The comparisons are templates shared through a
 * header, used here with CMessageException.
 */
#include "protocols/MessageException.h"

#include "tests/core/CodedExceptionCases.h"

#include <gtest/gtest.h>

class MessageExceptionTest : public testing::TestWithParam<CodedExceptionCase>
{
};

TEST_P(MessageExceptionTest, TakesTheTextOfItsCodeWhenGivenNone)
{
    ExpectCodeAndMessage<CMessageException>(GetParam());
}

// A null and an empty text both count as none. Codes outside 1 to 6, here 0 and 7, give "Unknown
// Error".
INSTANTIATE_TEST_SUITE_P(Cases, MessageExceptionTest,
                         testing::Values(CodedExceptionCase{1, nullptr, "POP3 Login Error"},
                                         CodedExceptionCase{2, "", "General POP3 Error"},
                                         CodedExceptionCase{3, nullptr, "IMap4 Login Error"},
                                         CodedExceptionCase{4, nullptr, "General IMap4 Error"},
                                         CodedExceptionCase{5, nullptr, "Mapi Login Error"},
                                         CodedExceptionCase{6, nullptr, "General Mapi Error"},
                                         CodedExceptionCase{0, nullptr, "Unknown Error"},
                                         CodedExceptionCase{7, "", "Unknown Error"},
                                         CodedExceptionCase{1, "POP3 Login Error: refused.",
                                                            "POP3 Login Error: refused."}));

TEST(MessageExceptionTextTest, CutsALongTextToTheArray)
{
    ExpectLongTextCut<CMessageException>(1, 'm');
}
