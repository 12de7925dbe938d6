// The subject and the head of a reply or a forward.
#include "envelope/ReplyText.h"

#include <gtest/gtest.h>

namespace
{
class ReplyTextTest : public testing::Test
{
  protected:
    // The subject already starts with "Re: " and the date carries seconds, so the tests can show
    // what is kept and what is cut.
    ReplyTextTest()
    {
        message.SetAuthor("Bob <bob@example.org>");
        message.SetSubject("Re: Lunch");
        message.SetDate("2026/12/24 12:30:15");
    }

    CMessageInfo message;
};

TEST_F(ReplyTextTest, ThePrefixGoesBeforeEverySubject)
{
    // A prefix that is already there is neither removed nor merged, so a second reply reads "Re:
    // Re: Lunch".
    EXPECT_EQ(ReplySubject("Re: ", message), "Re: Re: Lunch");
    EXPECT_EQ(ReplySubject("FW: ", message), "FW: Re: Lunch");
}

TEST_F(ReplyTextTest, HeadHoldsTheTextAndTheQuotedHeader)
{
    struct
    {
        // Null stands for a reply with no text of its own: the head is then empty, or the quoted
        // header alone.
        const char* text;
        bool quote;
        const char* head;
    } cases[] = {
        {nullptr, false, ""},
        {"Thanks!", false, "Thanks!"},
        {nullptr, true,
         "\r\n\r\n----Original Message----\r\nFrom: Bob <bob@example.org>\r\nSent: 2026/12/24 12:30\r\n"
         "Subject: Re: Lunch\r\n\r\n"},
        {"See below.", true,
         "See below.\r\n\r\n----Original Message----\r\nFrom: Bob <bob@example.org>\r\nSent: 2026/12/24 12:30\r\n"
         "Subject: Re: Lunch\r\n\r\n"},
    };
    // The failure message swaps a null text for "(none)", because a null char pointer must not be
    // streamed.
    for (const auto& c : cases)
        EXPECT_EQ(ReplyHead(c.text, message, c.quote), c.head) << (c.text ? c.text : "(none)") << c.quote;
}
} // namespace
