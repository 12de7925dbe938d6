// The pure half of the SMTP session: reply lines, extensions, the sign-in's
// encodings, recipient lists, the header and the data's transparency.
#include "protocols/SmtpReplies.h"

#include "tests/core/TestSupport.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <utility>
#include <vector>

namespace
{
// For an invalid line only valid is compared; the other fields are fillers.
struct ReplyLineCase
{
    const char* line;
    bool valid;
    int code;
    bool last;
    const char* text;
};

// The fourth character decides: a hyphen means that more lines follow, while a blank or the end of
// the line marks the last one. Exactly one separator is removed, so "550  two blanks" keeps its
// second blank in the text. A fourth digit or a tab makes the line invalid.
TEST(SmtpReplyLineTest, ReadsCodeSeparatorAndText)
{
    const ReplyLineCase cases[] = {
        {"250 Ok", true, 250, true, "Ok"}, {"250-PIPELINING", true, 250, false, "PIPELINING"},
        {"354", true, 354, true, ""},      {"550  two blanks", true, 550, true, " two blanks"},
        {"25 Ok", false, 0, false, ""},    {"2500 Ok", false, 0, false, ""},
        {"abc Ok", false, 0, false, ""},   {"", false, 0, false, ""},
        {"250\tOk", false, 0, false, ""},
    };
    for (const ReplyLineCase& c : cases)
    {
        SCOPED_TRACE(c.line);
        CSmtpReplyLine reply;
        ASSERT_EQ(ParseSmtpReplyLine(c.line, &reply), c.valid);
        if (!c.valid)
            continue;
        EXPECT_EQ(reply.code, c.code);
        EXPECT_EQ(reply.last, c.last);
        EXPECT_STREQ(reply.text, c.text);
    }
}

// Codes from both the 200s and the 300s count as positive, because 354, the go-ahead for the
// message data, is an intermediate reply and not a failure. 0, which is no reply code, is not
// positive.
TEST(SmtpReplyLineTest, OnlyTheFirstTwoDigitsDecide)
{
    EXPECT_TRUE(IsPositiveSmtpCode(250));
    EXPECT_TRUE(IsPositiveSmtpCode(354));
    EXPECT_FALSE(IsPositiveSmtpCode(421));
    EXPECT_FALSE(IsPositiveSmtpCode(550));
    EXPECT_FALSE(IsPositiveSmtpCode(0));
}

struct ExtensionCase
{
    const char* name;
    std::vector<const char*> lines;
    bool startTls;
    bool authPlain;
    bool authLogin;
};

// Keywords match in any case and only as whole words: "STARTTLSX", "X-AUTH" and "PLAINLY" offer
// nothing. The older "AUTH=" form counts like "AUTH ", and unknown mechanisms such as CRAM-MD5 are
// passed over.
TEST(SmtpExtensionsTest, FindsStartTlsAndTheSignInMechanisms)
{
    const ExtensionCase cases[] = {
        {"None", {"PIPELINING", "8BITMIME"}, false, false, false},
        {"StartTls", {"starttls"}, true, false, false},
        {"BothMechanisms", {"AUTH LOGIN PLAIN CRAM-MD5"}, false, true, true},
        {"OldForm", {"AUTH=LOGIN"}, false, false, true},
        {"MechanismsAreWords", {"AUTH PLAINLY XLOGIN", "X-AUTH PLAIN", "STARTTLSX"}, false, false, false},
    };
    for (const ExtensionCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new object for each case, because AddLine gathers the findings of all lines of one
        // reply.
        CSmtpExtensions offered;
        for (const char* line : c.lines)
            offered.AddLine(line);
        EXPECT_EQ(offered.startTls, c.startTls);
        EXPECT_EQ(offered.authPlain, c.authPlain);
        EXPECT_EQ(offered.authLogin, c.authLogin);
    }
}

TEST(SmtpSignInTest, EncodesAsRfc4616AndRfc4648Say)
{
    // The encoded bytes are an empty authorization identity, a zero byte, "tim", a zero byte and
    // the password: 21 bytes, which make 28 characters without padding.
    EXPECT_EQ(PlainSignInResponse("tim", "tanstaaftanstaaf"), "AHRpbQB0YW5zdGFhZnRhbnN0YWFm");
    // Lengths of 0 to 4 cover each form of padding. The last pair has bytes above 0x7F, which go
    // wrong if char is sign-extended, and yields "/", one of the two characters outside letters
    // and digits.
    const std::pair<const char*, const char*> vectors[] = {
        {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"\xff\xfe", "//4="},
    };
    for (const auto& [bytes, encoded] : vectors)
        EXPECT_EQ(Base64Encoded(bytes), encoded) << bytes;
}

using Recipients = std::vector<std::string>;

struct RecipientListCase
{
    const char* list;
    Recipients recipients;
};

// Authors' addresses go back out as reply recipients, display names and all.
TEST(RecipientListTest, CutsAtSeparatorsOutsideNamesAndBrackets)
{
    // Pieces come back uncut: blanks after a separator stay, and a separator at the end adds an
    // empty recipient, while an empty list has no recipients at all. An escaped quote does not end
    // a quoted name, so the comma in "Say \"a, b\"" does not separate.
    const RecipientListCase cases[] = {
        {"", {}},
        {"bob@example.org", {"bob@example.org"}},
        {"a; b;", {"a", " b", ""}},
        {"a,b;c", {"a", "b", "c"}},
        {"\"Smith, Ann\" <ann@example.org>; bob@example.org",
         {"\"Smith, Ann\" <ann@example.org>", " bob@example.org"}},
        {"\"Say \\\"a, b\\\"\" <c@example.org>,d", {"\"Say \\\"a, b\\\"\" <c@example.org>", "d"}},
        {"<odd,but@example.org>;e", {"<odd,but@example.org>", "e"}},
        // An unbalanced bracket keeps the rest of the list together.
        {"f <g@example.org;h", {"f <g@example.org;h"}},
    };
    for (const RecipientListCase& c : cases)
        EXPECT_EQ(SplitRecipientList(c.list), c.recipients) << c.list;
}

// Brackets inside a quoted name are skipped, so "Smith, <Ann>" does not hide the real address.
// Without a closing bracket the recipient is returned whole, and a leading blank is kept, so any
// trimming is left to the caller.
TEST(EnvelopeAddressTest, IsTheAddressInsideTheBracketsOrTheRecipientAsItStands)
{
    const std::pair<const char*, const char*> cases[] = {
        {"bob@example.org", "bob@example.org"},
        {"Bob <bob@example.org>", "bob@example.org"},
        {"Bob<bob@example.org>", "bob@example.org"},
        {"\"Smith, <Ann>\" <ann@example.org>", "ann@example.org"},
        {" carol@example.org", " carol@example.org"},
        {"Dan <dan@example.org", "Dan <dan@example.org"},
        {"", ""},
    };
    for (const auto& [recipient, address] : cases)
        EXPECT_EQ(EnvelopeAddress(recipient), address) << recipient;
}

TEST(MessageHeaderTest, WritesSubjectFromDateAndMessageId)
{
    COutgoingHeader header;
    header.subject = "Re: Lunch";
    header.friendlyName = "Alice \"Al\" Smith";
    header.address = "alice@example.org";
    header.date = 1798110000; // 2026/12/24 universal time
    header.uniquifier = 0xabc;
    const std::string text = MessageHeaderText(header);
    // Quotes in the name must come out with a backslash before them. The day may be 23, 24 or 25,
    // since the date is written in local time and the zone of the test machine is not fixed. The
    // Message-ID joins the time in decimal, the uniquifier in hexadecimal and the domain of the
    // address; the empty line at the end closes the header.
    const std::regex layout("Subject: Re: Lunch\r\n"
                            "From: \"Alice \\\\\"Al\\\\\" Smith\" <alice@example.org>\r\n"
                            "Date: (Wed|Thu|Fri), 2[345] Dec 2026 \\d\\d:\\d\\d:\\d\\d [+-]\\d{4}\r\n"
                            "Message-ID: <1798110000\\.abc@example\\.org>\r\n"
                            "\r\n");
    EXPECT_TRUE(std::regex_match(text, layout)) << text;
}

TEST(MessageHeaderTest, WithoutANameTheFromLineHoldsTheAddressAlone)
{
    COutgoingHeader header;
    header.address = "alice";
    const std::string text = MessageHeaderText(header);
    // The CR LF in front ties the match to the start of a line.
    EXPECT_NE(text.find("\r\nFrom: <alice>\r\n"), std::string::npos) << text;
    // An address without a domain gives the Message-ID nothing to use, so a fixed one stands in.
    EXPECT_NE(text.find("@quorbinet.invalid>\r\n"), std::string::npos) << text;
}

TEST(MessageDateTest, IsUniversalTimeWithTheLocalOffset)
{
    const std::string date = MessageDate(1798110000);
    std::smatch parts;
    // ASSERT, because the groups read below exist only after a match.
    ASSERT_TRUE(std::regex_match(
        date, parts, std::regex("\\w{3}, (\\d+) Dec 2026 (\\d\\d):(\\d\\d):00 ([+-])(\\d\\d)(\\d\\d)")))
        << date;
    // 1798110000 is 2026/12/24 11:00:00 universal time.
    const int sign = parts[4] == "-" ? -1 : 1;
    // Minutes since local midnight of the 24th, so other days shift by 1440. At +1400 the date
    // reads 01:00 on the 25th: 1440 + 60 = 1500, less the offset of 840, is 660. At -0500 it reads
    // 06:00: 360 + 300 is 660 too.
    const int localMinutes =
        (std::stoi(parts[1]) - 24) * 1440 + std::stoi(parts[2]) * 60 + std::stoi(parts[3]);
    const int offset = sign * (std::stoi(parts[5]) * 60 + std::stoi(parts[6]));
    EXPECT_EQ(localMinutes - offset, 11 * 60);
}

struct DataCase
{
    const char* name;
    std::vector<const char*> pieces;
    const char* data;
};

// CR, LF and CR LF each count as one line end and come out as CR LF. A dot is doubled only at the
// start of a line, so that no line of the text can pass for the single dot that ends SMTP data. No
// line end is added after the last line.
TEST(TransparentDataTest, EndsEveryLineWithCrLfAndDoublesLeadingDots)
{
    const DataCase cases[] = {
        {"BareLf", {"a\nb"}, "a\r\nb"},
        {"BareCr", {"a\rb"}, "a\r\nb"},
        {"CrLfStays", {"a\r\nb"}, "a\r\nb"},
        {"CrLfSplitAcrossPieces", {"a\r", "\nb"}, "a\r\nb"},
        {"TwoBareCrs", {"a\r\rb"}, "a\r\n\r\nb"},
        {"DotAtStart", {".a"}, "..a"},
        {"SingleDotLine", {"a\n.\nb"}, "a\r\n..\r\nb"},
        {"DotAfterPiece", {"a\r\n", ".b"}, "a\r\n..b"},
        {"DotInsideALine", {"a.b", ".c"}, "a.b.c"},
    };
    for (const DataCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Shared by all pieces of a case: it lets a CR at the end of one piece and an LF at the
        // start of the next count as one line end, and tells whether a piece begins a line. A new
        // state stands at a line start, hence "..a" for ".a".
        CDataLineState state;
        std::string data;
        for (const char* piece : c.pieces)
            data += TransparentData(piece, state);
        EXPECT_EQ(data, c.data);
    }
}
} // namespace
