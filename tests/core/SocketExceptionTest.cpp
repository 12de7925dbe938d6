/*
 * Checks which text a CSocketException carries for a code and an optional text, through helpers
 * shared with other exception tests.
 */
#include "protocols/SocketException.h"

#include "tests/core/CodedExceptionCases.h"

#include <gtest/gtest.h>

class SocketExceptionTest : public testing::TestWithParam<CodedExceptionCase>
{
};

TEST_P(SocketExceptionTest, TakesTheTextOfItsCodeWhenGivenNone)
{
    ExpectCodeAndMessage<CSocketException>(GetParam());
}

// Null and empty text both count as none given, so the code picks the text. Codes other than 0, 1
// and 2 get the general one, as 3 and -1 show. A given text replaces that of its code, as in the
// last case.
INSTANTIATE_TEST_SUITE_P(Cases, SocketExceptionTest,
                         testing::Values(CodedExceptionCase{0, nullptr, "Socket Connect Error"},
                                         CodedExceptionCase{1, "", "Socket Read Error"},
                                         CodedExceptionCase{2, nullptr, "Socket Write Error"},
                                         CodedExceptionCase{3, nullptr, "General Socket Error"},
                                         CodedExceptionCase{-1, "", "General Socket Error"},
                                         CodedExceptionCase{0, "Unable to connect to server x.",
                                                            "Unable to connect to server x."}));

TEST(SocketExceptionTextTest, CutsALongTextToTheArray)
{
    ExpectLongTextCut<CSocketException>(0, 'h');
}
