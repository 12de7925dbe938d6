// Which hosts count as this machine, so that a password sent to them
// unencrypted never leaves it.
#include "protocols/LoopbackHost.h"

#include <gtest/gtest.h>

TEST(LoopbackHostTest, OnlyLoopbackNamesAndAddressesCount)
{
    const struct
    {
        const char* host;
        bool loopback;
    } cases[] = {
        {"127.0.0.1", true},
        {"127.255.254.1", true},
        {"localhost", true},
        {"LocalHost.", true},
        {"::1", true},
        {"", false},
        {"128.0.0.1", false},
        {"127.0.0", false},
        {"127.1", false},
        {"127.0.0.1 ", false},
        {"127.0.0.256", false},
        {"127.0.0.1.example.org", false},
        {"0127.0.0.1", false},
        {"localhost.example.org", false},
        {"mail.example.org", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsLoopbackHost(c.host), c.loopback) << c.host;
}
