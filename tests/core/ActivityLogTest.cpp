/*
 * Adds lines to an activity log and checks what it keeps, what it passes on to an open window and
 * how an entry becomes a line of text. The fixture gives each of its tests a log that reads the
 * global settings at the time of a call, so a test sets the level before it adds lines. Kept lines
 * are read back newest first, while a fake view records what reaches the window. The tests of the
 * bound add numbered lines, from which they work out which ones must be left after a drop. The
 * formatting tests need no log and build their entries by hand.
 */
#include "base/ActivityLog.h"

#include "base/Clock.h"
#include "base/TextHelpers.h"
#include "settings/GlobalSettings.h"
#include "tests/core/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <string>
#include <vector>

namespace
{

// Records the calls and does nothing else. Open does not set the open flag, so the window still
// counts as closed afterwards, and ShowAllLines leaves shownLines as it is.
class CFakeLogView : public CActivityLogView
{
  public:
    bool IsOpen() const override { return open; }
    void ShowLine(const CLogEntry& entry) override { shownLines.push_back(entry.text); }
    void ShowAllLines() override { ++showAllCount; }
    void Open() override { ++openCount; }

    bool open = false;
    std::vector<std::string> shownLines;
    int showAllCount = 0;
    int openCount = 0;
};

// Every test starts from the default settings and leaves them so.
class ActivityLogTest : public testing::Test
{
  protected:
    void SetUp() override { g_settings = CGlobalSettings(); }
    void TearDown() override { g_settings = CGlobalSettings(); }

    CActivityLog log{g_settings};
};

} // namespace

TEST_F(ActivityLogTest, KeepsLinesNewestFirst)
{
    log.Add("one");
    log.AddError("two");
    log.Add("three");
    EXPECT_EQ(LogLinesNewestFirst(log), (std::vector<std::string>{"three", "two", "one"}));
}

TEST_F(ActivityLogTest, CutsLongTextsTo255Characters)
{
    const std::string text(300, 'x');
    log.Add(text.c_str());
    EXPECT_EQ(std::string(log.Newest()->text), text.substr(0, 255));
}

// A name with a line break must not forge a line of its own in the window.
TEST_F(ActivityLogTest, ControlCharactersShowAsBlanksSoEveryEntryStaysOneLine)
{
    // Each control character becomes one blank, so "\r\n" and the two at the end give two blanks
    // each. The byte 0xe9 in the second text is above the control characters and stays.
    log.Add("Checking for mail on Home\r\n[2026/03/05 09:07] Check completed.\tDone\x7f\x1b");
    log.AddError("Caf\xe9\nnext");
    EXPECT_EQ(LogLinesNewestFirst(log),
              (std::vector<std::string>{
                  "Caf\xe9 next", "Checking for mail on Home  [2026/03/05 09:07] Check completed. Done  "}));

    char line[kLogLineSize];
    FormatLogLine(*log.Newest()->next, line);
    const std::string shown(line);
    // The first line break found must be the one that ends the line, which takes up the last two
    // characters.
    EXPECT_EQ(shown.find_first_of("\r\n"), shown.size() - 2) << shown;
}

namespace
{

// The log's texts are numbered lines "line N", oldest first.
void AddNumberedLines(CActivityLog& log, int from, int to)
{
    for (int number = from; number <= to; ++number)
        log.Add(("line " + std::to_string(number)).c_str());
}

// Compared word for word, number included, so it has to change together with the note in the log.
const std::string kDroppedNote = "Older lines were dropped: the log keeps at most its newest 5000 lines.";

} // namespace

TEST_F(ActivityLogTest, KeepsTheNewestLinesWithinItsBoundAndSaysOlderOnesWereDropped)
{
    AddNumberedLines(log, 1, kMaxLogLines);
    EXPECT_EQ(log.LineCount(), kMaxLogLines);
    std::vector<std::string> lines = LogLinesNewestFirst(log);
    ASSERT_EQ(lines.size(), kMaxLogLines);
    EXPECT_EQ(lines.back(), "line 1") << "nothing dropped up to the bound";

    const int last = kMaxLogLines + 1;
    AddNumberedLines(log, last, last);
    lines = LogLinesNewestFirst(log);
    ASSERT_EQ(lines.size(), kLogLinesAfterDrop);
    EXPECT_EQ(log.LineCount(), kLogLinesAfterDrop);
    EXPECT_EQ(lines.front(), "line " + std::to_string(last));
    // The note takes one of the places left after a drop. If ten lines were left and the last was
    // 21, nine numbered ones would remain, 13 to 21, and 21 - 10 + 2 gives 13.
    EXPECT_EQ(lines[lines.size() - 2], "line " + std::to_string(last - kLogLinesAfterDrop + 2));
    EXPECT_EQ(lines.back(), kDroppedNote);
}

TEST_F(ActivityLogTest, ALongRunStaysBoundedWithOneNoteAtTheOldestEnd)
{
    // Long enough to go past the bound several times, so each later drop has to replace the
    // earlier note and not add another.
    const int total = 4 * kMaxLogLines + 123;
    for (int number = 1; number <= total; ++number)
    {
        log.Add(("line " + std::to_string(number)).c_str());
        ASSERT_LE(log.LineCount(), kMaxLogLines);
    }
    const std::vector<std::string> lines = LogLinesNewestFirst(log);
    EXPECT_EQ(lines.size(), log.LineCount());
    EXPECT_EQ(lines.front(), "line " + std::to_string(total));
    EXPECT_EQ(lines.back(), kDroppedNote);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), kDroppedNote), 1);
    // The lines kept are the newest, one after the other.
    EXPECT_EQ(lines[lines.size() - 2], "line " + std::to_string(total - static_cast<int>(lines.size()) + 2));
}

TEST_F(ActivityLogTest, ClearStartsTheBoundAfresh)
{
    AddNumberedLines(log, 1, kMaxLogLines + 1);
    log.Clear();
    AddNumberedLines(log, 1, kMaxLogLines);
    const std::vector<std::string> lines = LogLinesNewestFirst(log);
    ASSERT_EQ(lines.size(), kMaxLogLines);
    EXPECT_EQ(lines.back(), "line 1");
}

// Inserting the new line alone would leave the dropped ones in the window.
TEST_F(ActivityLogTest, AnOpenWindowShowsAllLinesAnewWhenOlderOnesAreDropped)
{
    CFakeLogView view;
    view.open = true;
    log.SetView(&view);
    AddNumberedLines(log, 1, kMaxLogLines);
    EXPECT_EQ(view.showAllCount, 0);
    EXPECT_EQ(view.shownLines.size(), kMaxLogLines);

    AddNumberedLines(log, kMaxLogLines + 1, kMaxLogLines + 1);
    EXPECT_EQ(view.showAllCount, 1);
    // The line that caused the drop comes with the redraw and is not shown singly as well, or the
    // window would have it twice.
    EXPECT_EQ(view.shownLines.size(), kMaxLogLines);
    // The view ends with the test body, while the log lives on in the fixture.
    log.SetView(nullptr);
}

TEST_F(ActivityLogTest, ErrorLineSetsTheFlagAndClearEndsItWithTheLines)
{
    log.Add("info");
    EXPECT_EQ(log.errorFlag, 0);
    log.AddError("failed");
    EXPECT_NE(log.errorFlag, 0);

    log.Clear();
    EXPECT_EQ(log.errorFlag, 0);
    EXPECT_EQ(log.Newest(), nullptr);

    log.Add("after");
    EXPECT_EQ(LogLinesNewestFirst(log), std::vector<std::string>{"after"});
}

struct LevelCase
{
    LogLevel level;
    std::vector<std::string> kept;
};

class LogLevelTest : public ActivityLogTest, public testing::WithParamInterface<LevelCase>
{
};

// The level decides about information lines only: errors are kept at each of the three levels and
// set the flag.
TEST_P(LogLevelTest, DecidesWhichLinesAreKept)
{
    g_settings.LogOnlyErrors = GetParam().level;
    log.Add("info");
    log.AddError("error");
    EXPECT_EQ(LogLinesNewestFirst(log), GetParam().kept);
    EXPECT_NE(log.errorFlag, 0);
}

INSTANTIATE_TEST_SUITE_P(Levels, LogLevelTest,
                         testing::Values(LevelCase{LogNormal, {"error", "info"}},
                                         LevelCase{LogErrorsOnly, {"error"}},
                                         LevelCase{LogTroubleshooting, {"error", "info"}}));

struct ViewCase
{
    const char* name;
    LogLevel level;
    bool showEachError;
    bool windowOpen;
    bool isError;
    bool lineShown;
    bool windowOpened;
};

class LogViewTest : public ActivityLogTest, public testing::WithParamInterface<ViewCase>
{
};

TEST_P(LogViewTest, ShowsTheLineOrOpensTheWindow)
{
    const ViewCase& c = GetParam();
    g_settings.LogOnlyErrors = c.level;
    g_settings.ShowEachError = c.showEachError;
    CFakeLogView view;
    view.open = c.windowOpen;
    log.SetView(&view);

    if (c.isError)
        log.AddError("line");
    else
        log.Add("line");

    // A closed window gets no line, even when the error makes the log open it.
    EXPECT_EQ(view.shownLines, c.lineShown ? std::vector<std::string>{"line"} : std::vector<std::string>{});
    EXPECT_EQ(view.openCount, c.windowOpened ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LogViewTest,
    testing::Values(
        ViewCase{"OpenWindowGetsInfoLine", LogNormal, false, true, false, true, false},
        ViewCase{"OpenWindowGetsErrorLine", LogNormal, true, true, true, true, false},
        ViewCase{"ErrorOpensClosedWindowWhenAsked", LogNormal, true, false, true, false, true},
        ViewCase{"ErrorLeavesWindowClosedUnlessAsked", LogNormal, false, false, true, false, false},
        ViewCase{"InfoNeverOpensWindow", LogNormal, true, false, false, false, false},
        ViewCase{"DroppedInfoNeverReachesOpenWindow", LogErrorsOnly, false, true, false, false, false},
        ViewCase{"ErrorsOnlyStillOpensWindow", LogErrorsOnly, true, false, true, false, true}),
    CaseName());

// Seconds are cut off, not rounded: 09:07:59 shows as 09:07. The later dates lie past the end of a
// signed 32-bit time, which is reached on 19 January 2038.
TEST(FormatLogLineTest, StampsTheLocalTimeToTheMinute)
{
    struct
    {
        int year;
        int month;
        int day;
        int hour;
        int minute;
        int second;
        const char* line;
    } const cases[] = {
        {2026, 3, 5, 9, 7, 59, "[2026/03/05 09:07] Check completed.\r\n"},
        {2038, 1, 19, 23, 59, 0, "[2038/01/19 23:59] Check completed.\r\n"},
        {2040, 6, 4, 9, 0, 0, "[2040/06/04 09:00] Check completed.\r\n"},
        {2100, 3, 1, 0, 1, 30, "[2100/03/01 00:01] Check completed.\r\n"},
    };
    for (const auto& c : cases)
    {
        CLogEntry entry = {};
        std::tm local = {};
        local.tm_year = c.year - 1900;
        local.tm_mon = c.month - 1;
        local.tm_mday = c.day;
        local.tm_hour = c.hour;
        local.tm_min = c.minute;
        local.tm_sec = c.second;
        // Leaves it to the time library to find out whether summer time applies on that date.
        local.tm_isdst = -1;
        entry.time = SecondsOfLocalTime(local);
        CopyText(entry.text, "Check completed.", sizeof entry.text);

        char line[kLogLineSize];
        FormatLogLine(entry, line);
        EXPECT_STREQ(line, c.line);
    }
}

TEST(FormatLogLineTest, LongestTextKeepsItsLineEnd)
{
    CLogEntry entry = {};
    entry.time = ClockNow();
    const std::string text(sizeof entry.text - 1, 'x');
    // copy writes no terminator; the one needed is there because the entry starts out zeroed and
    // the text is one shorter than the field.
    text.copy(entry.text, text.size());

    char line[kLogLineSize];
    FormatLogLine(entry, line);
    const std::string shown(line);
    EXPECT_EQ(shown.substr(shown.size() - text.size() - 2), text + "\r\n");
}
