/*
 * Checks the functions that read and build single lines of the IMAP4 protocol, with plain strings
 * in place of a session or a server. The cases follow a command's way: its tag, the completion
 * that answers it, the literal marks that announce raw bytes, and the values inside FETCH and
 * CAPABILITY responses. CLiteralLines is the one piece with state, as it cuts bytes arriving in
 * blocks into lines and needs Finish after the last block. The near misses matter most, since a
 * word taken for another would put a session out of step with its server.
 */
#include "protocols/ImapReplies.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// The number is padded to four digits, and 999 is followed by 1, not by 0 or 1000.
TEST(ImapRepliesTest, TagsRunFrom1To999)
{
    char tag[kTagSize];
    FormatTag('A', 7, tag);
    EXPECT_STREQ(tag, "A0007");
    EXPECT_EQ(FollowingTagNumber(1), 2);
    EXPECT_EQ(FollowingTagNumber(999), 1);
}

TEST(ImapRepliesTest, ReadsTheCompletionOfItsOwnTagOnly)
{
    EXPECT_STREQ(TaggedText("a0003 OK done", "A0003"), "OK done");
    // "A00031" begins with "A0003", so the tag has to be compared up to the blank after it. A line
    // that does not complete this tag gives a null pointer.
    EXPECT_EQ(TaggedText("A00031 OK", "A0003"), nullptr);
    EXPECT_EQ(TaggedText("* OK", "A0003"), nullptr);
    EXPECT_EQ(StatusOfText("ok [READ-WRITE]"), ImapStatus::Ok);
    EXPECT_EQ(StatusOfText("NO"), ImapStatus::No);
    EXPECT_EQ(StatusOfText("BAD x"), ImapStatus::Bad);
    // The status is a whole word in either case: "ok" counts, "OKAY" does not.
    EXPECT_EQ(StatusOfText("OKAY"), ImapStatus::Malformed);
    EXPECT_TRUE(IsReadyGreeting("* OK ready"));
    EXPECT_FALSE(IsReadyGreeting("* BYE busy"));
}

// A mark is a number in braces at the end of the line, with an optional '+' as in "{5+}". No mark
// and a broken mark are told apart, because after a broken one nobody knows how many bytes follow.
// The limit is 2147483647, so 2147483648 is already bad.
TEST(ImapRepliesTest, ReadsLiteralMarks)
{
    const std::vector<std::pair<std::string, long long>> cases = {{"* 1 FETCH (RFC822.TEXT {120}", 120},
                                                                  {"A0001 LOGIN {5+}", 5},
                                                                  {"* 1 FETCH (UID 3)", kNoLiteral},
                                                                  {"{0}", 0},
                                                                  {"x {}", kBadLiteral},
                                                                  {"x {1a}", kBadLiteral},
                                                                  {"x {2147483648}", kBadLiteral},
                                                                  {"x {99999999999}", kBadLiteral},
                                                                  {"", kNoLiteral}};
    for (const auto& [line, length] : cases)
        EXPECT_EQ(LiteralLength(line), length) << line;
}

TEST(ImapRepliesTest, AUidIsDigitsFromOneToTheLargestNumber)
{
    struct CUidCase
    {
        const char* text;
        bool read;
        ImapNumber uid;
    };
    // 4294967295 is the largest 32-bit number; one more is refused instead of wrapping round to 0.
    // Zero is refused too, as IMAP UIDs start at 1.
    for (const CUidCase& c : {CUidCase{"17", true, 17}, CUidCase{"4294967295", true, 4294967295},
                              CUidCase{"4294967296", false, 0}, CUidCase{"0", false, 0},
                              CUidCase{"", false, 0}, CUidCase{"17x", false, 0}, CUidCase{"-1", false, 0}})
    {
        ImapNumber uid = 0;
        EXPECT_EQ(ParseUid(c.text, &uid), c.read) << c.text;
        if (c.read)
        {
            EXPECT_EQ(uid, c.uid) << c.text;
        }
    }
}

TEST(ImapRepliesTest, ReadsFetchItems)
{
    ImapNumber number = 0;
    EXPECT_TRUE(ParseNumberedResponse("* 18 EXISTS", "EXISTS", &number));
    EXPECT_EQ(number, 18);
    EXPECT_TRUE(ParseNumberedResponse("* 3 fetch (UID 5)", "FETCH", &number));
    // The number has to come right after the star, so a 3 inside the text of an OK response is not
    // taken for a message number.
    EXPECT_FALSE(ParseNumberedResponse("* OK 3 FETCH", "FETCH", &number));
    EXPECT_TRUE(ParseFetchedNumber("* 3 FETCH (FLAGS () UID 44)", "UID", &number));
    EXPECT_EQ(number, 44);
    // The item's name must match as a whole word, or "X-UID 44" would pass for a UID.
    EXPECT_FALSE(ParseFetchedNumber("* 3 FETCH (X-UID 44)", "UID", &number));
    EXPECT_TRUE(ParseFetchedNumber("* 3 FETCH (rfc822.size 420)", "RFC822.SIZE", &number));
    EXPECT_EQ(number, 420);
    // UIDs run to 4294967295, past a 32-bit long.
    EXPECT_TRUE(ParseFetchedNumber("* 3 FETCH (UID 4294967295)", "UID", &number));
    EXPECT_EQ(number, 4294967295);
    EXPECT_FALSE(ParseFetchedNumber("* 3 FETCH (UID 4294967296)", "UID", &number));
    // Flags are compared without regard to case, as whole words, and within the parentheses after
    // FLAGS. The two lines below break the second and the third of these rules.
    EXPECT_TRUE(HasSeenFlag("* 3 FETCH (FLAGS (\\Answered \\SEEN))"));
    EXPECT_FALSE(HasSeenFlag("* 3 FETCH (FLAGS (\\Seenish))"));
    EXPECT_FALSE(HasSeenFlag("* 3 FETCH (UID 4) \\Seen"));
    EXPECT_TRUE(ListsCapability("* CAPABILITY IMAP4rev1 starttls LOGINDISABLED", "STARTTLS"));
    EXPECT_TRUE(ListsCapability("* capability IMAP4rev1 STARTTLS", "STARTTLS"));
    EXPECT_FALSE(ListsCapability("* CAPABILITY IMAP4rev1 XSTARTTLS STARTTLS-free", "STARTTLS"));
    // A capability list inside a greeting's brackets does not count, only a CAPABILITY response of
    // its own.
    EXPECT_FALSE(ListsCapability("* OK [CAPABILITY IMAP4rev1 STARTTLS] ready", "STARTTLS"));
    EXPECT_FALSE(ListsCapability("* CAPABILITYSTARTTLS", "STARTTLS"));
    std::string quoted;
    EXPECT_EQ(ValueOfItem("* 1 FETCH (RFC822.TEXT {3}", "RFC822.TEXT", &quoted), FetchedValue::Literal);
    EXPECT_EQ(ValueOfItem("* 1 FETCH (RFC822.TEXT NIL)", "RFC822.TEXT", &quoted), FetchedValue::Nil);
    // With the C++ escapes removed the server sends "a\\b" in quotes, and removing the protocol's
    // own escape leaves a\b.
    EXPECT_EQ(ValueOfItem("* 1 FETCH (RFC822.TEXT \"a\\\\b\")", "RFC822.TEXT", &quoted),
              FetchedValue::Quoted);
    EXPECT_EQ(quoted, "a\\b");
    EXPECT_EQ(ValueOfItem("* 1 FETCH (RFC822.TEXT \"open", "RFC822.TEXT", &quoted), FetchedValue::Missing);
    EXPECT_EQ(ValueOfItem("* 1 FETCH (RFC822.HEADER {3}", "RFC822.TEXT", &quoted), FetchedValue::Missing);
}

TEST(ImapRepliesTest, CutsLiteralsIntoTheLinesTheyHold)
{
    std::vector<std::string> pieces;
    // The brackets in the collected text show where a piece starts a line and where it ends one.
    CLiteralLines lines(
        [&pieces](const CResponsePiece& piece) {
            pieces.push_back(std::string(piece.startsLine ? "[" : "") + piece.text +
                             (piece.endsLine ? "]" : ""));
        });
    // A piece holds at most 512 characters, so 513 make two: the first starts the line without
    // ending it, the second ends it with the last x.
    const std::string bytes = "a\r\n\r\n" + std::string(513, 'x') + "\r\nend";
    // The first four bytes stop between the '\r' and the '\n' of the second line break. The state
    // kept between the calls must join the two, or the empty line would be lost or doubled.
    lines.Add(bytes.data(), 4);
    lines.Add(bytes.data() + 4, bytes.size() - 4);
    // The last line has no line break, so "end" comes out, marked as ended, only through Finish.
    lines.Finish();
    EXPECT_EQ(pieces, (std::vector<std::string>{"[a]", "[]", "[" + std::string(512, 'x'), "x]", "[end]"}));
}

TEST(ImapRepliesTest, QuotesLoginArgumentsOrSendsThemAsLiterals)
{
    EXPECT_EQ(LoginCommandLines("A0001", "alice", "a \"b\" \\c"),
              std::vector<std::string>{"A0001 LOGIN \"alice\" \"a \\\"b\\\" \\\\c\""});
    // Each element is sent on its own, since after a literal mark the client waits for the
    // server's go-ahead. The byte e4 does not fit a quoted string, so the password goes as a
    // literal of 4 bytes, while the empty user stays quoted.
    EXPECT_EQ(LoginCommandLines("A0001", "", "p\xe4ss"),
              (std::vector<std::string>{"A0001 LOGIN \"\" {4}", "p\xe4ss"}));
    // With two literals the middle element carries the bytes of the first and the mark of the
    // second.
    EXPECT_EQ(LoginCommandLines("A0001", "\xe9", "\xe9"),
              (std::vector<std::string>{"A0001 LOGIN {1}", "\xe9 {1}", "\xe9"}));
}
} // namespace
