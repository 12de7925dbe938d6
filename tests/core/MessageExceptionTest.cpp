#include "protocols/MessageException.h"

#include <gtest/gtest.h>

#include <string>

struct MessageExceptionCase
{
    std::int32_t code;
    const char* text;
    const char* message;
};

class MessageExceptionTest : public testing::TestWithParam<MessageExceptionCase>
{
};

TEST_P(MessageExceptionTest, TakesTheTextOfItsCodeWhenGivenNone)
{
    const CMessageException exception(GetParam().code, GetParam().text);
    EXPECT_EQ(exception.code, GetParam().code);
    EXPECT_STREQ(exception.message, GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(Cases, MessageExceptionTest,
                         testing::Values(MessageExceptionCase{1, nullptr, "POP3 Login Error"},
                                         MessageExceptionCase{2, "", "General POP3 Error"},
                                         MessageExceptionCase{3, nullptr, "IMap4 Login Error"},
                                         MessageExceptionCase{4, nullptr, "General IMap4 Error"},
                                         MessageExceptionCase{5, nullptr, "Mapi Login Error"},
                                         MessageExceptionCase{6, nullptr, "General Mapi Error"},
                                         MessageExceptionCase{0, nullptr, "Unknown Error"},
                                         MessageExceptionCase{7, "", "Unknown Error"},
                                         MessageExceptionCase{1, "POP3 Login Error: refused.",
                                                              "POP3 Login Error: refused."}));

TEST(MessageExceptionTextTest, CutsALongTextToTheArray)
{
    const std::string text(600, 'm');
    const CMessageException exception(1, text.c_str());
    EXPECT_EQ(std::string(exception.message), text.substr(0, 511));
}
