// A server's reply as a failure's text quotes it.
#ifndef QUORBINET_PROTOCOLS_SERVERREPLY_H
#define QUORBINET_PROTOCOLS_SERVERREPLY_H

#include <string>

// The reply on one line and at most kQuotedReplyLength characters, control
// characters blanked and every occurrence of password (when not empty) shown
// as "****": a server may echo what it was sent.
constexpr std::size_t kQuotedReplyLength = 120;
std::string QuotedServerReply(const char* reply, const char* password);

#endif
