// The From, Subject and Date fields read from a header's lines as the line
// reader hands them out: whole lines, and long lines in pieces.
#include "protocols/HeaderFields.h"

#include "protocols/HeaderDate.h"
#include "protocols/Mailbox.h"
#include "tests/core/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
struct Piece
{
    std::string text;
    // False for a piece that continues a line longer than the reader's buffer.
    bool startsLine = true;
};

struct FieldCase
{
    const char* name;
    std::vector<Piece> pieces;
    std::string author;
    std::string subject;
    std::string dateValue; // converted for the expected stamp; "" for none
};

class HeaderFieldTest : public testing::TestWithParam<FieldCase>
{
};

TEST_P(HeaderFieldTest, FillsAuthorSubjectAndDate)
{
    char author[kAuthorSize] = "", subject[kSubjectSize] = "", date[kDateSize] = "";
    CHeaderFieldReader reader({author, subject, date});
    // Each piece in a buffer of exactly its size, so that the sanitizers see
    // a read past its terminator.
    for (const Piece& piece : GetParam().pieces)
    {
        const std::vector<char> text(piece.text.c_str(), piece.text.c_str() + piece.text.size() + 1);
        reader.Add({text.data(), piece.startsLine, true});
    }
    reader.Finish();
    EXPECT_EQ(author, GetParam().author);
    EXPECT_EQ(subject, GetParam().subject);
    char stamp[kTimeStampSize] = "";
    if (!GetParam().dateValue.empty())
        ConvertHeaderDate(stamp, GetParam().dateValue.c_str());
    EXPECT_STREQ(date, stamp);
}

const std::string kLongSubject(600, 's');

// 60 u-umlauts in encoded words of 5, one word to a line.
std::vector<Piece> FoldedUmlauts()
{
    std::vector<Piece> lines{{"Subject:"}};
    for (int i = 0; i < 12; ++i)
        lines.push_back({" =?UTF-8?Q?=C3=BC=C3=BC=C3=BC=C3=BC=C3=BC?="});
    return lines;
}

// clang-format off
const FieldCase fieldCases[] = {
    {"AllThree",
     {{"From: Ann <ann@example.org>"}, {"Subject: Hello"}, {"Date: Tue, 1 Jul 2003 10:52:37 +0200"}},
     "Ann <ann@example.org>", "Hello", "Tue, 1 Jul 2003 10:52:37 +0200"},
    {"NamesInAnyCase",
     {{"FROM: a"}, {"subject: b"}, {"dAtE: 2 Jan 2004 00:00:00 GMT"}},
     "a", "b", "2 Jan 2004 00:00:00 GMT"},
    {"WhiteSpaceAfterTheColonIsSkipped", {{"Subject: \t  spaced  "}, {"From:x"}}, "x", "spaced  ", ""},
    {"LaterLineReplaces", {{"Subject: one"}, {"Subject: two"}}, "", "two", ""},
    {"EmptyValue", {{"Subject:"}, {"From:   "}}, "", "", ""},
    {"OtherNamesChangeNothing",
     {{"Subjects: no"}, {"X-Subject: no"}, {" Subject: no"}, {"From no"}, {"Resent-From: no"}, {"Dated: no"}},
     "", "", ""},
    {"LongValueIsCutToTheRecord", {{"Subject: " + kLongSubject}}, "", kLongSubject.substr(0, 49), ""},
    {"FoldedWithTabs",
     {{"Subject: first part"}, {"\tsecond part"}, {"\t third"}},
     "", "first part\tsecond part\t third", ""},
    {"FoldedEncodedWords",
     {{"Subject: =?UTF-8?Q?Rechnung_f=C3=BCr?="}, {" =?UTF-8?Q?_M=C3=A4rz?="}},
     "", "Rechnung f\xFCr M\xE4rz", ""},
    {"ValueOnTheNextLine", {{"From:"}, {"   =?ISO-8859-1?Q?Andr=E9?= <andre@example.org>"}},
     "Andr\xE9 <andre@example.org>", "", ""},
    {"FoldedDate", {{"Date: Tue, 1 Jul 2003"}, {" 10:52:37 +0200"}}, "", "", "Tue, 1 Jul 2003 10:52:37 +0200"},
    {"FoldAfterAnotherFieldChangesNothing", {{"Subject: real"}, {"X-Other: x"}, {" more"}}, "", "real", ""},
    {"EmptyLineEndsTheField", {{"Subject: real"}, {""}, {" body"}}, "", "real", ""},
    {"PiecesOfALongLineJoin", {{"Subject: =?UTF-8?Q?f=C3"}, {"=BCr?=", false}}, "", "f\xFCr", ""},
    {"PieceContinuingALongLineBeginsNoField", {{"X-Long: x"}, {"Subject: not a header", false}}, "", "", ""},
    {"FoldedOverLongTextCutAtTheRecord", FoldedUmlauts(), "", std::string(49, '\xFC'), ""},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Cases, HeaderFieldTest, testing::ValuesIn(fieldCases), CaseName());

TEST(HeaderFieldTest, ValueBeyondTheLimitIsCutAndLeavesNoTrace)
{
    char author[kAuthorSize] = "", subject[kSubjectSize] = "", date[kDateSize] = "";
    CHeaderFieldReader reader({author, subject, date});
    const std::string blanks(kFieldValueLimit, ' ');
    reader.Add({"Subject:", true, true});
    reader.Add({blanks.c_str(), false, true});
    reader.Add({"cut off", false, true});
    reader.Add({"From: next", true, true});
    reader.Finish();
    EXPECT_STREQ(subject, "");
    EXPECT_STREQ(author, "next");
}
} // namespace
