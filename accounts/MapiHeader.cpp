/*
 * Turns a message read through Simple MAPI into the header texts and size of a mailbox walk.
 * BuildMapiHeader writes just what the message has, so ClearHeader must run first, or values of
 * the previous message would stay.
 */
#include "accounts/MapiHeader.h"

#include "accounts/SimpleMapi.h"
#include "base/TextHelpers.h"
#include "protocols/Mailbox.h"

#include <climits>
#include <cstring>

namespace
{

// "YYYY/MM/DD HH:MM": a digit wherever the pattern has a 9. A shorter text
// fails at its terminator.
bool IsMapiDate(const char* text)
{
    constexpr char kPattern[] = "9999/99/99 99:99";
    for (unsigned i = 0; i < kMapiDateLength; ++i)
    {
        const char expected = kPattern[i];
        // Only the shape is checked: "2004/05/17 09:30" passes, while "2004/5/17 9:30" fails at
        // index 6, where a slash stands in place of a digit.
        const bool matches = expected == '9' ? text[i] >= '0' && text[i] <= '9' : text[i] == expected;
        if (!matches)
            return false;
    }
    return true;
}

} // namespace

void ConvertMapiDate(char* out, const char* in)
{
    // Emptied before the checks, so that the early return leaves a terminated text.
    out[0] = '\0';
    if (in == nullptr || !IsMapiDate(in))
        return;
    std::memcpy(out, in, kMapiDateLength);
    // The copy brings no terminator along; with it, out takes 17 bytes.
    out[kMapiDateLength] = '\0';
}

void ClearHeader(const CHeaderOutputs& header)
{
    header.uid[0] = '\0';
    header.author[0] = '\0';
    header.subject[0] = '\0';
    header.date[0] = '\0';
    *header.size = 0;
}

void BuildMapiHeader(const MapiMessage& message, const char* id, const CHeaderOutputs& header)
{
    if (message.lpOriginator != nullptr && message.lpOriginator->lpszName != nullptr)
        CopyText(header.author, message.lpOriginator->lpszName, kAuthorSize);
    ConvertMapiDate(header.date, message.lpszDateReceived);
    if (message.lpszSubject != nullptr)
        CopyText(header.subject, message.lpszSubject, kSubjectSize);
    if (message.lpszNoteText != nullptr)
    {
        // A length beyond INT_MAX is capped, as the cast could otherwise give a negative size.
        const std::size_t length = std::strlen(message.lpszNoteText);
        *header.size = length > INT_MAX ? INT_MAX : static_cast<int>(length);
    }
    // FetchText and DeleteMessage hand this id back to the library.
    CopyText(header.uid, id, kUidSize);
}
