// The accounts' dial-up operations against a component and prompts of the
// test's own: which calls reach the component, the redials and their pauses,
// the stay-connected decision and its count-down.
#include "accounts/DialUp.h"
#include "accounts/Pop3Account.h"
#include "base/ActivityLog.h"
#include "base/NetworkWait.h"
#include "tests/core/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{

using Lines = std::vector<std::string>;

// A phone book of one line whose dials end as the script says, one letter
// each: 'u' up, 'b' busy, 'o' busy while someone else brings the line up.
// Dials past the script are busy. Every call goes into the journal.
class CScriptedComponent : public CDialUpComponent
{
  public:
    // The entry is remembered even when the call is set to fail, and the later journal lines carry
    // its name. They show which entry was selected when a dial or a hang-up came.
    bool SetEntry(const char* entry, const char* user, const char* password, const char* domain) override
    {
        selected = entry;
        return Call("SetEntry " + selected + " " + user + " " + password + " " + domain);
    }
    bool IsConnected(bool& connected) override { return Answer(Call("IsConnected " + selected), connected); }
    bool Dial() override
    {
        // The call is journalled first, and each dial uses up one letter of the script even when
        // it is set to fail. With 'o' the line is up but the result is still false, so the caller
        // can learn of the connection only by asking.
        const bool fails = !Call("Dial " + selected);
        const char outcome = dials < script.size() ? script[dials] : 'b';
        ++dials;
        up = up || outcome == 'o' || (outcome == 'u' && !fails);
        return outcome == 'u' && !fails;
    }
    bool HangUp() override
    {
        up = false;
        return Call("HangUp " + selected);
    }
    bool IsAnyConnected(bool& connected) override { return Answer(Call("IsAnyConnected"), connected); }

    Lines journal;
    std::string script;
    bool up = false;
    // The call that fails, by the first word of its journal line.
    std::string failing;

  private:
    // A failed question tells nothing.
    bool Answer(bool answered, bool& connected) const
    {
        // A failed question reports the line as down even when it is up, so a caller that ignores
        // the result does not see a connection.
        connected = answered && up;
        return answered;
    }

    bool Call(const std::string& line)
    {
        journal.push_back(line);
        // The whole first word is compared, so failing "IsConnected" leaves "IsAnyConnected"
        // working. An empty name equals no first word, and then every call succeeds. A line
        // without a space is compared as a whole.
        return line.compare(0, line.find(' '), failing) != 0;
    }

    std::string selected;
    std::size_t dials = 0;
};

// Stands in for the dial-up system: the tests set the answers beforehand, and each prompt is
// written down instead of being shown. With absent set there is no component to dial with.
class CRecordingDialUp : public CDialUpSystem
{
  public:
    CDialUpComponent* Component() override { return absent ? nullptr : &component; }
    bool ConfirmDial(OwnerWindow owner, const char* caption, const char* entry) override
    {
        questions.push_back(std::string("dial ") + entry + "? (" + caption + ")");
        return confirm;
    }
    void ReportUnableToConnect(OwnerWindow owner, const char* caption) override
    {
        questions.push_back(std::string("unable to connect (") + caption + ")");
    }
    bool PromptStayConnected(OwnerWindow owner, std::int32_t seconds, const char* entry) override
    {
        questions.push_back("stay connected to " + std::string(entry) + " for " + std::to_string(seconds) +
                            "?");
        return stay;
    }

    CScriptedComponent component;
    bool absent = false;
    bool confirm = true;
    bool stay = true;
    Lines questions;
};

int Dials(const Lines& journal)
{
    int dials = 0;
    for (const std::string& call : journal)
        dials += call.rfind("Dial ", 0) == 0;
    return dials;
}

// Kept outside the fixture because the pause is replaced by a plain function, which has no object
// to store into. The fixture clears it for each test.
std::vector<std::int32_t> g_pauses;

// Gives up every wait after the first slice of work.
class CAbandoningHook : public CWaitHook
{
  public:
    void RunPendingWork() override { ++runs; }
    bool IsAbandoned() const override { return runs > 0; }

    int runs = 0;
};

void RecordPause(std::int32_t seconds)
{
    g_pauses.push_back(seconds);
}

class DialUpTest : public testing::Test
{
  protected:
    // Puts the test's dial-up system and pause in place of the current ones and remembers those.
    // No test here really waits between dials; the pauses are only written down.
    DialUpTest() : settings(LogNormal)
    {
        previousSystem = UseDialUpSystem(&system);
        previousPause = UseRedialPause(RecordPause);
        g_pauses.clear();
        std::strcpy(account.dialSettings.RasEntry, "Office");
        std::strcpy(account.dialSettings.RasUser, "ann");
        std::strcpy(account.dialSettings.RasPassword, "pw");
        std::strcpy(account.dialSettings.RasDomain, "corp");
        account.SetDialOption(DialBeforeChecking);
    }
    ~DialUpTest() override
    {
        // Puts back what was there before, since the replaced system is a member of this fixture
        // and must not stay in use once it is gone.
        UseRedialPause(previousPause);
        UseDialUpSystem(previousSystem);
    }

    CTestSettings settings;
    CRecordingDialUp system;
    CPop3Account account;

  private:
    CDialUpSystem* previousSystem;
    RedialPause previousPause;
};

struct CRedialCase
{
    const char* name;
    std::uint32_t redialWhenBusy;
    std::int32_t redialTries;
    std::int32_t redialMinutes;
    int singleTry;
    const char* script;
    int result;
    int dialledHere;
    int dials;
    std::vector<std::int32_t> pauses;
};

class RedialTest : public DialUpTest, public testing::WithParamInterface<CRedialCase>
{
};

// The number of dials is the redials plus one, with a pause between two dials but none after the
// last. A pause is the minutes times 60 plus the 5 seconds set here: 1 minute gives 65. Stored
// values are cut to 10 redials and 59 minutes, hence 11 dials and pauses of 3545 seconds; negative
// ones count as 0. For script "o" the question after the first pause finds the line up, so it
// connects without having been dialled here.
TEST_P(RedialTest, DialsAndPausesAsTheSettingsSay)
{
    const CRedialCase& c = GetParam();
    account.dialSettings.RedialWhenBusy = c.redialWhenBusy;
    account.dialSettings.RedialTries = c.redialTries;
    account.dialSettings.RedialMinutes = c.redialMinutes;
    account.dialSettings.RedialSeconds = 5;
    system.component.script = c.script;

    int connected = 0;
    int dialledHere = -1;
    EXPECT_EQ(account.Dial(&connected, &dialledHere, c.singleTry), c.result);

    EXPECT_EQ(connected, c.result);
    // Whether the line was dialled here is compared only for a connection that came about.
    if (c.result)
    {
        EXPECT_EQ(dialledHere, c.dialledHere);
    }
    EXPECT_EQ(Dials(system.component.journal), c.dials);
    EXPECT_EQ(g_pauses, c.pauses);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, RedialTest, testing::Values(
    CRedialCase{"AllBusyDialsOnceAndTwiceAgain", 1, 2, 1, 0, "bbb", 0, 0, 3, {65, 65}},
    CRedialCase{"WithoutRedialWhenBusyDialsOnce", 0, 2, 1, 0, "bbb", 0, 0, 1, {}},
    CRedialCase{"ASingleTryDialsOnce", 1, 2, 1, 1, "bbb", 0, 0, 1, {}},
    CRedialCase{"TheSecondDialConnects", 1, 2, 0, 0, "bu", 1, 1, 2, {5}},
    CRedialCase{"ALineThatCameUpMeanwhileIsNotDialledHere", 1, 2, 0, 0, "o", 1, 0, 1, {5}},
    CRedialCase{"NoRedialsDialsOnce", 1, 0, 0, 0, "b", 0, 0, 1, {}},
    CRedialCase{"StoredValuesPastTheirRangesAreCut", 1, 1000, 100000, 0, "", 0, 0, 11,
                std::vector<std::int32_t>(10, 59 * 60 + 5)},
    CRedialCase{"NegativeStoredValuesCountAsNone", 1, -3, -1, 0, "b", 0, 0, 1, {}}),
    CaseName());
// clang-format on

TEST_F(DialUpTest, RedialsAskTheLineBeforeEachDialAndLogEachStep)
{
    // The entry is selected once, but the line is asked about before each dial, because it may
    // have come up during the pause. The log shows the wait between the two dials.
    account.dialSettings.RedialTries = 1;
    system.component.script = "bu";

    int connected = 0;
    int dialledHere = 0;
    ASSERT_EQ(account.Dial(&connected, &dialledHere, 0), 1);

    EXPECT_EQ(system.component.journal, (Lines{"SetEntry Office ann pw corp", "IsConnected Office",
                                               "Dial Office", "IsConnected Office", "Dial Office"}));
    EXPECT_EQ(LogLinesNewestFirst(), (Lines{"Dialing Office", "Waiting to redial", "Dialing Office"}));
}

// The program is ending ("E&xit" during a check): no pause and no redial.
TEST_F(DialUpTest, AbandonedWaitsStopTheRedials)
{
    CAbandoningHook ending;
    // Waits count as abandoned from the start. The script would connect at the sixth dial, which
    // the five redials allow, so the result 0 shows that they were really given up.
    ending.runs = 1;
    InstallWaitHook(&ending);
    account.dialSettings.RedialTries = 5;
    system.component.script = "bbbbbu";

    int connected = 0;
    int dialledHere = 0;
    EXPECT_EQ(account.Dial(&connected, &dialledHere, 0), 0);
    InstallWaitHook(nullptr);

    EXPECT_EQ(Dials(system.component.journal), 1);
    EXPECT_TRUE(g_pauses.empty());
}

// A line test that fails is taken as a line that is down: the dial follows and connects.
TEST_F(DialUpTest, AFailingLineTestDoesNotStopTheDialling)
{
    system.component.failing = "IsConnected";
    system.component.script = "u";

    int connected = 0;
    int dialledHere = 0;
    EXPECT_EQ(account.Dial(&connected, &dialledHere, 0), 1);
    EXPECT_EQ(dialledHere, 1);
}

struct CDialRefusalCase
{
    const char* name;
    std::int32_t dialOption;
    bool componentAbsent;
    const char* failing;
    int connectedBefore;
    int result;
    int connected;
    Lines journal;
};

class DialRefusalTest : public DialUpTest, public testing::WithParamInterface<CDialRefusalCase>
{
};

// The value of connected passed in matters: with 1, the call succeeds without touching the
// component. Without a component the result is 1 although connected stays 0, so a caller has to
// look at both. An entry that cannot be selected gives 0, and no line test or dial follows.
// dialledHere stays 0 in every row.
TEST_P(DialRefusalTest, DialsNothing)
{
    const CDialRefusalCase& c = GetParam();
    account.SetDialOption(c.dialOption);
    system.absent = c.componentAbsent;
    system.component.failing = c.failing;
    system.component.script = "u";

    int connected = c.connectedBefore;
    int dialledHere = 0;
    EXPECT_EQ(account.Dial(&connected, &dialledHere, 0), c.result);
    EXPECT_EQ(connected, c.connected);
    EXPECT_EQ(dialledHere, 0);
    EXPECT_EQ(system.component.journal, c.journal);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, DialRefusalTest, testing::Values(
    CDialRefusalCase{"ALanConnectionIsAlwaysUp", DialLanConnection, false, "", 0, 1, 1, {}},
    CDialRefusalCase{"ALineAlreadyUpIsKept", DialBeforeChecking, false, "", 1, 1, 1, {}},
    CDialRefusalCase{"CheckOnlyIfConnectedNeverDials", DialCheckIfConnected, false, "", 0, 0, 0, {}},
    CDialRefusalCase{"CheckIfAnyConnectedNeverDials", DialCheckIfAnyConnected, false, "", 0, 0, 0, {}},
    CDialRefusalCase{"WithoutAComponentNothingConnects", DialBeforeChecking, true, "", 0, 1, 0, {}},
    CDialRefusalCase{"AnEntryThatCannotBeSelectedIsNotDialled", DialBeforeChecking, false, "SetEntry", 0, 0, 0,
                     {"SetEntry Office ann pw corp"}}),
    CaseName());
// clang-format on

struct CStateCase
{
    const char* name;
    std::int32_t dialOption;
    bool componentAbsent;
    const char* failing;
    bool up;
    int result;
    int usesDialUp;
    int connected;
    Lines journal;
};

class ConnectionStateTest : public DialUpTest, public testing::WithParamInterface<CStateCase>
{
};

// Both outputs start at -1, so each must be written, in the failing rows too. A result of 0 means
// that the selection or the question failed, not that the line is down; usesDialUp is still 1
// then. A LAN connection reports connected as 0 and asks nothing, even with the line up. The
// option for any connection does not select the account's entry.
TEST_P(ConnectionStateTest, AsksTheComponentAsTheDialOptionSays)
{
    const CStateCase& c = GetParam();
    account.SetDialOption(c.dialOption);
    system.absent = c.componentAbsent;
    system.component.failing = c.failing;
    system.component.up = c.up;

    int usesDialUp = -1;
    int connected = -1;
    EXPECT_EQ(account.GetConnectionState(&usesDialUp, &connected), c.result);
    EXPECT_EQ(usesDialUp, c.usesDialUp);
    EXPECT_EQ(connected, c.connected);
    EXPECT_EQ(system.component.journal, c.journal);
}

// clang-format off
const Lines kEntryAsked = {"SetEntry Office ann pw corp", "IsConnected Office"};
INSTANTIATE_TEST_SUITE_P(Cases, ConnectionStateTest, testing::Values(
    CStateCase{"ALanConnectionUsesNoDialUp", DialLanConnection, false, "", true, 1, 0, 0, {}},
    CStateCase{"TheOwnEntryUp", DialBeforeChecking, false, "", true, 1, 1, 1, kEntryAsked},
    CStateCase{"TheOwnEntryDown", DialCheckIfConnected, false, "", false, 1, 1, 0, kEntryAsked},
    CStateCase{"AnyConnectionWillDo", DialCheckIfAnyConnected, false, "", true, 1, 1, 1, {"IsAnyConnected"}},
    CStateCase{"WithoutAComponentNothingIsUp", DialBeforeChecking, true, "", true, 1, 1, 0, {}},
    CStateCase{"AFailedSelectionIsAFailure", DialBeforeChecking, false, "SetEntry", true, 0, 1, 0,
               {"SetEntry Office ann pw corp"}},
    CStateCase{"AFailedQuestionIsAFailure", DialCheckIfAnyConnected, false, "IsAnyConnected", true, 0, 1, 0,
               {"IsAnyConnected"}}),
    CaseName());
// clang-format on

// Another account may have selected its own entry since this one dialled.
TEST_F(DialUpTest, HangUpSelectsTheAccountsOwnEntryFirst)
{
    system.component.SetEntry("Home", "", "", "");
    // Clears away the call that selected the other entry, so that only the account's own calls are
    // compared. Without its own selection the hang-up would be journalled for "Home".
    system.component.journal.clear();

    account.HangUp();

    EXPECT_EQ(system.component.journal, (Lines{"SetEntry Office ann pw corp", "HangUp Office"}));
    EXPECT_EQ(LogLinesNewestFirst(), (Lines{"Hanging up Office"}));
}

TEST_F(DialUpTest, HangUpWithoutAComponentOnlyLogs)
{
    system.absent = true;
    account.HangUp();
    EXPECT_EQ(LogLinesNewestFirst(), (Lines{"Hanging up Office"}));
}

struct CEnsureCase
{
    const char* name;
    std::int32_t dialOption;
    bool up;
    bool confirm;
    const char* script;
    int result;
    Lines questions;
    int dials;
};

class EnsureConnectedTest : public DialUpTest, public testing::WithParamInterface<CEnsureCase>
{
};

// The user is asked only when the line is down, and a refusal stops without a report. In the busy
// row the script would connect at the second dial, and three redials are set, so the result 0
// shows that a command makes a single try. With the option that checks only an existing
// connection, the question is still asked, but nothing is dialled and the failure is reported.
TEST_P(EnsureConnectedTest, AsksToDialALineThatIsDown)
{
    const CEnsureCase& c = GetParam();
    account.SetDialOption(c.dialOption);
    account.dialSettings.RedialTries = 3;
    system.component.up = c.up;
    system.confirm = c.confirm;
    system.component.script = c.script;

    EXPECT_EQ(account.EnsureConnected(nullptr, "Preview"), c.result);
    EXPECT_EQ(system.questions, c.questions);
    EXPECT_EQ(Dials(system.component.journal), c.dials) << "a command dials once, whatever the redials";
    EXPECT_TRUE(g_pauses.empty());
}

// clang-format off
const char kAsked[] = "dial Office? (Preview)";
const char kUnable[] = "unable to connect (Preview)";
INSTANTIATE_TEST_SUITE_P(Cases, EnsureConnectedTest, testing::Values(
    CEnsureCase{"ALanConnectionGoesOn", DialLanConnection, false, true, "u", 1, {}, 0},
    CEnsureCase{"ALineThatIsUpGoesOn", DialBeforeChecking, true, true, "u", 1, {}, 0},
    CEnsureCase{"DialledOnRequest", DialBeforeChecking, false, true, "u", 1, {kAsked}, 1},
    CEnsureCase{"CancelledStops", DialBeforeChecking, false, false, "u", 0, {kAsked}, 0},
    CEnsureCase{"ABusyLineIsReported", DialBeforeChecking, false, true, "bu", 0, {kAsked, kUnable}, 1},
    CEnsureCase{"CheckOnlyIfConnectedNeverDials", DialCheckIfConnected, false, true, "u", 0,
                {kAsked, kUnable}, 0}),
    CaseName());
// clang-format on

struct CStayCase
{
    const char* name;
    std::int32_t newCount;
    std::int32_t option;
    std::int32_t seconds;
    bool userStays;
    int result;
    bool prompted;
};

class AskStayConnectedTest : public DialUpTest, public testing::WithParamInterface<CStayCase>
{
};

// Without new mail StayIfNewMail hangs up unasked, and StayNever does so even with 5 new messages.
// StayAlways asks whenever there are seconds to count down; with 0 seconds it stays without
// asking. An unknown option stays too, unasked despite its 15 seconds. Once the prompt is shown,
// the user's answer is the result. In the rows without a prompt the prepared answer is the
// opposite of the expected result, so using it by mistake would fail.
TEST_P(AskStayConnectedTest, DecidesOrAsks)
{
    const CStayCase& c = GetParam();
    system.stay = c.userStays;

    EXPECT_EQ(AskStayConnected(nullptr, c.newCount, c.option, c.seconds, "Office"), c.result);
    EXPECT_EQ(system.questions, c.prompted
                                    ? Lines{"stay connected to Office for " + std::to_string(c.seconds) + "?"}
                                    : Lines{});
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, AskStayConnectedTest, testing::Values(
    CStayCase{"IfNewMailWithoutNewMailHangsUp", 0, StayIfNewMail, 15, true, 0, false},
    CStayCase{"IfNewMailWithNewMailAsks", 2, StayIfNewMail, 15, true, 1, true},
    CStayCase{"TheUserMayDisconnect", 2, StayIfNewMail, 15, false, 0, true},
    CStayCase{"AlwaysAsksWithoutNewMail", 0, StayAlways, 15, true, 1, true},
    CStayCase{"AlwaysWithoutAPromptStays", 0, StayAlways, 0, false, 1, false},
    CStayCase{"NeverHangsUp", 5, StayNever, 15, true, 0, false},
    CStayCase{"AnUnknownOptionStays", 0, 7, 15, false, 1, false}),
    CaseName());
// clang-format on

std::string Shown(const CCountdown& countdown)
{
    char text[32];
    countdown.Format(text, sizeof text);
    return text;
}

// A tick returns true once nothing is left: from 2, the first gives false and the second true. The
// count never goes below 0, neither through a late tick nor from a negative start. The word stays
// "seconds" even for 1.
TEST(CountdownTest, CountsTheSecondsDownToZero)
{
    CCountdown countdown(2);
    EXPECT_EQ(Shown(countdown), "2 seconds");
    EXPECT_FALSE(countdown.Tick());
    EXPECT_EQ(Shown(countdown), "1 seconds");
    EXPECT_TRUE(countdown.Tick());
    EXPECT_EQ(Shown(countdown), "0 seconds");
    EXPECT_TRUE(countdown.Tick()) << "a late tick stays at the end";
    EXPECT_EQ(CCountdown(-4).SecondsLeft(), 0);
}

// The wait asked for is an hour, but the hook abandons it after one slice of work, so the test
// ends at once. A single run shows that pending work is done during the wait and that the
// abandonment is noticed right after it.
TEST(WaitToRedialTest, RunsTheThreadsWorkAndEndsWhenWaitsAreAbandoned)
{
    CAbandoningHook hook;
    InstallWaitHook(&hook);
    WaitToRedial(3600);
    // The hook is a local object, so it is taken out before it goes out of scope.
    InstallWaitHook(nullptr);
    EXPECT_EQ(hook.runs, 1);
}

} // namespace
