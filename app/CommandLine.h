// The command line: which settings profile a start uses and which command it
// hands to the running copy of that profile.
#ifndef QUORBINET_APP_COMMANDLINE_H
#define QUORBINET_APP_COMMANDLINE_H

enum StartCommand
{
    StartActivate = 0,
    StartCheckNow,
    StartRunMail,
    StartCompose,
    StartViewLog,
    StartEnvelope,
    StartSuspend,
    StartAccounts,
};

constexpr unsigned kSettingsKeySize = 100;
constexpr unsigned kWindowTitleSize = 104;
constexpr unsigned kMailboxLabelSize = 20;

// The settings key and window title without a mailbox name.
constexpr const char kBaseSettingsKey[] = "Software\\Velmarine\\Quorbinet 2.0";
constexpr const char kBaseWindowTitle[] = "Quorbinet";

// Mailbox names are cut to this length, the longest for which both the
// settings key and the window title hold the whole name: two profiles then
// never share a key while showing different titles, or the other way round.
constexpr unsigned kMaxMailboxName = kSettingsKeySize - 1 - (sizeof kBaseSettingsKey - 1) - 1;

struct CStartParameters
{
    char settingsKey[kSettingsKeySize];
    char windowTitle[kWindowTitleSize];
    char mailboxLabel[kMailboxLabelSize];
    StartCommand startCommand;
};

// Reads "mailbox=NAME" and the command words without regard to case. A command
// word counts as a whole word anywhere outside the mailbox name, so a profile
// named "compose1" starts no compose; of several command words the last one
// of the table wins ("accounts" over "suspend" over ... over "checknow").
CStartParameters ParseCommandLine(const char* commandLine);

// The main window command that a start command asks the running copy for.
unsigned CommandForStart(StartCommand startCommand);

#endif
