/*
 * Fills and frees the record of one message: the arrays inside it take shortened copies, while uid
 * and text own heap buffers that each new value replaces.
 */
#include "protocols/MessageInfo.h"

#include "base/TextHelpers.h"

#include <cstring>
#include <new>

CMessageInfo::~CMessageInfo()
{
    delete[] uid;
    delete[] text;
}

void CMessageInfo::SetAuthor(const char* from)
{
    CopyText(author, from, sizeof author);
}

void CMessageInfo::SetSubject(const char* subjectText)
{
    CopyText(subject, subjectText, sizeof subject);
}

void CMessageInfo::SetReceived(const char* timeStamp)
{
    CopyText(received, timeStamp, sizeof received);
}

void CMessageInfo::SetAccount(const char* name)
{
    CopyText(account, name, sizeof account);
}

void CMessageInfo::SetDate(const char* timeStamp)
{
    // Sixteen characters and the terminator fit, which ends the stamp after its minutes.
    CopyText(date, timeStamp, sizeof date);
}

int CMessageInfo::SetUid(const char* id)
{
    const std::size_t length = std::strlen(id);
    char* copy = new (std::nothrow) char[length + 1];
    if (copy == nullptr)
        return 0;
    std::memcpy(copy, id, length + 1);
    // Freed only once the copy exists, so a failed allocation keeps the old uid.
    delete[] uid;
    uid = copy;
    return 1;
}

int CMessageInfo::SetText(const std::string& fetched)
{
    // Freed before allocating, so old and new text are never held together.
    delete[] text;
    text = new (std::nothrow) char[fetched.size() + 1];
    if (text == nullptr)
        return 0;
    std::memcpy(text, fetched.c_str(), fetched.size() + 1);
    return 1;
}
