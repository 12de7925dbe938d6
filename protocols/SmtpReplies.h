// The pure half of the SMTP session: reply lines, the extensions that an EHLO
// reply names, the sign-in's encodings, and the header of a message as it is
// sent. None of it touches a socket.
#ifndef QUORBINET_PROTOCOLS_SMTPREPLIES_H
#define QUORBINET_PROTOCOLS_SMTPREPLIES_H

#include "base/Clock.h"

#include <string>
#include <vector>

// One line of a reply: "250-text" goes on in the next line, "250 text" and
// "250" end the reply (RFC 5321 section 4.2). False for a line that is no
// reply line: no three digits, or another character than a blank or "-"
// after them.
struct CSmtpReplyLine
{
    int code = 0;
    bool last = false;
    // The text after the code and its separator.
    const char* text = "";
};
bool ParseSmtpReplyLine(const char* line, CSmtpReplyLine* reply);

// 2yz completes a command, 3yz asks for more (354 after DATA, 334 during
// AUTH); 4yz and 5yz refuse it.
bool IsPositiveSmtpCode(int code);

// What the lines of an EHLO reply offer. Keywords are matched without regard
// to case; the old form "AUTH=LOGIN" counts as "AUTH LOGIN".
struct CSmtpExtensions
{
    void AddLine(const char* text);

    bool startTls = false;
    bool authPlain = false;
    bool authLogin = false;
};

std::string Base64Encoded(const std::string& bytes);
// The initial response of AUTH PLAIN (RFC 4616): no authorisation identity,
// the user name and the password, each after a zero byte, in base64.
std::string PlainSignInResponse(const char* user, const char* password);

// The date as RFC 5322 writes it, in local time with its offset from
// universal time: "Thu, 24 Dec 2026 15:19:34 +0100"; empty when the runtime
// cannot convert the time.
std::string MessageDate(ClockSeconds seconds);

// What the header of a sent message says.
struct COutgoingHeader
{
    const char* subject = "";
    // The sender's display name; empty for none.
    const char* friendlyName = "";
    const char* address = "";
    ClockSeconds date = 0;
    // Makes the Message-ID unique among the messages sent in the same second.
    unsigned long long uniquifier = 0;
};

// "Subject:", "From:", "Date:" and "Message-ID:" lines and the empty line
// that ends the header, each ending in CR LF. The display name is a quoted
// string, its quotes and backslashes escaped. The Message-ID's domain is the
// sender address's, or "quorbinet.invalid" for an address without one.
std::string MessageHeaderText(const COutgoingHeader& header);

// The recipients of a list separated by "," or ";", each as written: a
// separator inside a quoted display name or inside angle brackets belongs to
// the recipient ("\"Smith, Ann\" <ann@example.org>" is one). Every separator
// cuts, so "a; b;" gives "a", " b" and ""; an empty list gives none.
std::vector<std::string> SplitRecipientList(const std::string& list);

// The address that RCPT TO names for a recipient: the text inside the angle
// brackets of "Name <address>" (RFC 5322 name-addr), and otherwise the
// recipient as it stands.
std::string EnvelopeAddress(const char* recipient);

// Turns text into the lines of the data that follow DATA (RFC 5321 section
// 4.5.2): every line break (CR LF, a bare LF or a bare CR) becomes CR LF, and
// a dot that starts a line is doubled, so that no line of the text can end
// the data early. The state carries on from one piece of the text to the next.
struct CDataLineState
{
    bool atLineStart = true;
    // The last byte was a CR, whose LF may start the next piece.
    bool afterCr = false;
};
std::string TransparentData(const char* text, CDataLineState& state);

#endif
