/*
 * Joins author, date and subject into header lines and appends the message text only when it is
 * not null.
 */
#include "notify/PrintMessage.h"

#include "protocols/MessageInfo.h"

std::string PrintText(const CMessageInfo& message)
{
    std::string text = std::string("From: ") + message.author + "\r\nSent: " + message.date +
                       "\r\nSubject: " + message.subject + "\r\n\r\n";
    if (message.text != nullptr)
        text += message.text;
    return text;
}
