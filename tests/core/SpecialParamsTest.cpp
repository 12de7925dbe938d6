// The special parameters: the expansion's examples and limits as a table,
// and the command-line quoting, checked by splitting the result as a Windows
// program splits its command line.
#include "notify/SpecialParams.h"
#include "protocols/MessageInfo.h"

#include "tests/core/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

struct CMessageCase
{
    const char* author;
    const char* subject;
    const char* text;
};

// A null text leaves SetText uncalled, so a case can tell a message whose text was never set from
// one with an empty text.
void Fill(CMessageInfo& message, const CMessageCase& fields)
{
    message.SetAccount("Work");
    message.SetAuthor(fields.author);
    message.SetSubject(fields.subject);
    message.SetDate("2024/05/06 07:08:09");
    if (fields.text != nullptr)
        message.SetText(fields.text);
}

// Runs ExpandSpecialParams on a buffer one character longer than the capacity it is told. The
// extra '#' at the end must survive, which shows that nothing was written past the capacity.
std::string Expand(const char* templ, const CMessageCase& fields, ParamQuoting quoting,
                   std::size_t capacity = kExpandedParamsSize)
{
    CMessageInfo message;
    Fill(message, fields);
    std::string output(capacity + 1, '#');
    ExpandSpecialParams(output.data(), capacity, templ, message, quoting);
    EXPECT_EQ(output[capacity], '#') << "nothing past the capacity";
    // Going through c_str() ends the result at the terminating NUL, so its size is the length of
    // the text and not that of the buffer.
    return output.c_str();
}

struct CExpandCase
{
    const char* name;
    const char* templ;
    CMessageCase message;
    ParamQuoting quoting;
    const char* expected;
};

class ExpandTest : public testing::TestWithParam<CExpandCase>
{
};

TEST_P(ExpandTest, GivesTheText)
{
    const CExpandCase& c = GetParam();
    EXPECT_EQ(Expand(c.templ, c.message, c.quoting), c.expected);
}

constexpr CMessageCase kAnn{"Ann", "Hi", "body"};
constexpr ParamQuoting kPlain = ParamQuoting::None;
constexpr ParamQuoting kCommand = ParamQuoting::CommandLine;

// Expected texts are C++ literals, so their backslashes appear doubled. In
// ValueBackslashBeforeQuote the value a\"b becomes "a\\\"b": the backslash before the quote is
// doubled and the quote gets one of its own. The date loses its seconds, 07:08:09 giving 07:08.
// TemplateQuotedBlank moves the template's quotes to where the blank needs them, which still
// splits into the arguments "a b" and "c".
const CExpandCase kExpandCases[] = {
    {"Example", "Mail from %A: %S 100%%", kAnn, kPlain, "Mail from Ann: Hi 100%"},
    {"NullTemplate", nullptr, kAnn, kPlain, ""},
    {"EveryLetterEitherCase", "%n %N %a %d %t %s", kAnn, kPlain, "Work Work Ann 2024/05/06 07:08 body Hi"},
    {"OtherLetterStays", "%Q", kAnn, kPlain, "%Q"},
    {"LonePercentAtTheEnd", "50%", kAnn, kPlain, "50%"},
    {"PercentBeforePercentLetter", "%x%A", kAnn, kPlain, "%xAnn"},
    {"NoTextIsEmpty", "[%T]", {"Ann", "Hi", nullptr}, kPlain, "[]"},
    {"WindowTextUnquoted", "%S", {"a", "say \"x\" \\", nullptr}, kPlain, "say \"x\" \\"},
    {"BareValueQuoted", "/play %S", kAnn, kCommand, "/play \"Hi\""},
    {"QuotedValueStaysInside", "\"%S\"", kAnn, kCommand, "\"Hi\""},
    {"ValueQuoteEscaped", "\"%S\"", {"a", "a\" /evil", nullptr}, kCommand, "\"a\\\" /evil\""},
    {"ValueBackslashBeforeClose", "\"%S\"", {"a", "dir\\", nullptr}, kCommand, "\"dir\\\\\""},
    {"ValueBackslashBeforeQuote", "%S", {"a", "a\\\"b", nullptr}, kCommand, "\"a\\\\\\\"b\""},
    {"EmptyValueKeepsItsArgument", "-s %S -x", {"a", "", nullptr}, kCommand, "-s \"\" -x"},
    {"TemplateArgumentsKept", "-a %A -s \"%S\"", kAnn, kCommand, "-a \"Ann\" -s \"Hi\""},
    {"TemplateQuotedBlank", "\"a b\" c", kAnn, kCommand, "a\" b\" c"},
    {"TemplateEscapedQuote", "\\\"x", kAnn, kCommand, "\\\"x"},
    {"PercentsAreNotSpecial", "%% %Q", kAnn, kCommand, "% %Q"},
};

INSTANTIATE_TEST_SUITE_P(Templates, ExpandTest, testing::ValuesIn(kExpandCases), CaseName());

// How a Windows program splits its command line into arguments.
std::vector<std::string> SplitCommandLine(const std::string& line)
{
    std::vector<std::string> arguments;
    std::string current;
    // inArgument is kept apart from current because an argument may be empty: a bare pair of
    // quotes must still yield one.
    bool inArgument = false, quoted = false;
    for (std::size_t i = 0; i < line.size();)
    {
        const char c = line[i];
        if ((c == ' ' || c == '\t') && !quoted)
        {
            if (inArgument)
                arguments.push_back(current);
            current.clear();
            inArgument = false;
            ++i;
            continue;
        }
        inArgument = true;
        if (c == '\\')
        {
            std::size_t run = 0;
            while (i < line.size() && line[i] == '\\')
                ++run, ++i;
            // Backslashes are special only in front of a quote: pairs give one backslash each, and
            // an odd one left over makes the quote literal. Three backslashes and a quote give \"
            // while two give one backslash and leave the quote for the next round, where it opens
            // or closes quoting.
            if (i < line.size() && line[i] == '"')
            {
                current.append(run / 2, '\\');
                if (run % 2 != 0)
                {
                    current += '"';
                    ++i;
                }
            }
            else
                current.append(run, '\\');
            continue;
        }
        if (c == '"')
        {
            // Inside quotes a doubled quote stands for one literal quote, and the quoting stays
            // open.
            if (quoted && i + 1 < line.size() && line[i + 1] == '"')
            {
                current += '"';
                i += 2;
                continue;
            }
            quoted = !quoted;
            ++i;
            continue;
        }
        current += c;
        ++i;
    }
    // The last argument has no blank after it to end it.
    if (inArgument)
        arguments.push_back(current);
    return arguments;
}

struct CInjectionCase
{
    const char* name;
    const char* templ;
    const char* subject;
    std::vector<std::string> arguments;
};

class CommandLineQuotingTest : public testing::TestWithParam<CInjectionCase>
{
};

// The expanded line is split again and compared as arguments, so a case fixes what the started
// program receives and not how the quoting is spelled.
TEST_P(CommandLineQuotingTest, SubjectStaysInItsArgument)
{
    const CInjectionCase& c = GetParam();
    EXPECT_EQ(SplitCommandLine(Expand(c.templ, {"Ann", c.subject, nullptr}, kCommand)), c.arguments);
}

// Subjects here hold the characters that could end an argument early. With QuoteBreakout the
// quotes in x" /delete "y stay part of the second argument, so /delete never becomes one of its
// own. QuoteRightAfterValue ends its value in a backslash right before a quote of the template,
// which must neither be escaped by it nor split the argument.
const CInjectionCase kInjectionCases[] = {
    {"QuoteBreakout", "/open \"%S\" /quiet", "x\" /delete \"y", {"/open", "x\" /delete \"y", "/quiet"}},
    {"BareBlanks", "/open %S /quiet", "two words", {"/open", "two words", "/quiet"}},
    {"TrailingBackslashes", "\"%S\" next", "c:\\dir\\\\", {"c:\\dir\\\\", "next"}},
    {"BackslashQuote", "%S", "\\\" /x", {"\\\" /x"}},
    {"JoinedWithTemplateText", "--subject=%S.", "a b\"c", {"--subject=a b\"c."}},
    {"TwoValuesInOneArgument", "\"%S%S\"", "\"", {"\"\""}},
    {"QuoteRightAfterValue", "%S\"tail\"", "v\\", {"v\\tail"}},
};

INSTANTIATE_TEST_SUITE_P(Subjects, CommandLineQuotingTest, testing::ValuesIn(kInjectionCases), CaseName());

struct CLimitCase
{
    const char* name;
    std::string templ;
    CMessageCase message;
    ParamQuoting quoting;
    std::size_t length;
};

class ExpandLimitTest : public testing::TestWithParam<CLimitCase>
{
};

TEST_P(ExpandLimitTest, KeepsToTheCapacity)
{
    const CLimitCase& c = GetParam();
    EXPECT_EQ(Expand(c.templ.c_str(), c.message, c.quoting).size(), c.length);
}

// Stands before kLimitCases because that table takes its c_str() pointer: objects of one file are
// initialized in the order of their definitions.
const std::string kLongText(5000, 't');

// The text is cut to fit, while a subject that does not fit is left out whole. After 2046 letters
// "Hi" would end at 2048, past the limit of 2047, so 2046 remain; after 2045 it fits exactly.
// Quoted, it takes four characters, too many after 2044.
const CLimitCase kLimitCases[] = {
    {"TextCutTo2047", "ab %T", {"Ann", "Hi", kLongText.c_str()}, kPlain, 2047},
    {"QuotedTextCutTo2047", "ab %T", {"Ann", "Hi", kLongText.c_str()}, kCommand, 2047},
    {"LiteralsBeyondDropped", std::string(3000, 'x'), kAnn, kPlain, 2047},
    {"SubjectThatDoesNotFitLeftOut", std::string(2046, 'x') + "%S", kAnn, kPlain, 2046},
    {"SubjectFitsExactly", std::string(2045, 'x') + "%S", kAnn, kPlain, 2047},
    {"QuotedSubjectLeftOutWhole", std::string(2044, 'x') + "%S", kAnn, kCommand, 2044},
};

INSTANTIATE_TEST_SUITE_P(Limits, ExpandLimitTest, testing::ValuesIn(kLimitCases), CaseName());

TEST(ExpandLimit, QuotedCutTextStaysOneArgument)
{
    const std::string text(3000, ' ');
    const std::string line = Expand("%T", {"Ann", "Hi", text.c_str()}, kCommand);
    // Of the 2047 characters two are the quotes, which leaves 2045 blanks. The cut must fall
    // before the closing quote, or the argument would stay open.
    EXPECT_EQ(line.size(), 2047u);
    EXPECT_EQ(SplitCommandLine(line), std::vector<std::string>{std::string(2045, ' ')});
}

TEST(ExpandLimit, CapacityOneGivesTheEmptyText)
{
    // The single character is taken by the terminating NUL.
    EXPECT_EQ(Expand("%A", kAnn, kPlain, 1), "");
}

} // namespace
