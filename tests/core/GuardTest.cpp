// The line that an exception which escaped every handler leaves in the log.
#include "base/Guard.h"

#include "base/ActivityLog.h"
#include "tests/core/TestSupport.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <string>

namespace
{

struct CEscapeCase
{
    const char* name;
    // A plain function pointer is enough, as the lambdas in the table capture nothing.
    void (*raise)();
    const char* line;
};

const CEscapeCase kEscapeCases[] = {
    {"OutOfMemory", [] { throw std::bad_alloc(); }, "Out of memory error"},
    {"StandardException", [] { throw std::runtime_error("no such account"); },
     "Unexpected error: no such account"},
    {"AnythingElse", [] { throw 7; }, "Unexpected error of an unknown kind"},
};

class EscapedExceptionLineTest : public testing::TestWithParam<CEscapeCase>
{
  protected:
    // The log is global, so lines or an error flag left by another test would spoil the
    // comparison.
    void SetUp() override { g_activityLog.Clear(); }
    void TearDown() override { g_activityLog.Clear(); }
};

} // namespace

TEST_P(EscapedExceptionLineTest, IsAnErrorLineNamingWhatWentWrong)
{
    try
    {
        GetParam().raise();
    }
    catch (...)
    {
        // Takes no argument, so it has to find the exception itself and must be called while the
        // handler is still active.
        ReportEscapedException();
    }
    // Comparing the whole list also proves that exactly one line was written.
    EXPECT_EQ(LogLinesNewestFirst(), std::vector<std::string>{GetParam().line});
    EXPECT_EQ(g_activityLog.errorFlag, 1);
}

INSTANTIATE_TEST_SUITE_P(Kinds, EscapedExceptionLineTest, testing::ValuesIn(kEscapeCases), CaseName());
