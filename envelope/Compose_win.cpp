#include "envelope/Compose.h"

#include "base/WindowHelpers.h"
#include "envelope/Preview.h"
#include "envelope/ReplyText.h"

#include <new>
#include <string>
#include <vector>

namespace
{
const char kComposeCaption[] = "Quorbinet Compose Message";

// The message's text as the check kept it, or fetched now into room for the
// size the server gave and its terminator; false when the fetch failed,
// which it has reported.
bool AppendMessageText(CMailAccount& account, HWND owner, const CMessageInfo& message, std::string& body)
{
    if (message.text != nullptr)
    {
        body += message.text;
        return true;
    }
    const std::int32_t size = message.size > 0 ? message.size : 0;
    std::vector<char> fetched(static_cast<std::size_t>(size) + 1, '\0');
    if (!FetchMessageText(&account, owner, message.uid, nullptr, size, fetched.data()))
        return false;
    fetched.back() = '\0';
    body += fetched.data();
    return true;
}

// The cursor is restored on every way out.
class CWaitCursorScope
{
  public:
    CWaitCursorScope() { SetWaitCursor(TRUE); }
    ~CWaitCursorScope() { SetWaitCursor(FALSE); }
    CWaitCursorScope(const CWaitCursorScope&) = delete;
    CWaitCursorScope& operator=(const CWaitCursorScope&) = delete;
};
} // namespace

int ReplyOrForward(CMailAccount* account, HWND owner, const CMessageInfo& message, const char* prefix,
                   const char* recipients, const char* text, int quote, int quiet)
{
    std::string subject;
    std::string body;
    try
    {
        const CWaitCursorScope waiting;
        if (account == nullptr || !account->EnsureConnected(owner, kComposeCaption))
            return 0;
        body = ReplyHead(text, message, quote != 0);
        if (quote && !AppendMessageText(*account, owner, message, body))
            return 0;
        subject = ReplySubject(prefix, message);
    }
    catch (const std::bad_alloc&)
    {
        return 0;
    }
    account->SendMail(owner, recipients, subject.c_str(), body.c_str(), quiet);
    return 1;
}
