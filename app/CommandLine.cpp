/*
 * Turns a command line into start parameters and a start command into a menu command.
 * ParseCommandLine first finds the mailbox name, builds the settings key and title from it, then
 * searches for command words outside that span. One table serves both directions: its order
 * settles which word wins, and CommandForStart looks up the menu command in it.
 */
#include "app/CommandLine.h"

#include "base/TextHelpers.h"
#include "resources/resource.h"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <strings.h>

namespace
{

struct CommandWord
{
    const char* word;
    StartCommand startCommand;
    unsigned command;
};

// In order of precedence, lowest first.
const CommandWord kCommandWords[] = {
    {"activate", StartActivate, IDM_OPTIONS},        {"checknow", StartCheckNow, IDM_CHECK_NOW},
    {"runmail", StartRunMail, IDM_RUN_MAIL_PROGRAM}, {"compose", StartCompose, IDM_COMPOSE_MESSAGE},
    {"viewlog", StartViewLog, IDM_VIEW_LOG},         {"envelope", StartEnvelope, IDM_ENVELOPE_INFORMATION},
    {"suspend", StartSuspend, IDM_SUSPEND},          {"accounts", StartAccounts, IDM_ACCOUNTS},
};

const char kMailboxWord[] = "mailbox=";

// The span of the command line that "mailbox=" and its name take: the name
// runs to the first white space or the end.
struct CMailboxSpan
{
    std::size_t from = 0;
    std::size_t nameFrom = 0;
    std::size_t to = 0;
};

// For "mailbox=Bob checknow" the span is from 0, nameFrom 8, to 11. Without the word all three
// stay 0: the name is then empty and no position is skipped.
CMailboxSpan FindMailboxSpan(const char* commandLine)
{
    CMailboxSpan span;
    const int at = FindNoCase(commandLine, kMailboxWord);
    if (at < 0)
        return span;
    span.from = static_cast<std::size_t>(at);
    span.nameFrom = span.from + sizeof kMailboxWord - 1;
    span.to = span.nameFrom;
    while (commandLine[span.to] != '\0' && !std::isspace(static_cast<unsigned char>(commandLine[span.to])))
        ++span.to;
    return span;
}

bool IsWordCharacter(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) != 0;
}

// Whether the command line holds word as a whole word, letter case ignored,
// outside the span [skipFrom, skipTo) that holds the mailbox name: a profile
// named "compose1" or "accounts" is not a command.
bool HoldsWord(const char* commandLine, const char* word, std::size_t skipFrom, std::size_t skipTo)
{
    const std::size_t length = std::strlen(word);
    // Only the start of a match is tested against the span. Reading the character after a match
    // stays in bounds, since an equal comparison proves that no terminator came earlier. Any other
    // character than a letter or digit ends a word: "/checknow" matches, "checknow2" does not.
    for (std::size_t at = 0; commandLine[at] != '\0'; ++at)
    {
        if (at >= skipFrom && at < skipTo)
            continue;
        const bool startsWord = at == 0 || !IsWordCharacter(commandLine[at - 1]);
        if (startsWord && strncasecmp(commandLine + at, word, length) == 0 &&
            !IsWordCharacter(commandLine[at + length]))
            return true;
    }
    return false;
}

// Runs through the whole table without stopping, so a later entry replaces an earlier one:
// "suspend checknow" gives StartSuspend, whatever the order on the line.
StartCommand FindStartCommand(const char* commandLine, std::size_t skipFrom, std::size_t skipTo)
{
    StartCommand found = StartActivate;
    for (const CommandWord& entry : kCommandWords)
    {
        if (HoldsWord(commandLine, entry.word, skipFrom, skipTo))
            found = entry.startCommand;
    }
    return found;
}

} // namespace

CStartParameters ParseCommandLine(const char* commandLine)
{
    // Zeroed, so mailboxLabel stays empty when no name is given.
    CStartParameters start{};
    std::snprintf(start.settingsKey, sizeof start.settingsKey, "%s", kBaseSettingsKey);
    std::snprintf(start.windowTitle, sizeof start.windowTitle, "%s", kBaseWindowTitle);
    start.startCommand = StartActivate;
    if (commandLine == nullptr || commandLine[0] == '\0')
        return start;

    const CMailboxSpan span = FindMailboxSpan(commandLine);
    char name[kMaxMailboxName + 1] = "";
    // The size counts the terminator: "Bob" gives 4, and a name over 66 characters gives 67, the
    // whole buffer.
    CopyText(name, commandLine + span.nameFrom,
             static_cast<unsigned>(std::min<std::size_t>(span.to - span.nameFrom, kMaxMailboxName) + 1));
    if (name[0] != '\0')
    {
        std::snprintf(start.settingsKey, sizeof start.settingsKey, "%s\\%s", kBaseSettingsKey, name);
        std::snprintf(start.windowTitle, sizeof start.windowTitle, "%s - %s", kBaseWindowTitle, name);
        // The label has room for 19 characters only, fewer than the key and title, so it cannot
        // tell long names apart.
        CopyText(start.mailboxLabel, name, sizeof start.mailboxLabel);
    }
    start.startCommand = FindStartCommand(commandLine, span.from, span.to);
    return start;
}

unsigned CommandForStart(StartCommand startCommand)
{
    for (const CommandWord& entry : kCommandWords)
    {
        if (entry.startCommand == startCommand)
            return entry.command;
    }
    // Reached only for a value that is not in the table; StartActivate has its own entry with the
    // same command.
    return IDM_OPTIONS;
}
