#include "protocols/SocketException.h"

#include <gtest/gtest.h>

#include <string>

struct SocketExceptionCase
{
    std::int32_t code;
    const char* text;
    const char* message;
};

class SocketExceptionTest : public testing::TestWithParam<SocketExceptionCase>
{
};

TEST_P(SocketExceptionTest, TakesTheTextOfItsCodeWhenGivenNone)
{
    const CSocketException exception(GetParam().code, GetParam().text);
    EXPECT_EQ(exception.code, GetParam().code);
    EXPECT_STREQ(exception.message, GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(Cases, SocketExceptionTest,
                         testing::Values(SocketExceptionCase{0, nullptr, "Socket Connect Error"},
                                         SocketExceptionCase{1, "", "Socket Read Error"},
                                         SocketExceptionCase{2, nullptr, "Socket Write Error"},
                                         SocketExceptionCase{3, nullptr, "General Socket Error"},
                                         SocketExceptionCase{-1, "", "General Socket Error"},
                                         SocketExceptionCase{0, "Unable to connect to server x.",
                                                             "Unable to connect to server x."}));

TEST(SocketExceptionTextTest, CutsALongTextToTheArray)
{
    const std::string text(600, 'h');
    const CSocketException exception(0, text.c_str());
    EXPECT_EQ(std::string(exception.message), text.substr(0, 511));
}
