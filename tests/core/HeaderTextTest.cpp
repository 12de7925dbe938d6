// Header values as mailers send them, and the texts people read of them. The
// expected texts are in Windows-1252, the ANSI code page of the tests.
#include "protocols/HeaderText.h"

#include "protocols/CodePages.h"
#include "tests/core/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
struct DecodeCase
{
    const char* name;
    std::string value;
    std::string text;
    // Room for 49 characters and the terminator. Cases that test the cut at another place give
    // their own size.
    unsigned size = 50;
};

// The output buffer has exactly size bytes, so that the sanitizers see a
// write past it.
std::string Decoded(const std::string& value, unsigned size,
                    const CCodePages& codePages = PlatformCodePages())
{
    // The input also has exactly its own length plus the terminator, so a read past its end is
    // seen as well.
    std::vector<char> in(value.begin(), value.end());
    in.push_back('\0');
    std::vector<char> out(size, 'z');
    DecodeHeaderText(in.data(), out.data(), size, codePages);
    // The terminator must lie within the size bytes even when the text was cut.
    EXPECT_NE(std::memchr(out.data(), '\0', out.size()), nullptr);
    return out.data();
}

// Holds no state of its own. The table decodeCases runs through it on all platforms, windowsCases
// only on Windows.
class HeaderTextTest : public testing::TestWithParam<DecodeCase>
{
};

TEST_P(HeaderTextTest, DecodesAsPeopleReadIt)
{
    EXPECT_EQ(Decoded(GetParam().value, GetParam().size), GetParam().text);
}

// Stands ahead of decodeCases because that table calls substr on it while being initialised, and
// objects of one source file are initialised in the order of their definition. Each character is
// one byte in Windows-1252, so a cut to 49 characters is a cut to 49 bytes.
const std::string kSixtyUmlauts(60, '\xFC');

// Builds values too long for the output. In "LongWordsCut" each repeat is an encoded word of three
// umlauts and a blank. The blanks between adjacent words are dropped, so 20 repeats make 60
// umlauts in a row, of which 49 fit.
std::string Repeated(const std::string& text, int times)
{
    std::string repeated;
    for (int i = 0; i < times; ++i)
        repeated += text;
    return repeated;
}

// clang-format off
const DecodeCase decodeCases[] = {
    {"QWithUnderscoresAndHex",  "=?ISO-8859-1?Q?Caf=E9_au_lait=20noir?=",   "Caf\xE9 au lait noir"},
    {"QInAnyLetterCase",        "=?utf-8?q?f=c3=bcr?=",                     "f\xFCr"},
    {"BWithPadding",            "=?UTF-8?B?R3LDvMOfZQ==?=",                 "Gr\xFC\xDF" "e"},
    {"BWithoutPadding",         "=?UTF-8?b?w6Q?=",                          "\xE4"},
    {"AdjacentWordsJoined",     "=?UTF-8?Q?Rechnung_f=C3=BCr?= =?UTF-8?Q?_M=C3=A4rz?=",
                                "Rechnung f\xFCr M\xE4rz"},
    {"AdjacentWordsOverAFold",  "=?UTF-8?Q?Rechnung?=\t =?UTF-8?B?IE3DpHJ6?=", "Rechnung M\xE4rz"},
    {"EncodedWordInQuotedName", "\"=?UTF-8?Q?J=C3=BCrgen_M=C3=BCller?=\" <jm@example.org>",
                                "\"J\xFCrgen M\xFCller\" <jm@example.org>"},
    // The examples of RFC 2047, section 8.
    {"Rfc2047Ascii",            "=?US-ASCII?Q?Keith_Moore?= <moore@cs.utk.edu>",
                                "Keith Moore <moore@cs.utk.edu>"},
    {"Rfc2047Latin1",           "=?ISO-8859-1?Q?Keld_J=F8rn_Simonsen?= <keld@dkuug.dk>",
                                "Keld J\xF8rn Simonsen <keld@dkuug.dk>"},
    {"Rfc2047WordThenText",     "=?ISO-8859-1?Q?Andr=E9?= Pirard <PIRARD@vm1.ulg.ac.be>",
                                "Andr\xE9 Pirard <PIRARD@vm1.ulg.ac.be>"},
    {"Rfc2047InComment",        "(=?ISO-8859-1?Q?a?=)",                     "(a)"},
    {"Rfc2047TextAfterWord",    "(=?ISO-8859-1?Q?a?= b)",                   "(a b)"},
    {"Rfc2047BlankDropped",     "(=?ISO-8859-1?Q?a?= =?ISO-8859-1?Q?b?=)",  "(ab)"},
    {"Rfc2047BlanksDropped",    "(=?ISO-8859-1?Q?a?=  \t =?ISO-8859-1?Q?b?=)", "(ab)"},
    {"Rfc2047EncodedBlank",     "(=?ISO-8859-1?Q?a_b?=)",                   "(a b)"},
    {"Rfc2047TwoCharsets",      "(=?ISO-8859-1?Q?a?= =?UTF-8?Q?_b?=)",      "(a b)"},
    {"SequenceSplitAcrossB",    "=?UTF-8?B?w6TD?= =?UTF-8?B?tg==?=",        "\xE4\xF6"},
    {"SequenceSplitAcrossQ",    "=?UTF-8?Q?f=C3?=\t=?UTF-8?Q?=BCr?=",       "f\xFCr"},
    {"SequenceCutShort",        "=?UTF-8?Q?f=C3?= x",                       "f? x"},
    {"InvalidUtf8InAWord",      "=?UTF-8?Q?a=FFb=C0=AF?=",                  "a?b??"},
    {"LanguageAfterCharset",    "=?UTF-8*de?Q?f=C3=BCr?=",                  "f\xFCr"},
    {"EmptyEncodedText",        "a =?UTF-8?Q?" "?= b",                         "a  b"},
    {"RawUtf8",                 "Gr\xC3\xBC\xC3\x9F" "e aus K\xC3\xB6ln",   "Gr\xFC\xDF" "e aus K\xF6ln"},
    {"RawLatin1AsItIs",         "Gr\xFC\xDF" "e",                           "Gr\xFC\xDF" "e"},
    {"RawUtf8BesideAWord",      "\xC3\xA9t\xC3\xA9 =?ISO-8859-1?Q?=E9t=E9?=", "\xE9t\xE9 \xE9t\xE9"},
    {"CannotShowCyrillic",      "=?UTF-8?B?0J/RgNC40LLQtdGC?= world",      "?????? world"},
    {"CannotShowAnEmoji",       "=?UTF-8?Q?=F0=9F=98=80_ok?=",              "? ok"},
    {"EuroSignFromUtf8",        "=?UTF-8?Q?5_=E2=82=AC?=",                  "5 \x80"},
    {"EuroSignFrom1252",        "=?windows-1252?Q?5_=80?=",                 "5 \x80"},
    {"ControlsBecomeBlanks",    "=?UTF-8?Q?a=0D=0Ab=00c=09d=7F?=",          "a  b c\td "},
    {"RawControlsBecomeBlanks", "a\x01" "b\x7F",                            "a b "},
    // Left as they stand.
    {"UnknownCharset",          "=?x-unknown?Q?abc?= =?UTF-8?Q?d?=",       "=?x-unknown?Q?abc?= d"},
    {"NoCharset",               "=??Q?abc?=",                               "=??Q?abc?="},
    {"UnknownEncoding",         "=?UTF-8?X?abc?=",                          "=?UTF-8?X?abc?="},
    {"NoEnd",                   "=?UTF-8?Q?abc",                            "=?UTF-8?Q?abc"},
    {"BlankInEncodedText",      "=?UTF-8?Q?a b?=",                          "=?UTF-8?Q?a b?="},
    {"BadHexInQ",               "=?UTF-8?Q?a=G1?=",                         "=?UTF-8?Q?a=G1?="},
    {"HexCutShortInQ",          "=?UTF-8?Q?a=4?=",                          "=?UTF-8?Q?a=4?="},
    {"BadDigitInB",             "=?UTF-8?B?w6!k?=",                         "=?UTF-8?B?w6!k?="},
    {"DigitAfterPaddingInB",    "=?UTF-8?B?w6Q=w6Q=?=",                     "=?UTF-8?B?w6Q=w6Q=?="},
    {"OneDigitGroupInB",        "=?UTF-8?B?w6QAx?=",                        "=?UTF-8?B?w6QAx?="},
    {"BrokenWordKeepsItsBlank", "=?UTF-8?B?w?= =?UTF-8?Q?a?=",             "=?UTF-8?B?w?= a"},
    // Cut at the field without splitting a character of the header's charset.
    {"LongWordsCut",            Repeated("=?UTF-8?Q?=C3=BC=C3=BC=C3=BC?= ", 20), kSixtyUmlauts.substr(0, 49)},
    {"LongRawUtf8Cut",          Repeated("\xC3\xBC", 60),                   kSixtyUmlauts.substr(0, 49)},
    {"CutAtTheSize",            "=?UTF-8?Q?abc=C3=BC?=",                    "abc",  4},
    {"NoRoomAtAll",             "=?UTF-8?Q?abc?=",                          "",     1},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Cases, HeaderTextTest, testing::ValuesIn(decodeCases), CaseName());

// Calls DecodeHeaderText directly because Decoded insists on a terminator in the buffer, and a
// size of 0 leaves no room even for that. Any write would replace the 'z'.
TEST(HeaderTextTest, SizeZeroWritesNothing)
{
    char out = 'z';
    DecodeHeaderText("abc", &out, 0);
    EXPECT_EQ(out, 'z');
}

#ifdef _WIN32
// Charsets beyond the native stand-in, through the Windows conversions.
// clang-format off
const DecodeCase windowsCases[] = {
    {"Latin2",                  "=?ISO-8859-2?Q?=A3=F3d=BC_=E9?=",          "?\xF3" "d? \xE9"},
    {"NoLookAlikeForAMissingCharacter", "=?windows-1250?Q?=E8?=",           "?"},
    {"Koi8r",                   "=?KOI8-R?B?8NLJ18XU?=",                    "??????"},
    {"Latin9EuroSign",          "=?ISO-8859-15?Q?=A4?=",                    "\x80"},
    {"Windows1257",             "=?windows-1257?Q?=E4?=",                   "\xE4"},
    {"Rfc2047TwoCharsetsInB",   "=?ISO-8859-1?B?SWYgeW91IGNhbiByZWFkIHRoaXMgeW8=?= "
                                "=?ISO-8859-2?B?dSB1bmRlcnN0YW5kIHRoZSBleGFtcGxlLg==?=",
                                "If you can read this you understand the example.", 60},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Windows, HeaderTextTest, testing::ValuesIn(windowsCases), CaseName());
#endif

// A double-byte ANSI code page, as Japanese Windows has: HIRAGANA A takes the
// two bytes 82 A0, and every byte from 81 to 9F leads a pair.
class CDoubleByteCodePages : public CCodePages
{
  public:
    // Refuses all code pages. The UTF-8 in the test below must therefore be decoded without the
    // help of this class.
    bool Decode(unsigned, const char*, std::size_t, std::u32string&) const override { return false; }

    // Returns the number of bytes written, one or two, and adds no terminator.
    int EncodeAnsi(char32_t c, char* out) const override
    {
        // Everything but HIRAGANA A becomes a question mark, even plain letters. As the test
        // expects its "a" and "b" unchanged, ASCII must reach the output without passing through
        // here.
        if (c != 0x3042)
        {
            out[0] = '?';
            return 1;
        }
        out[0] = '\x82';
        out[1] = '\xA0';
        return 2;
    }

    // The parameter is unsigned because a lead byte such as 82 would be negative in a signed char
    // and fail the comparison. A0, the second byte of the pair, does not itself lead one.
    int AnsiCharLength(unsigned char lead) const override { return lead >= 0x81 && lead <= 0x9F ? 2 : 1; }
};

// Size 5 leaves four bytes for text: "a" and one pair take three, and the next pair would need two
// where one is left. That byte stays unused instead of taking half a character.
TEST(HeaderTextTest, DoubleByteCharacterIsNeverSplit)
{
    const CDoubleByteCodePages doubleByte;
    // "a" and three HIRAGANA A, encoded and as raw UTF-8.
    EXPECT_EQ(Decoded("=?UTF-8?Q?a=E3=81=82=E3=81=82=E3=81=82?=", 5, doubleByte), "a\x82\xA0");
    // Here five bytes are available, and "a" with two pairs fills them exactly, so nothing is cut.
    EXPECT_EQ(Decoded("a\xE3\x81\x82\xE3\x81\x82", 6, doubleByte), "a\x82\xA0\x82\xA0");
    // Raw bytes in the ANSI code page already.
    EXPECT_EQ(Decoded("a\x82\xA0\x82\xA0", 5, doubleByte), "a\x82\xA0");
    // The value ends after a lead byte. It must become a question mark and not form a pair with
    // the terminator, which would carry the reading past the end.
    EXPECT_EQ(Decoded("ab\x82", 10, doubleByte), "ab?");
}

struct CharsetCase
{
    const char* name;
    // 0 stands for a name that is not recognised.
    unsigned codePage;
};

TEST(CharsetNameTest, NamesTheCodePage)
{
    // Must outlive the table, which keeps only a pointer to its characters. Its 40 letters test a
    // name longer than any real one in the list.
    const std::string tooLong(40, 'a');
    // clang-format off
    const CharsetCase cases[] = {
        {"UTF-8", 65001},           {"utf8", 65001},            {"ISO-8859-1", 1252},
        {"iso_8859-1:1987", 1252},  {"Latin1", 1252},           {"US-ASCII", 1252},
        {"ISO-8859-2", 28592},      {"ISO-8859-9", 28599},      {"iso-8859-11", 874},
        {"ISO-8859-15", 28605},     {"ISO-8859-16", 28606},     {"Windows-1250", 1250},
        {"windows-1258", 1258},     {"cp1251", 1251},           {"x-cp1252", 1252},
        {"IBM866", 866},            {"KOI8-R", 20866},          {"koi8-u", 21866},
        {"Shift_JIS", 932},         {"GB2312", 936},            {"Big5", 950},
        {"EUC-KR", 949},
        {"x-unknown", 0},           {"", 0},                    {"cp", 0},
        {"cp0", 0},                 {"windows-42", 0},          {"cp123456", 0},
        {"windows-1252x", 0},       {"utf-8x", 0},              {tooLong.c_str(), 0},
    };
    // clang-format on
    for (const CharsetCase& c : cases)
        EXPECT_EQ(CodePageOfCharset(c.name, std::strlen(c.name)), c.codePage) << c.name;
    // The length decides where the name ends, not a terminator: of "UTF-8?Q" only the first five
    // characters count. This is how a charset stands inside an encoded word, followed directly by
    // the rest of it.
    EXPECT_EQ(CodePageOfCharset("UTF-8?Q", 5), 65001u);
}
} // namespace
