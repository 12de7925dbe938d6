// The check's dial-up policy over several accounts, against the test
// component: which account dials, when a connection is hung up, and which
// account is not checked because of another's connection.
#include "accounts/DialUp.h"
#include "accounts/Pop3Account.h"
#include "base/ActivityLog.h"
#include "base/Program.h"
#include "check/CheckRun.h"
#include "check/MessageList.h"
#include "protocols/Mailbox.h"
#include "tests/win/DialUpFixture.h"
#include "tests/win/QuietCheckObserver.h"
#include "tests/win/SheetUser.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{

using Lines = std::vector<std::string>;

// A mailbox that holds newCount unread messages, each new to the check.
class CFixedMailbox : public CMailbox
{
  public:
    explicit CFixedMailbox(int messages) : count(messages) {}

    // A nonzero *start rewinds the mailbox. Each call then yields one header and returns 1, or
    // returns 0 when none is left: with count 1, the first call writes "uid-1" and returns 1, the
    // second returns 0.
    int FetchNextHeader(int* start, char* uid, char* author, char* subject, char* date, int* size) override
    {
        // Clearing the caller's flag lets its next call go on from next. Left set, it would rewind
        // at every call and yield uid-1 without end.
        if (*start)
        {
            *start = 0;
            next = 0;
        }
        // An empty mailbox ends here at the first call, with the output buffers untouched.
        if (next >= count)
            return 0;
        // The number is raised before it is written, so uids start at uid-1 and differ within a
        // pass, while a pass after a rewind gives the same uids again.
        std::snprintf(uid, kUidSize, "uid-%d", ++next);
        author[0] = subject[0] = '\0';
        std::strcpy(date, "2003/07/01 10:00:00");
        *size = 10;
        return 1;
    }
    int FetchText(int, const char*, std::string&, int) override { return 0; }
    int DeleteMessage(const char*) override { return 0; }

  private:
    int count;
    // Headers handed out since the last rewind, from 0 up to count.
    int next = 0;
};

// An account whose mailbox is always there, reached over dial-up.
class CDialUpAccount : public CPop3Account
{
  public:
    CDialUpAccount(const char* name, int messages) : mailbox(messages) { std::strcpy(Name, name); }

    // The account lends out its own member, so each opening gives the same object. The position in
    // it carries over until a caller passes a nonzero *start.
    CMailbox* OpenMailbox(OwnerWindow, int) override { return &mailbox; }
    void CloseMailbox() override {}
    void Disconnect() override {}

  private:
    CFixedMailbox mailbox;
};

struct CAccountCase
{
    const char* name;
    const char* entry;
    std::int32_t stayConnectedOption;
    std::int32_t stayConnectedPromptSecs;
};

struct CCheckCase
{
    const char* name;
    // In the order they are added, which need not be the order of the check: the second case adds
    // b1 first, yet expects a1 to be checked first.
    std::vector<CAccountCase> accounts;
    // Entries of the phone book and how their dials end (SimulatedDialUp.h).
    std::vector<std::pair<const char*, const char*>> phoneBook;
    // What CheckAccounts must return. It is TRUE even where an account is skipped because of
    // another's line, and FALSE in the case whose only account gets no connection.
    BOOL result;
    Lines journal;
    Lines log;
};

class CheckDialUpTest : public DialUpFixture, public testing::WithParamInterface<CCheckCase>
{
  protected:
    void TearDown() override
    {
        // The list lets go of the accounts while they still exist; own frees them later, when the
        // fixture itself is destroyed.
        accounts.RemoveAll();
        DialUpFixture::TearDown();
    }

    BOOL Check()
    {
        BOOL firstCheck = FALSE;
        CQuietCheckObserver observer;
        return CheckAccounts(&accounts, &messages, &firstCheck, nullptr, FALSE, FALSE, observer);
    }

    // Owns the accounts, to which the list holds plain pointers. Being declared before the list,
    // it is destroyed after it.
    std::vector<std::unique_ptr<CDialUpAccount>> own;
    CItemList accounts;
    CMessageList messages;
};

TEST_P(CheckDialUpTest, DialsAndHangsUpAcrossTheAccounts)
{
    const CCheckCase& c = GetParam();
    for (const auto& entry : c.phoneBook)
        simulation->AddEntry(entry.first, entry.second);
    for (const CAccountCase& a : c.accounts)
    {
        // With no messages the expected counts stay 0, so new mail plays no part in whether a line
        // is kept.
        own.push_back(std::make_unique<CDialUpAccount>(a.name, 0));
        SetDialUp(*own.back(), a.entry, DialBeforeChecking);
        own.back()->dialSettings.StayConnectedOption = a.stayConnectedOption;
        own.back()->dialSettings.StayConnectedPromptSecs = a.stayConnectedPromptSecs;
        accounts.AddTail(own.back().get());
    }

    EXPECT_EQ(Check(), c.result);

    // The journal shows which entries were asked, dialled and hung up, and in what order; the log
    // shows what the user is told about it.
    EXPECT_EQ(Journal(), c.journal);
    EXPECT_EQ(Logged(), c.log);
}

// clang-format off
const Lines kCheckStart = {"OnCheckStart"};
Lines Joined(std::initializer_list<Lines> parts)
{
    Lines joined;
    for (const Lines& part : parts)
        joined.insert(joined.end(), part.begin(), part.end());
    return joined;
}
// Asked("A") stands for two journal lines, "SetEntry A" and "IsConnected A".
Lines Asked(const char* entry) { return {std::string("SetEntry ") + entry, std::string("IsConnected ") + entry}; }
// What Dial asks before each try.
Lines Dialled(const char* entry) { return Joined({Asked(entry), {std::string("Dial ") + entry}}); }
Lines HungUp(const char* entry) { return {std::string("SetEntry ") + entry, std::string("HangUp ") + entry}; }

// In the first case, Dialled("A") ends in "Dial A". The second account's Asked("A") then finds the
// line up, so no other dial follows, and HungUp("A") comes once, after the last account. In the
// busy case the retry adds "IsConnected A" and "Dial A" without a new "SetEntry A", and the second
// busy line ends the check.
INSTANTIATE_TEST_SUITE_P(Cases, CheckDialUpTest, testing::Values(
    CCheckCase{"TwoAccountsOnOneEntryDialOnceAndHangUpAfterTheLast",
               {{"a1", "A", StayNever, 15}, {"a2", "A", StayNever, 15}}, {{"A", "u"}}, TRUE,
               Joined({kCheckStart, Asked("A"), Dialled("A"), Asked("A"), HungUp("A")}),
               {"Checking for mail on a1", "Dialing A", "New mail count now 0.",
                "Checking for mail on a2", "New mail count now 0.",
                "Hanging up A", "Check completed. Total New mail count now 0."}},
    CCheckCase{"TheSecondEntryIsDialledAfterTheFirstIsHungUp",
               {{"b1", "B", StayNever, 15}, {"a1", "A", StayNever, 15}}, {{"A", "u"}, {"B", "u"}}, TRUE,
               Joined({kCheckStart, Asked("A"), Dialled("A"), Asked("B"), HungUp("A"), Dialled("B"), HungUp("B")}),
               {"Checking for mail on a1", "Dialing A", "New mail count now 0.",
                "Checking for mail on b1", "Hanging up A", "Dialing B", "New mail count now 0.",
                "Hanging up B", "Check completed. Total New mail count now 0."}},
    CCheckCase{"StayingConnectedKeepsTheLineAndSkipsAnotherEntry",
               {{"a1", "A", StayAlways, 0}, {"b1", "B", StayNever, 15}}, {{"A", "u"}, {"B", "u"}}, TRUE,
               Joined({kCheckStart, Asked("A"), Dialled("A"), Asked("B")}),
               {"Checking for mail on a1", "Dialing A", "New mail count now 0.",
                "Checking for mail on b1",
                "Unable to check for mail on b1 because you chose to stay connected on a previous dialup "
                "connection.",
                "Check completed. Total New mail count now 0."}},
    CCheckCase{"ALineThatCameUpByItselfIsNotDroppedForAnotherEntry",
               {{"a1", "A", StayNever, 15}, {"b1", "B", StayNever, 15}}, {{"A", "o"}, {"B", "u"}}, TRUE,
               Joined({kCheckStart, Asked("A"), Dialled("A"), {"IsConnected A"}, Asked("B")}),
               {"Checking for mail on a1", "Dialing A", "Dialing A: the line is busy.", "Waiting to redial",
                "New mail count now 0.", "Checking for mail on b1",
                "Unable to check for mail on b1 because a different dialup connection was already in use.",
                "Check completed. Total New mail count now 0."}},
    CCheckCase{"ALineThatStaysBusyIsNoCheck",
               {{"a1", "A", StayNever, 15}}, {{"A", "b"}}, FALSE,
               Joined({kCheckStart, Asked("A"), Dialled("A"), {"IsConnected A", "Dial A"}}),
               {"Checking for mail on a1", "Dialing A", "Dialing A: the line is busy.", "Waiting to redial",
                "Dialing A", "Dialing A: the line is busy.", "No check."}}),
    CaseName());
// clang-format on

// The prompt after a dialled account is told that account's new mail.
TEST_F(DialUpFixture, NewMailOverADialledLineAsksToStayConnected)
{
    g_instance = GetModuleHandleA(nullptr);
    simulation->AddEntry("A", "u");
    // One message makes the account's new mail count 1, which is what StayIfNewMail depends on.
    CDialUpAccount account("a1", 1);
    SetDialUp(account, "A", DialBeforeChecking);
    account.dialSettings.StayConnectedOption = StayIfNewMail;
    account.dialSettings.StayConnectedPromptSecs = 30;
    CItemList accounts;
    accounts.AddTail(&account);
    CMessageList messages;
    // Must be in place before the check starts, because the prompt appears inside CheckAccounts
    // and is answered from there.
    CSheetUser user("Stay Connected", [](HWND prompt) { ClickButton(prompt, IDOK); });

    BOOL firstCheck = FALSE;
    CQuietCheckObserver observer;
    EXPECT_TRUE(CheckAccounts(&accounts, &messages, &firstCheck, nullptr, FALSE, FALSE, observer));
    // Both the list and the account are locals, so the list is emptied while the account it points
    // to is still alive.
    accounts.RemoveAll();

    // No HungUp("A") follows the dial, unlike the first case above, where StayNever ends with the
    // line hung up.
    EXPECT_EQ(Journal(), Joined({kCheckStart, Asked("A"), Dialled("A")})) << "the line stays up";
}

} // namespace
