/*
 * Joins a message's fields into reply texts, taking a null prefix or text as empty.
 */
#include "envelope/ReplyText.h"

std::string ReplySubject(const char* prefix, const CMessageInfo& message)
{
    return std::string(prefix != nullptr ? prefix : "") + message.subject;
}

std::string ReplyHead(const char* text, const CMessageInfo& message, bool quote)
{
    std::string head = text != nullptr ? text : "";
    // Without quote the user's text is returned alone, with no blank lines or header after it.
    if (!quote)
        return head;
    head += "\r\n\r\n----Original Message----\r\nFrom: ";
    head += message.author;
    head += "\r\nSent: ";
    head += message.date;
    head += "\r\nSubject: ";
    head += message.subject;
    head += "\r\n\r\n";
    return head;
}
