/*
 * Converts between plain values and the text of an SMTP exchange: reply and EHLO lines are parsed
 * into small structs, while credentials, headers and message data are built as strings. The
 * functions keep no state between calls; what must last, such as the extension flags or the line
 * position within message data, lives in a struct that the caller holds. Recipient splitting and
 * address extraction share one quote tracker, so both agree on which characters are quoted.
 */
#include "protocols/SmtpReplies.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
// Ignores the case of text only, so word must be given in capitals. A text shorter than word fails
// at its terminating zero and is not read further. The character after the match must end the
// word: "STARTTLSX" is not "STARTTLS".
bool StartsWithWord(const char* text, const char* word)
{
    const std::size_t length = std::strlen(word);
    for (std::size_t at = 0; at < length; ++at)
    {
        if (std::toupper(static_cast<unsigned char>(text[at])) != word[at])
            return false;
    }
    return text[length] == '\0' || text[length] == ' ' || text[length] == '=';
}

// Days from 1970/01/01 to the date of the proleptic Gregorian calendar.
long long DaysFromCivil(long long year, unsigned month, unsigned day)
{
    // Years are counted from March, which puts the leap day at the end of the year; January and
    // February belong to the year before. For 1970/01/01 that gives year 1969, era 4, year of era
    // 369 and day of year 306, so 584388 + 135080 - 719468 = 0.
    year -= month <= 2 ? 1 : 0;
    const long long era = (year >= 0 ? year : year - 399) / 400;
    const unsigned yearOfEra = static_cast<unsigned>(year - era * 400);
    // For months after February the -3 is converted to unsigned and the sum wraps round to the
    // right value: March gives 0, December 9.
    const unsigned dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + static_cast<long long>(dayOfEra) - 719468;
}

// Follows an address list character by character: whether each one belongs
// to a quoted string, its quotes and backslash escapes included.
class CQuotedStringTracker
{
  public:
    bool Takes(char character)
    {
        // An escaped character is taken whatever it is, so the quote in \" does not close the
        // string.
        if (escaped)
        {
            escaped = false;
            return true;
        }
        if (quoted)
        {
            escaped = character == '\\';
            quoted = character != '"';
            return true;
        }
        quoted = character == '"';
        return quoted;
    }

  private:
    bool quoted = false;
    bool escaped = false;
};

// The text of an RFC 5322 quoted string: quotes and backslashes escaped.
std::string QuotedString(const char* text)
{
    std::string quoted = "\"";
    for (const char* at = text; *at != '\0'; ++at)
    {
        if (*at == '"' || *at == '\\')
            quoted += '\\';
        quoted += *at;
    }
    return quoted + '"';
}

const char* DomainOf(const char* address)
{
    // The last "@" counts, and an address that ends in "@" gets the fallback domain too.
    const char* at = std::strrchr(address, '@');
    return at != nullptr && at[1] != '\0' ? at + 1 : "quorbinet.invalid";
}
} // namespace

// A short line fails at its terminating zero before anything behind it is read. "250-STARTTLS"
// gives code 250, last false and the text "STARTTLS". The text points into line and is valid only
// as long as that buffer is unchanged; on false, reply is left untouched.
bool ParseSmtpReplyLine(const char* line, CSmtpReplyLine* reply)
{
    for (int at = 0; at < 3; ++at)
    {
        if (!std::isdigit(static_cast<unsigned char>(line[at])))
            return false;
    }
    const char separator = line[3];
    if (separator != '\0' && separator != ' ' && separator != '-')
        return false;
    reply->code = (line[0] - '0') * 100 + (line[1] - '0') * 10 + (line[2] - '0');
    reply->last = separator != '-';
    reply->text = separator == '\0' ? line + 3 : line + 4;
    return true;
}

bool IsPositiveSmtpCode(int code)
{
    return code >= 100 && code < 400;
}

// 250-mail.example.org
// 250-STARTTLS
// 250 AUTH PLAIN LOGIN
void CSmtpExtensions::AddLine(const char* text)
{
    if (StartsWithWord(text, "STARTTLS"))
        startTls = true;
    if (!StartsWithWord(text, "AUTH"))
        return;
    const char* mechanisms = text + 5;
    while (*mechanisms == ' ' || *mechanisms == '=')
        ++mechanisms;
    // Each mechanism is compared as a whole word, in any order. The flags are only ever set, so
    // what earlier lines offered stays.
    for (const char* word = mechanisms; *word != '\0';)
    {
        authPlain = authPlain || StartsWithWord(word, "PLAIN");
        authLogin = authLogin || StartsWithWord(word, "LOGIN");
        word += std::strcspn(word, " ");
        word += std::strspn(word, " ");
    }
}

std::string Base64Encoded(const std::string& bytes)
{
    static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string encoded;
    for (std::size_t at = 0; at < bytes.size(); at += 3)
    {
        // The last group may hold one or two bytes; missing ones count as zero and their digits
        // become "=". The single byte "M" (0x4d) gives the digits 19 and 16 and two pads: "TQ==".
        const std::size_t taken = bytes.size() - at < 3 ? bytes.size() - at : 3;
        unsigned long group = 0;
        for (std::size_t index = 0; index < 3; ++index)
        {
            const unsigned char byte = index < taken ? static_cast<unsigned char>(bytes[at + index]) : 0;
            group = group << 8 | byte;
        }
        for (std::size_t index = 0; index < 4; ++index)
            encoded += index <= taken ? kDigits[group >> (18 - 6 * index) & 0x3f] : '=';
    }
    return encoded;
}

std::string PlainSignInResponse(const char* user, const char* password)
{
    // The zero bytes are appended as characters, and the encoder goes by the string's size, so
    // they do not end the response.
    std::string response(1, '\0');
    response += user;
    response += '\0';
    response += password;
    return Base64Encoded(response);
}

std::string MessageDate(ClockSeconds seconds)
{
    static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::tm local{};
    if (!LocalTimeOf(seconds, local) || local.tm_wday < 0 || local.tm_wday > 6 || local.tm_mon < 0 ||
        local.tm_mon > 11)
        return std::string();
    // Reading the local clock fields as if they were universal time and subtracting the true
    // seconds leaves the zone's offset, daylight saving included. A difference of 3600 seconds is
    // 60 minutes, shown as "+0100"; -210 minutes becomes "-0330", its sign printed apart from the
    // digits.
    const long long localSeconds =
        DaysFromCivil(local.tm_year + 1900LL, static_cast<unsigned>(local.tm_mon + 1),
                      static_cast<unsigned>(local.tm_mday)) *
            86400 +
        local.tm_hour * 3600LL + local.tm_min * 60LL + local.tm_sec;
    const long long offsetMinutes = (localSeconds - seconds) / 60;
    const long long shown = offsetMinutes < 0 ? -offsetMinutes : offsetMinutes;
    char text[64];
    std::snprintf(text, sizeof text, "%s, %d %s %d %02d:%02d:%02d %c%02lld%02lld", kDays[local.tm_wday],
                  local.tm_mday, kMonths[local.tm_mon], local.tm_year + 1900, local.tm_hour, local.tm_min,
                  local.tm_sec, offsetMinutes < 0 ? '-' : '+', shown / 60, shown % 60);
    return text;
}

std::string MessageHeaderText(const COutgoingHeader& header)
{
    std::string text = "Subject: ";
    text += header.subject;
    text += "\r\nFrom: ";
    if (header.friendlyName[0] != '\0')
        text += QuotedString(header.friendlyName) + " ";
    text += "<";
    text += header.address;
    text += ">\r\n";
    const std::string date = MessageDate(header.date);
    if (!date.empty())
        text += "Date: " + date + "\r\n";
    // With the domain limited to 100 characters the line takes at most 154, so it is never cut
    // short and keeps its CR LF.
    char messageId[160];
    std::snprintf(messageId, sizeof messageId, "Message-ID: <%lld.%llx@%.100s>\r\n",
                  static_cast<long long>(header.date), header.uniquifier, DomainOf(header.address));
    text += messageId;
    return text + "\r\n";
}

std::vector<std::string> SplitRecipientList(const std::string& list)
{
    std::vector<std::string> recipients;
    if (list.empty())
        return recipients;
    CQuotedStringTracker quotes;
    int angles = 0;
    std::string::size_type start = 0;
    for (std::string::size_type at = 0; at < list.size(); ++at)
    {
        const char character = list[at];
        if (quotes.Takes(character))
            continue;
        // A ">" without an open "<" is ignored, so the depth cannot fall below zero and separators
        // after it still cut.
        if (character == '<')
            ++angles;
        else if (character == '>' && angles > 0)
            --angles;
        else if ((character == ',' || character == ';') && angles == 0)
        {
            recipients.push_back(list.substr(start, at - start));
            start = at + 1;
        }
    }
    recipients.push_back(list.substr(start));
    return recipients;
}

std::string EnvelopeAddress(const char* recipient)
{
    CQuotedStringTracker quotes;
    for (const char* at = recipient; *at != '\0'; ++at)
    {
        if (quotes.Takes(*at) || *at != '<')
            continue;
        const char* end = std::strchr(at + 1, '>');
        if (end != nullptr)
            return std::string(at + 1, end);
    }
    return recipient;
}

std::string TransparentData(const char* text, CDataLineState& state)
{
    std::string data;
    for (const char* at = text; *at != '\0'; ++at)
    {
        const char character = *at;
        // The CR has already produced the whole line break, so its LF is dropped, even when it
        // arrives in the next piece. "a\r" followed by "\n.b" gives "a\r\n" and then "..b",
        // because the dropped LF leaves atLineStart set. Each message therefore needs a fresh
        // state, kept through all its pieces.
        if (character == '\n' && state.afterCr)
        {
            state.afterCr = false;
            continue;
        }
        state.afterCr = character == '\r';
        if (character == '\r' || character == '\n')
        {
            data += "\r\n";
            state.atLineStart = true;
            continue;
        }
        if (state.atLineStart && character == '.')
            data += '.';
        data += character;
        state.atLineStart = false;
    }
    return data;
}
