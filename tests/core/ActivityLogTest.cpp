#include "base/ActivityLog.h"

#include "base/TextHelpers.h"
#include "settings/GlobalSettings.h"
#include "tests/core/TestSupport.h"

#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

namespace
{

class CFakeLogView : public CActivityLogView
{
  public:
    bool IsOpen() const override { return open; }
    void ShowLine(const CLogEntry& entry) override { shownLines.push_back(entry.text); }
    void Open() override { ++openCount; }

    bool open = false;
    std::vector<std::string> shownLines;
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

TEST(FormatLogLineTest, StampsTheLocalTimeToTheMinute)
{
    CLogEntry entry = {};
    std::tm local = {};
    local.tm_year = 2026 - 1900;
    local.tm_mon = 2;
    local.tm_mday = 5;
    local.tm_hour = 9;
    local.tm_min = 7;
    local.tm_sec = 59;
    local.tm_isdst = -1;
    entry.time = std::mktime(&local);
    CopyText(entry.text, "Check completed.", sizeof entry.text);

    char line[kLogLineSize];
    FormatLogLine(entry, line);
    EXPECT_STREQ(line, "[2026/03/05 09:07] Check completed.\r\n");
}

TEST(FormatLogLineTest, LongestTextKeepsItsLineEnd)
{
    CLogEntry entry = {};
    entry.time = std::time(nullptr);
    const std::string text(sizeof entry.text - 1, 'x');
    text.copy(entry.text, text.size());

    char line[kLogLineSize];
    FormatLogLine(entry, line);
    const std::string shown(line);
    EXPECT_EQ(shown.substr(shown.size() - text.size() - 2), text + "\r\n");
}
