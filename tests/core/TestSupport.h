// Helpers that the tests of several programs share: the activity log's lines,
// a log that records them, an expected exception, names for the cases of a
// table, and the settings of a test that talks over sockets.
#ifndef QUORBINET_TESTS_CORE_TESTSUPPORT_H
#define QUORBINET_TESTS_CORE_TESTSUPPORT_H

#include "base/ActivityLog.h"
#include "settings/GlobalSettings.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// A log sink that keeps its lines in order, error lines marked "error: ".
class CRecordingLog : public CLogSink
{
  public:
    void Add(const char* text) override { lines.push_back(text); }
    void AddError(const char* text) override { lines.push_back(std::string("error: ") + text); }

    std::vector<std::string> lines;
};

// The texts of the log's lines, the newest first.
std::vector<std::string> LogLinesNewestFirst(const CActivityLog& log = g_activityLog);

class CMessageList;

// Every record of the list with the fields a check fills, a line each.
std::string RecordsText(const CMessageList& messages);

// The pass that follows every check, with a default notification that shows
// nothing: announced records are marked so and those left unseen dropped.
void NotifyQuietly(CMessageList& messages);

// The bytes the heap gave a block allocated with new[]: at least what was
// asked for, and little more.
std::size_t HeapBlockSize(const void* block);

// The fingerprint, as the TLS errors write it, of the first certificate of a
// PEM file.
std::string PemFingerprint(const std::string& path);

// The exception that action throws; when it throws none, a failure of the
// test and an exception that no case expects.
template <typename Exception, typename Action> Exception ExceptionOf(Action action)
{
    try
    {
        action();
    }
    catch (const Exception& exception)
    {
        return exception;
    }
    ADD_FAILURE() << "the expected exception was not thrown";
    return Exception(-1, "none thrown");
}

// Names each case of a table after its name field.
struct CaseName
{
    template <typename Case> std::string operator()(const testing::TestParamInfo<Case>& testCase) const
    {
        return testCase.param.name;
    }
};

// Keeps g_settings while it lives and then puts them back. Meanwhile the socket
// time-out is short enough that a test that goes wrong ends soon and the log
// takes the lines of logLevel; the activity log is emptied at both ends.
class CTestSettings
{
  public:
    explicit CTestSettings(std::uint32_t logLevel);
    ~CTestSettings();
    CTestSettings(const CTestSettings&) = delete;
    CTestSettings& operator=(const CTestSettings&) = delete;

  private:
    CGlobalSettings saved;
};

// A test that talks over loopback sockets: the sockets library started, and
// the settings of CTestSettings.
class LoopbackTest : public testing::Test
{
  protected:
    explicit LoopbackTest(std::uint32_t logLevel) : settings(logLevel) {}

    void SetUp() override;
    void TearDown() override;

  private:
    CTestSettings settings;
};

#endif
