// The texts of a reply or a forward, made from the message it answers.
#ifndef QUORBINET_ENVELOPE_REPLYTEXT_H
#define QUORBINET_ENVELOPE_REPLYTEXT_H

#include "protocols/MessageInfo.h"

#include <string>

// prefix before the message's subject, even when the subject already begins
// with it: "Re: Re: Lunch".
std::string ReplySubject(const char* prefix, const CMessageInfo& message);

// What comes before the quoted text: the user's text (null for none) and,
// with quote, the original's header:
//   <text>\r\n\r\n----Original Message----\r\nFrom: <author>\r\nSent: <date>\r\n
//   Subject: <subject>\r\n\r\n
std::string ReplyHead(const char* text, const CMessageInfo& message, bool quote);

#endif
