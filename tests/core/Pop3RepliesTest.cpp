/*
 * Checks how POP3 reply lines are read: status, numbers, UIDL entries, the end of a multi-line
 * response and the text of a message. Most tests are tables: a case struct holds the input and the
 * expected results, and one parameterised test runs it through the parser. The last two tables
 * feed small stateful objects instead, line by line or piece by piece, and ask for the result only
 * after the last one. Inputs are plain C strings, often copied by Exact first.
 */
#include "protocols/Pop3Replies.h"

#include "tests/core/TestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

namespace
{
// A copy of text in a buffer of exactly its size, so that the sanitizers see
// a read past its terminator.
std::vector<char> Exact(const std::string& text)
{
    std::vector<char> copy(text.begin(), text.end());
    copy.push_back('\0');
    return copy;
}

TEST(StatusReplyTest, PositiveWhenItStartsWithOkInAnyCase)
{
    // Only the first three characters count: "+OKAY" passes although no blank follows, while a
    // leading blank spoils the match.
    for (const char* positive : {"+OK", "+ok", "+Ok 2 320", "+OKAY"})
    {
        EXPECT_TRUE(IsPositiveReply(positive)) << positive;
        EXPECT_EQ(StatusOfReply(positive), Pop3Status::Positive) << positive;
    }
    // IsPositiveReply does not tell a refusal from nonsense; StatusOfReply, tested next, does.
    for (const char* negative : {"-ERR", "+O", "", " +OK", "OK"})
        EXPECT_FALSE(IsPositiveReply(negative)) << negative;
}

TEST(StatusReplyTest, NegativeWhenItStartsWithErrElseMalformed)
{
    for (const char* negative : {"-ERR", "-err no such message", "-ERR[IN-USE] locked"})
        EXPECT_EQ(StatusOfReply(negative), Pop3Status::Negative) << negative;
    for (const char* malformed : {"", "-ER", "ERR", " -ERR", "+O", "* OK", "250 OK", "1 uid-1"})
        EXPECT_EQ(StatusOfReply(malformed), Pop3Status::Malformed) << malformed;
}

// One reply goes through three parsers, which differ in how they treat missing and negative
// numbers.
struct NumberCase
{
    const char* reply;
    long count; // -1 when the reply carries no count
    // The first number after +OK, or 0 if there is none. Unlike the count it may be negative: "+OK
    // -3 0" has no count but gives size -3.
    std::int32_t size;
    std::int32_t listed; // the second number, as a LIST reply gives the size
};

class ReplyNumberTest : public testing::TestWithParam<NumberCase>
{
};

TEST_P(ReplyNumberTest, ReadsTheNumbersAfterOk)
{
    const std::vector<char> reply = Exact(GetParam().reply);
    long count = -1;
    // Too large numbers are cut to the type's maximum, not refused. For 99999999999 the count is
    // LONG_MAX where long has 32 bits and the number itself where it has 64; the size is INT32_MAX
    // on both.
    EXPECT_EQ(ParseMessageCount(reply.data(), &count), GetParam().count >= 0);
    if (GetParam().count >= 0)
    {
        EXPECT_EQ(count, GetParam().count);
    }
    EXPECT_EQ(ParseMessageSize(reply.data()), GetParam().size);
    EXPECT_EQ(ParseListedSize(reply.data()), GetParam().listed);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReplyNumberTest,
    testing::Values(
        NumberCase{"+OK 2 320", 2, 2, 320}, NumberCase{"+OK 1120 octets", 1120, 1120, 0},
        NumberCase{"+OK", -1, 0, 0}, NumberCase{"+OK ", -1, 0, 0}, NumberCase{"+OK octets", -1, 0, 0},
        NumberCase{"+OK  7", 7, 7, 0}, NumberCase{"+OK 0 0", 0, 0, 0}, NumberCase{"+OK -3 0", -1, -3, 0},
        NumberCase{"+OK 3  45 trailing", 3, 3, 45}, NumberCase{"+OK 1 99999999999", 1, 1, INT32_MAX},
        NumberCase{"+OK 99999999999", 99999999999 > LONG_MAX ? LONG_MAX : 99999999999, INT32_MAX, 0}));

struct UidlLineCase
{
    const char* line;
    // Size of the id buffer with its terminator: with 4, the id "abcdef" is cut to "abc" and the
    // line still counts as parsed.
    int idSize;
    bool parsed;
    // Compared only if the line is parsed, like the id; the values in the other rows mean nothing.
    long number;
    const char* id;
};

class UidlLineTest : public testing::TestWithParam<UidlLineCase>
{
};

TEST_P(UidlLineTest, ReadsNumberAndId)
{
    const UidlLineCase& c = GetParam();
    // Exactly idSize characters, so that the sanitizers see a write past the end, and filled with
    // 'z' so that a missing terminator is not hidden by zeros.
    std::vector<char> id(static_cast<std::size_t>(c.idSize), 'z');
    long number = -1;
    const std::vector<char> line = Exact(c.line);
    ASSERT_EQ(ParseUidlLine(line.data(), &number, id.data(), c.idSize), c.parsed);
    if (c.parsed)
    {
        EXPECT_EQ(number, c.number);
        EXPECT_STREQ(id.data(), c.id);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UidlLineTest,
    testing::Values(UidlLineCase{"1 whqtswO00WBw418f9t5JxYwZ", 512, true, 1, "whqtswO00WBw418f9t5JxYwZ"},
                    UidlLineCase{"  12   QhdPYR:00WBw1Ph7x7 extra", 512, true, 12, "QhdPYR:00WBw1Ph7x7"},
                    UidlLineCase{"3 abcdef", 4, true, 3, "abc"}, UidlLineCase{"3", 512, false, 0, ""},
                    UidlLineCase{"3   ", 512, false, 0, ""}, UidlLineCase{"abc def", 512, false, 0, ""},
                    UidlLineCase{"", 512, false, 0, ""}));

// With size 0 not even the terminator fits. The call must fail, log an internal error and leave
// the buffer alone.
TEST(UidlLineTest, NoRoomForTheIdIsReportedAndReadsNothing)
{
    CTestSettings settings(LogNormal);
    long number = -1;
    char id = 'z';
    EXPECT_FALSE(ParseUidlLine("1 uid-1", &number, &id, 0));
    EXPECT_EQ(id, 'z');
    const std::vector<std::string> lines = LogLinesNewestFirst();
    ASSERT_EQ(lines.size(), 1u);
    // rfind with position 0 tests for a prefix. The source line number that follows is left out,
    // since edits to Pop3Replies.cpp move it.
    EXPECT_EQ(lines[0].rfind("Internal error: idSize < 1 (Pop3Replies.cpp, line ", 0), 0u) << lines[0];
}

TEST(MessageNumberTest, IsDecimalDigitsAsTheWalkWritesThem)
{
    long number = 0;
    EXPECT_TRUE(ParseMessageNumber("1", &number));
    EXPECT_EQ(number, 1);
    EXPECT_TRUE(ParseMessageNumber("4096", &number));
    EXPECT_EQ(number, 4096);
    // Stricter than the parsers above: zero, leading zeros, signs, blanks, trailing letters and
    // values too large for long are all refused, so each number has a single spelling.
    for (const char* other :
         {"", "0", "007", "00000001506d5f0c", "12abc", "-1", "+1", " 1", "1 ", "99999999999999999999999"})
        EXPECT_FALSE(ParseMessageNumber(other, &number)) << other;
}

// The two flags of a piece say whether it starts and whether it ends a line. A dot lacking either
// one is part of a longer line and must not end the response.
TEST(ResponsePieceTest, OnlyAWholeLineOfOneDotEndsTheResponse)
{
    EXPECT_TRUE(IsEndOfResponse({".", true, true}));
    EXPECT_FALSE(IsEndOfResponse({".", false, true}));
    EXPECT_FALSE(IsEndOfResponse({".", true, false}));
    for (const char* line : {"..", ". ", ".x", "", " ."})
        EXPECT_FALSE(IsEndOfResponse({line, true, true})) << line;
}

// A server doubles a dot at the start of a line, and only that one is taken off. Test for the end
// of the response before unstuffing: ".." becomes "." and would then look like the end.
TEST(ResponsePieceTest, UnstuffingTakesTheDoubledDotOff)
{
    EXPECT_STREQ(Unstuffed(".."), ".");
    EXPECT_STREQ(Unstuffed("..x"), ".x");
    EXPECT_STREQ(Unstuffed(".x"), ".x");
    EXPECT_STREQ(Unstuffed("x.."), "x..");
    EXPECT_STREQ(Unstuffed(""), "");
}

struct UidSearchCase
{
    const char* name;
    const char* uid;
    std::vector<std::string> lines;
    bool found;
    long number;
};

class UidSearchTest : public testing::TestWithParam<UidSearchCase>
{
};

TEST_P(UidSearchTest, FindsTheMessageNumber)
{
    CUidSearch search(GetParam().uid);
    // Each copy is destroyed as soon as AddLine returns, so the search must take what it needs
    // from a line during the call.
    for (const std::string& line : GetParam().lines)
        search.AddLine(Exact(line).data());
    long number = -1;
    // An id match beats a message number match: for "3" the lines "1 3" and "3 uid-c" give 1.
    // Among several equal ids the last counts, so "dup" gives 4.
    ASSERT_EQ(search.Result(&number), GetParam().found);
    if (GetParam().found)
    {
        EXPECT_EQ(number, GetParam().number);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UidSearchTest,
    testing::Values(
        UidSearchCase{"ById", "uid-b", {"1 uid-a", "2 uid-b", "3 uid-c"}, true, 2},
        UidSearchCase{"IdInAnyCase", "UID-B", {"1 uid-a", "2 uid-b"}, true, 2},
        UidSearchCase{"LastIdMatchCounts", "dup", {"1 dup", "2 x", "4 dup"}, true, 4},
        UidSearchCase{"NotListed", "uid-z", {"1 uid-a", "2 uid-b"}, false, 0},
        UidSearchCase{"EmptyListing", "uid-a", {}, false, 0},
        UidSearchCase{"NumberUid", "2", {"1 uid-a", "2 uid-b"}, true, 2},
        UidSearchCase{"IdMatchWinsOverNumberMatch", "3", {"1 3", "3 uid-c"}, true, 1},
        UidSearchCase{"UidThatOnlyStartsWithANumberIsNoNumber", "2abc", {"1 uid-a", "2 uid-b"}, false, 0},
        UidSearchCase{"UnreadableLinesAreSkipped", "uid-b", {"garbage", "", "2", "2 uid-b"}, true, 2}),
    CaseName());

struct CollectCase
{
    const char* name;
    // Limit that includes room for a terminator, so the text is at most size - 1 characters:
    // "abcde" with its line end makes 7 and just fits into 8.
    int size;
    std::vector<CResponsePiece> pieces;
    std::string text;
};

class TextCollectorTest : public testing::TestWithParam<CollectCase>
{
};

TEST_P(TextCollectorTest, KeepsTheBodyWithinSize)
{
    // Text from before must not survive, even when nothing is collected.
    std::string out = "left over";
    CMessageTextCollector collector(out, GetParam().size);
    for (const CResponsePiece& piece : GetParam().pieces)
        collector.Add(piece);
    // Has to come before the text is read.
    collector.Finish();
    EXPECT_EQ(out, GetParam().text);
    EXPECT_LT(out.size(), static_cast<std::size_t>(GetParam().size));
}

// The cases imply a length of 29. At size 40, 39 characters are usable, so 10 of the first line
// stay in front of the marker; at 30 the marker takes all the room, and at 29 it is left out and
// whole lines are kept.
const std::string kMarker = kTruncationMarker;
// Too long for the 59 usable characters of size 60, whatever comes before it.
const std::string kTooLong(60, 'x');

INSTANTIATE_TEST_SUITE_P(
    Cases, TextCollectorTest,
    testing::Values(
        CollectCase{"HeaderUpToTheFirstEmptyLineIsSkipped",
                    100,
                    {{"Subject: s", true, true}, {"", true, true}, {"one", true, true}, {"", true, true}},
                    "one\r\n\r\n"},
        CollectCase{"NoEmptyLineNoBody", 100, {{"Subject: s", true, true}, {"more", true, true}}, ""},
        CollectCase{"EmptyPieceEndingALongLineIsNoEmptyLine",
                    100,
                    {{"X-Long: aaaa", true, false},
                     {"", false, true},
                     {"Subject: s", true, true},
                     {"", true, true},
                     {"body", true, true}},
                    "body\r\n"},
        CollectCase{"PiecesOfALineAreJoined",
                    100,
                    {{"", true, true}, {"first ", true, false}, {"second", false, true}},
                    "first second\r\n"},
        CollectCase{"LineThatFitsExactly", 8, {{"", true, true}, {"abcde", true, true}}, "abcde\r\n"},
        CollectCase{
            "Size40",
            40,
            {{"", true, true}, {"aaaaaaaaaaaaaaaaaaaa", true, true}, {"bbbbbbbbbbbbbbbbbbbb", true, true}},
            "aaaaaaaaaa" + kMarker},
        CollectCase{
            "LinesAfterTheFirstThatDoesNotFitAreDropped",
            60,
            {{"", true, true}, {"one", true, true}, {kTooLong.c_str(), true, true}, {"two", true, true}},
            "one\r\n" + kMarker},
        CollectCase{"CutInTheMiddleOfALine",
                    60,
                    {{"", true, true}, {"start ", true, false}, {kTooLong.c_str(), false, true}},
                    "start " + kMarker},
        CollectCase{
            "MarkerAloneFillsSize30",
            30,
            {{"", true, true}, {"0123456789", true, true}, {"0123456789012345678901234567890", true, true}},
            kMarker},
        CollectCase{"TooSmallForTheMarker",
                    29,
                    {{"", true, true}, {"abc", true, true}, {"0123456789012345678901234567890", true, true}},
                    "abc\r\n"},
        CollectCase{"SizeOne", 1, {{"", true, true}, {"abc", true, true}}, ""}),
    CaseName());
} // namespace
