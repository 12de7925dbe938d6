// Whole checks of a MAPI account on the tests' own mail system, and its logon
// through a "Sign In" window.
#include "accounts/MapiAccount.h"

#include "base/ActivityLog.h"
#include "check/CheckRun.h"
#include "check/MessageList.h"
#include "tests/core/TestSupport.h"
#include "tests/mapi/TestMailFolder.h"
#include "tests/win/QuietCheckObserver.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
using Lines = std::vector<std::string>;

class MapiCheckTest : public testing::Test
{
  protected:
    MapiCheckTest()
    {
        std::strcpy(account.Name, "Local");
        std::strcpy(account.MapiDLL, kTestMailSystem);
        std::strcpy(account.Profile, folder.Profile().c_str());
        // The list holds the address of a member, not of a heap object, so it must never delete
        // its item.
        accounts.AddTail(&account);
    }

    void TearDown() override
    {
        // Emptied before the shutdown, so that nothing can reach the account through the list any
        // more.
        accounts.RemoveAll();
        account.Shutdown();
    }

    CTestSettings settings{LogNormal};
    // Declared before the account, so it is built first, which the constructor needs for the
    // profile's name, and destroyed after it.
    CTestMailFolder folder;
    CMapiAccount account;
    CItemList accounts;
    CMessageList messages;
    BOOL firstCheck = TRUE;
    CQuietCheckObserver observer;
};

// One message as the check left it. Comparing whole records makes a failure show all the fields
// together.
struct CRecord
{
    std::string uid, date, received;
    std::int32_t state;

    bool operator==(const CRecord& other) const
    {
        return uid == other.uid && date == other.date && received == other.received && state == other.state;
    }
};

// Google Test finds this operator and prints readable records when a comparison fails.
std::ostream& operator<<(std::ostream& out, const CRecord& record)
{
    return out << record.uid << " " << record.date << " " << record.received << " " << record.state;
}

// The first check takes the messages' own dates, 16 characters without
// seconds, and compares them with LastInbox, which has seconds: the message
// of 11:00 is taken for one before 11:00:00.
TEST_F(MapiCheckTest, FindsNewMailAndTellsItFromOld)
{
    folder.AddMessage("1", "From: Ann\nSubject: before\nDate: 2003/07/01 10:59\n\nText\n");
    folder.AddMessage("2", "From: Bob\nSubject: within the minute\nDate: 2003/07/01 11:00\n\nText\n");
    folder.AddMessage("3", "From: Carol\nSubject: after\nDate: 2003/07/01 11:01\n\nText\n");
    // One message lies a minute before this time, one in the same minute and one a minute after.
    // As text, "2003/07/01 11:00" is the beginning of "2003/07/01 11:00:00" and so sorts before
    // it.
    std::strcpy(account.LastInbox, "2003/07/01 11:00:00");
    ASSERT_EQ(account.Initialise(), 1);

    EXPECT_EQ(CheckAccounts(&accounts, &messages, &firstCheck, nullptr, FALSE, FALSE, observer), TRUE);

    std::vector<CRecord> records;
    for (std::uint32_t i = 0; i < messages.GetCount(); ++i)
    {
        const CMessageInfo* message = MessageAt(messages, i);
        records.push_back({message->uid, message->date, message->received, message->state});
    }
    EXPECT_EQ(records, (std::vector<CRecord>{{"1", "2003/07/01 10:59", "2003/07/01 10:59", MessageOld},
                                             {"2", "2003/07/01 11:00", "2003/07/01 11:00", MessageOld},
                                             {"3", "2003/07/01 11:01", "2003/07/01 11:01", MessageNew}}));
    // Read from the end: the check starts on the account, counts its mail and then gives the
    // total.
    EXPECT_EQ(LogLinesNewestFirst(), (Lines{"Check completed. Total New mail count now 1.",
                                            "New mail count now 1.", "Checking for mail on Local"}));
    // The check runs in a session of its own, the second, and logs that one off. Session 1 has no
    // logoff here, as it is still open when the check ends.
    EXPECT_EQ(
        folder.JournalOf("MAPILog"),
        (Lines{"MAPILogon MAPI_LOGON_UI|MAPI_NEW_SESSION -> session 1",
               "MAPILogon MAPI_LOGON_UI|MAPI_NEW_SESSION|MAPI_FORCE_DOWNLOAD -> session 2", "MAPILogoff 2"}));
}

TEST_F(MapiCheckTest, TheSignInWindowIsPressedWhileLoggingOn)
{
    // Set before any logon, so that the first one already meets the window.
    folder.Set("sign-in");
    account.ClickMSNConnect = 1;
    account.StayLoggedOn = 0;
    ASSERT_EQ(account.Initialise(), 1);

    EXPECT_NE(account.OpenMailboxForCommand(nullptr, 0), nullptr);
    // The press stands before the logon in the journal because the logon does not complete until
    // the window has been answered.
    EXPECT_EQ(folder.Journal(),
              (Lines{"Sign In pressed", "MAPILogon MAPI_LOGON_UI|MAPI_NEW_SESSION -> session 1"}));
    EXPECT_EQ(LogLinesNewestFirst(), Lines{});
}

} // namespace
