/*
 * Gives tests their common footing: global settings that are put back afterwards, a sockets
 * library started and stopped around each test, and plain text made from logs, records and
 * certificates. LoopbackTest holds a CTestSettings, so the settings change before SetUp starts the
 * sockets and return after TearDown has stopped them. Both act on g_settings and g_activityLog,
 * which the whole process shares, so their lifetimes have to nest.
 */
#include "tests/core/TestSupport.h"

#include "check/MessageList.h"
#include "notify/NotificationSet.h"
#include "notify/NotifyPass.h"
#include "protocols/SocketStream.h"
#include "protocols/TlsStream.h"

#include <fstream>
#include <iterator>
#include <malloc.h>
#include <sstream>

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

// The copy is made in the initializer list, before the body changes the first setting.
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

std::string PemFingerprint(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string begin = "-----BEGIN CERTIFICATE-----";
    const std::size_t from = text.find(begin) + begin.size();
    const std::size_t to = text.find("-----END CERTIFICATE-----", from);
    const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::vector<unsigned char> der;
    unsigned bits = 0;
    int count = 0;
    for (std::size_t i = from; i < to; ++i)
    {
        const std::size_t value = alphabet.find(text[i]);
        // Skips what is not base64 data: the line ends and the "=" padding.
        if (value == std::string::npos)
            continue;
        // Each character adds six bits, and a byte leaves as soon as eight are there. "MI" is 12
        // and 8: 12 * 64 + 8 = 776, count 12, so 776 >> 4 = 0x30 goes out and four bits wait.
        bits = bits << 6 | static_cast<unsigned>(value);
        count += 6;
        if (count >= 8)
        {
            count -= 8;
            der.push_back(static_cast<unsigned char>(bits >> count));
        }
    }
    return FingerprintText(der);
}

void NotifyQuietly(CMessageList& messages)
{
    CDefaultNotification quiet;
    quiet.Beep = 0;
    quiet.Envelope = 0;
    // The pointer leads to a local object, so it has to be cleared before the function returns.
    g_notifications.defaultNotification = &quiet;
    NotifyNewMail(messages, 0, 0);
    g_notifications.defaultNotification = nullptr;
}

std::string RecordsText(const CMessageList& messages)
{
    std::ostringstream out;
    for (std::uint32_t i = 0; i < messages.GetCount(); ++i)
    {
        const CMessageInfo& record = *MessageAt(messages, i);
        out << record.uid << " | " << record.author << " | " << record.subject << " | " << record.date
            << " | " << record.size << " | " << record.received << " | state " << record.state << "\n";
    }
    return out.str();
}
