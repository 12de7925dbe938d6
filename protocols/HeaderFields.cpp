/*
 * Gathers one header field at a time and converts it when the field ends. Add sends a continuation
 * to Append; any other line start first runs Finish on the field being read, then lets Begin see
 * whether a wanted one starts. The current field, its value and its length are the state they
 * share, and the last field reaches its output only through a closing Finish.
 */
#include "protocols/HeaderFields.h"

#include "protocols/HeaderDate.h"
#include "protocols/HeaderText.h"
#include "protocols/Mailbox.h"
#include "protocols/MessageInfo.h"

#include <cctype>
#include <cstring>
#include <strings.h>

static_assert(kDateSize >= static_cast<int>(kTimeStampSize), "a header date must fit its buffer");
static_assert(sizeof CMessageInfo::author <= kAuthorSize && sizeof CMessageInfo::subject <= kSubjectSize,
              "what the record keeps of a field must fit its buffer");

namespace
{
const char* SkipSpace(const char* text)
{
    while (std::isspace(static_cast<unsigned char>(*text)))
        ++text;
    return text;
}

bool StartsWithName(const char* line, const char* name)
{
    return strncasecmp(line, name, std::strlen(name)) == 0;
}
} // namespace

CHeaderFieldReader::CHeaderFieldReader(const CMessageHeaders& headers) : out(headers)
{
    value[0] = '\0';
}

void CHeaderFieldReader::Add(const CResponsePiece& piece)
{
    if (!piece.startsLine || piece.text[0] == ' ' || piece.text[0] == '\t')
    {
        Append(piece.text);
        return;
    }
    // Finish comes first because it empties the buffer into which Begin puts the new value.
    Finish();
    Begin(piece.text);
}

void CHeaderFieldReader::Finish()
{
    const char* text = SkipSpace(value);
    switch (field)
    {
    case Field::Author:
        DecodeHeaderText(text, out.author, sizeof CMessageInfo::author);
        break;
    case Field::Subject:
        DecodeHeaderText(text, out.subject, sizeof CMessageInfo::subject);
        break;
    case Field::Date:
        ConvertHeaderDate(out.date, text);
        break;
    case Field::None:
        break;
    }
    // Back to the empty state, so a second Finish writes nothing.
    field = Field::None;
    length = 0;
    value[0] = '\0';
}

void CHeaderFieldReader::Begin(const char* line)
{
    static const struct
    {
        const char* name;
        Field field;
    } kFields[] = {{"Subject:", Field::Subject}, {"From:", Field::Author}, {"Date:", Field::Date}};
    // When no name matches, field stays None and Append drops the continuations of that line too.
    for (const auto& known : kFields)
    {
        if (StartsWithName(line, known.name))
        {
            field = known.field;
            Append(line + std::strlen(known.name));
            return;
        }
    }
}

void CHeaderFieldReader::Append(const char* text)
{
    if (field == Field::None)
        return;
    std::size_t count = std::strlen(text);
    // length never exceeds kFieldValueLimit, so the subtraction cannot wrap; the array's extra
    // byte takes the terminator.
    if (count > kFieldValueLimit - length)
        count = kFieldValueLimit - length;
    std::memcpy(value + length, text, count);
    length += count;
    value[length] = '\0';
}
