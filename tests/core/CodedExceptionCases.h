// The checks that every exception of the protocol layer (CCodedException) is
// put through, each with its own codes and texts.
#ifndef QUORBINET_TESTS_CORE_CODEDEXCEPTIONCASES_H
#define QUORBINET_TESTS_CORE_CODEDEXCEPTIONCASES_H

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

struct CodedExceptionCase
{
    std::int32_t code;
    const char* text;
    const char* message;
};

// The exception made from the case's code and text holds that code and the
// case's message.
template <typename Exception> void ExpectCodeAndMessage(const CodedExceptionCase& c)
{
    const Exception exception(c.code, c.text);
    EXPECT_EQ(exception.code, c.code);
    EXPECT_STREQ(exception.message, c.message);
}

// A text longer than the message array is cut to it, terminator included.
template <typename Exception> void ExpectLongTextCut(std::int32_t code, char filler)
{
    const std::string text(600, filler);
    const Exception exception(code, text.c_str());
    EXPECT_EQ(std::string(exception.message), text.substr(0, 511));
}

#endif
