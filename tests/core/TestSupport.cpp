#include "tests/core/TestSupport.h"

#include "protocols/SocketStream.h"

#include <malloc.h>

std::size_t HeapBlockSize(const void* block)
{
#ifdef _WIN32
    return _msize(const_cast<void*>(block));
#else
    return malloc_usable_size(const_cast<void*>(block));
#endif
}

std::vector<std::string> LogLinesNewestFirst(const CActivityLog& log)
{
    std::vector<std::string> lines;
    for (const CLogEntry* entry = log.Newest(); entry != nullptr; entry = entry->next)
        lines.push_back(entry->text);
    return lines;
}

CTestSettings::CTestSettings(std::uint32_t logLevel) : saved(g_settings)
{
    g_settings.SocketTimeoutSecs = 10;
    g_settings.LogOnlyErrors = logLevel;
    g_activityLog.Clear();
}

CTestSettings::~CTestSettings()
{
    g_activityLog.Clear();
    g_settings = saved;
}

void LoopbackTest::SetUp()
{
    ASSERT_EQ(StartWinSock(g_activityLog), 1);
}

void LoopbackTest::TearDown()
{
    StopWinSock();
}
