#include "app/CommandLine.h"

#include "base/TextHelpers.h"
#include "resources/resource.h"

#include <cctype>
#include <cstdio>
#include <cstring>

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

void TakeMailboxName(const char* start, char* name)
{
    unsigned n = 0;
    while (start[n] != '\0' && !std::isspace(static_cast<unsigned char>(start[n])) && n < kMaxMailboxName)
    {
        name[n] = start[n];
        ++n;
    }
    name[n] = '\0';
}

StartCommand FindStartCommand(const char* commandLine)
{
    StartCommand found = StartActivate;
    for (const CommandWord& entry : kCommandWords)
    {
        if (FindNoCase(commandLine, entry.word) >= 0)
            found = entry.startCommand;
    }
    return found;
}

} // namespace

CStartParameters ParseCommandLine(const char* commandLine)
{
    CStartParameters start{};
    std::snprintf(start.settingsKey, sizeof start.settingsKey, "%s", kBaseSettingsKey);
    std::snprintf(start.windowTitle, sizeof start.windowTitle, "%s", kBaseWindowTitle);
    start.startCommand = StartActivate;
    if (commandLine == nullptr || commandLine[0] == '\0')
        return start;

    const int at = FindNoCase(commandLine, kMailboxWord);
    char name[kMaxMailboxName + 1] = "";
    if (at >= 0)
        TakeMailboxName(commandLine + at + sizeof kMailboxWord - 1, name);
    if (name[0] != '\0')
    {
        std::snprintf(start.settingsKey, sizeof start.settingsKey, "%s\\%s", kBaseSettingsKey, name);
        std::snprintf(start.windowTitle, sizeof start.windowTitle, "%s - %s", kBaseWindowTitle, name);
        CopyText(start.mailboxLabel, name, sizeof start.mailboxLabel);
    }
    start.startCommand = FindStartCommand(commandLine);
    return start;
}

unsigned CommandForStart(StartCommand startCommand)
{
    for (const CommandWord& entry : kCommandWords)
    {
        if (entry.startCommand == startCommand)
            return entry.command;
    }
    return IDM_OPTIONS;
}
