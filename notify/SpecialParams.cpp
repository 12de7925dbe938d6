#include "notify/SpecialParams.h"

#include "protocols/MessageInfo.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace
{

// Builds the expansion. With command-line quoting it follows how a Windows
// program splits its command line: a run of backslashes is literal unless a
// quote follows it, where 2n backslashes stand for n and let the quote open
// or close a quoted stretch, and 2n + 1 stand for n and a literal quote.
// Every quote written is made here, so values can hold nothing that opens or
// closes one; the template's own quotes only say where its arguments are
// quoted, and template blanks outside them still part arguments.
class CExpansion
{
  public:
    explicit CExpansion(ParamQuoting how) : quoting(how) {}

    void TemplateChar(char c)
    {
        if (quoting == ParamQuoting::None)
        {
            text += c;
            return;
        }
        if (c == '\\')
        {
            ++templateRun;
            return;
        }
        if (c == '"')
        {
            literalRun += templateRun / 2;
            const bool escaped = templateRun % 2 != 0;
            templateRun = 0;
            if (escaped)
                LiteralQuote();
            else
            {
                userQuoted = !userQuoted;
                argumentAsked = true;
            }
            return;
        }
        literalRun += templateRun;
        templateRun = 0;
        if ((c == ' ' || c == '\t') && !userQuoted)
        {
            EndArgument();
            text += c;
            return;
        }
        if (c == ' ' || c == '\t')
            SetQuoted(true);
        Put(c);
    }

    void Value(const char* value, std::size_t length)
    {
        if (quoting == ParamQuoting::None)
        {
            text.append(value, length);
            return;
        }
        literalRun += templateRun;
        templateRun = 0;
        argumentAsked = true;
        SetQuoted(true);
        for (std::size_t i = 0; i < length; ++i)
        {
            if (value[i] == '"')
                LiteralQuote();
            else if (value[i] == '\\')
                ++literalRun;
            else
                Put(value[i]);
        }
    }

    // The text as it stands once every open quote is closed.
    std::string Finished() const
    {
        CExpansion end(*this);
        if (end.quoting == ParamQuoting::CommandLine)
        {
            end.literalRun += end.templateRun;
            end.templateRun = 0;
            end.EndArgument();
        }
        return end.text;
    }

    std::size_t FinishedLength() const { return Finished().size(); }

  private:
    void Backslashes(std::size_t count) { text.append(count, '\\'); }

    void Put(char c)
    {
        Backslashes(literalRun);
        literalRun = 0;
        text += c;
        argumentWritten = true;
    }

    void LiteralQuote()
    {
        Backslashes(2 * literalRun + 1);
        literalRun = 0;
        text += '"';
        argumentWritten = true;
    }

    void SetQuoted(bool quoted)
    {
        if (outputQuoted == quoted)
            return;
        Backslashes(2 * literalRun);
        literalRun = 0;
        text += '"';
        outputQuoted = quoted;
        argumentWritten = true;
    }

    // An argument the template quoted or filled with a value stays one even
    // when it came out empty.
    void EndArgument()
    {
        if (outputQuoted)
            SetQuoted(false);
        else if (literalRun > 0)
        {
            Backslashes(literalRun);
            literalRun = 0;
        }
        else if (argumentAsked && !argumentWritten)
            text += "\"\"";
        argumentAsked = false;
        argumentWritten = false;
    }

    ParamQuoting quoting;
    std::string text;
    // Backslashes not yet written: those that stand for themselves, and the
    // template's run whose meaning its next character decides.
    std::size_t literalRun = 0;
    std::size_t templateRun = 0;
    bool userQuoted = false;
    bool outputQuoted = false;
    bool argumentAsked = false;
    bool argumentWritten = false;
};

const char* ValueOf(char letter, const CMessageInfo& message)
{
    switch (letter)
    {
    case 'n':
    case 'N':
        return message.account;
    case 'a':
    case 'A':
        return message.author;
    case 'd':
    case 'D':
        return message.date;
    case 's':
    case 'S':
        return message.subject;
    case 't':
    case 'T':
        return message.text == nullptr ? "" : message.text;
    default:
        return nullptr;
    }
}

// Applies step to a trial copy and keeps it when the result fits.
template <typename Step> void IfItFits(CExpansion& expansion, std::size_t room, Step step)
{
    CExpansion trial(expansion);
    step(trial);
    if (trial.FinishedLength() <= room)
        expansion = std::move(trial);
}

// The longest start of value that fits, by halving: a longer start never
// comes out shorter.
void CutToFit(CExpansion& expansion, std::size_t room, const char* value)
{
    std::size_t fits = 0;
    std::size_t tooLong = std::min(std::strlen(value), room) + 1;
    while (tooLong - fits > 1)
    {
        const std::size_t middle = fits + (tooLong - fits) / 2;
        CExpansion trial(expansion);
        trial.Value(value, middle);
        if (trial.FinishedLength() <= room)
            fits = middle;
        else
            tooLong = middle;
    }
    IfItFits(expansion, room, [&](CExpansion& trial) { trial.Value(value, fits); });
}

} // namespace

void ExpandSpecialParams(char* output, std::size_t capacity, const char* templ, const CMessageInfo& message,
                         ParamQuoting quoting)
{
    if (capacity == 0)
        return;
    const std::size_t room = capacity - 1;
    CExpansion expansion(quoting);
    for (const char* at = templ == nullptr ? "" : templ; *at != '\0'; ++at)
    {
        const char* value = at[0] == '%' ? ValueOf(at[1], message) : nullptr;
        if (value == nullptr)
        {
            // "%%" is one percent sign; a percent sign before anything else
            // stays, and what follows it is read as usual.
            if (at[0] == '%' && at[1] == '%')
                ++at;
            IfItFits(expansion, room, [c = *at](CExpansion& trial) { trial.TemplateChar(c); });
            continue;
        }
        const bool isText = at[1] == 't' || at[1] == 'T';
        ++at;
        if (isText)
            CutToFit(expansion, room, value);
        else
            IfItFits(expansion, room, [&](CExpansion& trial) { trial.Value(value, std::strlen(value)); });
    }
    const std::string expanded = expansion.Finished();
    std::memcpy(output, expanded.data(), expanded.size());
    output[expanded.size()] = '\0';
}
