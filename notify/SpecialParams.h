// The special parameters of a rule's texts: %N, %A, %D, %T and %S stand for
// the message's account, author, date, text and subject, %% for a percent
// sign; a percent sign before anything else is kept.
#ifndef QUORBINET_NOTIFY_SPECIALPARAMS_H
#define QUORBINET_NOTIFY_SPECIALPARAMS_H

#include <cstddef>

class CMessageInfo;

// The capacity both callers give, terminator included.
constexpr std::size_t kExpandedParamsSize = 2048;

enum class ParamQuoting
{
    // The values as they are: the notification window's text.
    None,
    // The parameters of a program: every value is quoted by the Windows
    // command-line rules, so that whatever a sender puts in it stays inside
    // the one argument the template puts it in, and the template's own
    // arguments and quotes keep their meaning.
    CommandLine,
};

// Expands templ (null counts as empty) into output, at most capacity - 1
// characters and a terminator. A value of %N, %A, %D or %S that does not fit
// whole is left out, %T is cut to the room left, and template characters
// beyond the room are dropped.
void ExpandSpecialParams(char* output, std::size_t capacity, const char* templ, const CMessageInfo& message,
                         ParamQuoting quoting = ParamQuoting::None);

#endif
