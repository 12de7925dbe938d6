/*
 * Parses command lines and compares the start command, settings key, window title and mailbox
 * label that come out. A table covers the choice of command and profile, a separate test covers
 * names too long for the key, and a last one maps start commands to menu commands. Without a
 * mailbox name the plain key and title are used and the label is empty; with one, the name is
 * appended to both.
 */
#include "app/CommandLine.h"
#include "resources/resource.h"

#include <gtest/gtest.h>

#include <string>

struct CommandLineCase
{
    const char* commandLine;
    StartCommand startCommand;
    const char* settingsKey;
    const char* windowTitle;
    const char* mailboxLabel;
};

class CommandLineTest : public testing::TestWithParam<CommandLineCase>
{
};

TEST_P(CommandLineTest, ChoosesProfileAndCommand)
{
    const CommandLineCase& c = GetParam();
    const CStartParameters start = ParseCommandLine(c.commandLine);
    EXPECT_EQ(start.startCommand, c.startCommand);
    EXPECT_EQ(std::string(start.settingsKey), c.settingsKey);
    EXPECT_EQ(std::string(start.windowTitle), c.windowTitle);
    EXPECT_EQ(std::string(start.mailboxLabel), c.mailboxLabel);
}

// The key used without a profile. A profile's key adds a backslash and the mailbox name to it.
const char kKey[] = "Software\\Velmarine\\Quorbinet 2.0";

// When two command words are given, their order does not matter: "runmail compose" and "compose
// runmail" both compose. Words match in any case, but the mailbox name keeps the case it was typed
// in. A slash, a quote or a tab bounds a word, while further letters make it another word, as in
// "checknowing". The name of 25 letters stays whole in key and title, but its label is cut to 19.
INSTANTIATE_TEST_SUITE_P(
    Table, CommandLineTest,
    testing::Values(
        CommandLineCase{"", StartActivate, kKey, "Quorbinet", ""},
        CommandLineCase{"activate", StartActivate, kKey, "Quorbinet", ""},
        CommandLineCase{"CheckNow", StartCheckNow, kKey, "Quorbinet", ""},
        CommandLineCase{"runmail compose", StartCompose, kKey, "Quorbinet", ""},
        CommandLineCase{"compose runmail", StartCompose, kKey, "Quorbinet", ""},
        CommandLineCase{"VIEWLOG envelope", StartEnvelope, kKey, "Quorbinet", ""},
        CommandLineCase{"suspend", StartSuspend, kKey, "Quorbinet", ""},
        CommandLineCase{"mailbox=work checknow", StartCheckNow, "Software\\Velmarine\\Quorbinet 2.0\\work",
                        "Quorbinet - work", "work"},
        CommandLineCase{"checknow MAILBOX=Work", StartCheckNow, "Software\\Velmarine\\Quorbinet 2.0\\Work",
                        "Quorbinet - Work", "Work"},
        CommandLineCase{"mailbox=home\tviewlog", StartViewLog, "Software\\Velmarine\\Quorbinet 2.0\\home",
                        "Quorbinet - home", "home"},
        // A command word counts only as a whole word outside the
        // mailbox name.
        CommandLineCase{"mailbox=accounts", StartActivate, "Software\\Velmarine\\Quorbinet 2.0\\accounts",
                        "Quorbinet - accounts", "accounts"},
        CommandLineCase{"mailbox=envelope123", StartActivate,
                        "Software\\Velmarine\\Quorbinet 2.0\\envelope123", "Quorbinet - envelope123",
                        "envelope123"},
        CommandLineCase{"mailbox=compose1 checknow", StartCheckNow,
                        "Software\\Velmarine\\Quorbinet 2.0\\compose1", "Quorbinet - compose1", "compose1"},
        CommandLineCase{"SUSPEND mailbox=suspend", StartSuspend,
                        "Software\\Velmarine\\Quorbinet 2.0\\suspend", "Quorbinet - suspend", "suspend"},
        CommandLineCase{"mailbox=a-viewlog", StartActivate, "Software\\Velmarine\\Quorbinet 2.0\\a-viewlog",
                        "Quorbinet - a-viewlog", "a-viewlog"},
        CommandLineCase{"/checknow", StartCheckNow, kKey, "Quorbinet", ""},
        CommandLineCase{"\"viewlog\"", StartViewLog, kKey, "Quorbinet", ""},
        CommandLineCase{"checknowing recompose", StartActivate, kKey, "Quorbinet", ""},
        CommandLineCase{"mailbox=abcdefghijklmnopqrstuvwxy", StartActivate,
                        "Software\\Velmarine\\Quorbinet 2.0\\abcdefghijklmnopqrstuvwxy",
                        "Quorbinet - abcdefghijklmnopqrstuvwxy", "abcdefghijklmnopqrs"},
        // An empty name selects no profile.
        CommandLineCase{"mailbox= checknow", StartCheckNow, kKey, "Quorbinet", ""}));

// The 120 letters are cut to kMaxMailboxName, which fills the key exactly up to its terminator.
// The rest of the name is dropped, and the command after it is still found.
TEST(CommandLineTest, LongMailboxNameIsCutToWhatKeyAndTitleHold)
{
    const std::string name(120, 'n');
    const CStartParameters start = ParseCommandLine(("mailbox=" + name + " suspend").c_str());
    const std::string kept(kMaxMailboxName, 'n');
    EXPECT_EQ(std::string(start.settingsKey), std::string(kKey) + "\\" + kept);
    EXPECT_EQ(std::string(start.settingsKey).size(), kSettingsKeySize - 1);
    EXPECT_EQ(std::string(start.windowTitle), "Quorbinet - " + kept);
    EXPECT_EQ(start.startCommand, StartSuspend);
}

// The plain activation opens the options. The identifiers are converted to unsigned to compare
// them with the function's result in the same type.
TEST(CommandLineTest, EachStartCommandPostsItsMenuCommand)
{
    EXPECT_EQ(CommandForStart(StartActivate), unsigned(IDM_OPTIONS));
    EXPECT_EQ(CommandForStart(StartCheckNow), unsigned(IDM_CHECK_NOW));
    EXPECT_EQ(CommandForStart(StartRunMail), unsigned(IDM_RUN_MAIL_PROGRAM));
    EXPECT_EQ(CommandForStart(StartCompose), unsigned(IDM_COMPOSE_MESSAGE));
    EXPECT_EQ(CommandForStart(StartViewLog), unsigned(IDM_VIEW_LOG));
    EXPECT_EQ(CommandForStart(StartEnvelope), unsigned(IDM_ENVELOPE_INFORMATION));
    EXPECT_EQ(CommandForStart(StartSuspend), unsigned(IDM_SUSPEND));
    EXPECT_EQ(CommandForStart(StartAccounts), unsigned(IDM_ACCOUNTS));
}
