// A MAPI account on the tests' own mail system: the library shared between
// accounts, its sessions (parked in a forced check), the walk, the texts,
// deleting and sending, and what goes to the log when the mail system fails.
#include "accounts/MapiAccount.h"

#include "accounts/MapiHeader.h"
#include "accounts/MapiProfiles.h"
#include "accounts/SimpleMapi.h"
#include "base/ActivityLog.h"
#include "protocols/MessageException.h"
#include "settings/MemoryStore.h"
#include "tests/core/MailboxWalk.h"
#include "tests/core/TestSupport.h"
#include "tests/mapi/TestMailFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
using Lines = std::vector<std::string>;

// Only errors reach the log, so every line a case expects is an error line.
// Every case ends with the library unloaded.
class MapiTest : public testing::Test
{
  protected:
    // The body runs after the members are built, so the folder can already give its profile. Use
    // only fills in names here; a case has to call Initialise before a library is loaded.
    MapiTest() { Use(account, kTestMailSystem); }

    void TearDown() override
    {
        // Some cases have shut the account down themselves by now, so a second Shutdown has to do
        // no harm.
        account.Shutdown();
        EXPECT_EQ(LoadedMapi(), nullptr);
    }

    // The account name is the same for each account set up here, which is why the expected login
    // errors end in "Account: Local.", whichever account failed.
    void Use(CMapiAccount& mapi, const char* library)
    {
        std::strcpy(mapi.Name, "Local");
        std::strcpy(mapi.MapiDLL, library);
        std::strcpy(mapi.Profile, folder.Profile().c_str());
    }

    // The calls that log on and off and begin a walk: a walk goes on from a
    // seed, written after the flags.
    Lines Sessions() const
    {
        // sizeof counts the terminating zero too, hence the - 1 wherever the length is used below.
        constexpr char kWalkStart[] = "MAPI_UNREAD_ONLY|MAPI_LONG_MSGID";
        Lines lines;
        for (const std::string& line : folder.Journal())
        {
            // A walk starts with a line that begins with MAPIFindNext and ends in exactly these
            // flags. "MAPIFindNext 1 MAPI_UNREAD_ONLY|MAPI_LONG_MSGID" passes; with a seed after
            // the flags the end differs and the line is left out. The size is tested first because
            // the subtraction would wrap around on a shorter line.
            const bool walkStart =
                line.rfind("MAPIFindNext", 0) == 0 && line.size() >= sizeof kWalkStart - 1 &&
                line.compare(line.size() - (sizeof kWalkStart - 1), std::string::npos, kWalkStart) == 0;
            // The prefix takes in MAPILogon and MAPILogoff alike.
            if (line.rfind("MAPILog", 0) == 0 || walkStart)
                lines.push_back(line);
        }
        return lines;
    }

    // Settings and folder stand before the account, so they are built first and still exist while
    // the account is destroyed.
    CTestSettings settings{LogErrorsOnly};
    CTestMailFolder folder;
    CMapiAccount account;
};

// The second account names a library that does not exist, yet its Initialise succeeds, because the
// library already loaded is shared. That library has to stay until both accounts have shut down,
// even though the one that loaded it goes first.
TEST_F(MapiTest, AccountsShareTheLibraryTheFirstOneLoaded)
{
    CMapiAccount second;
    Use(second, "no-such-mail-system");
    // Without a lasting session Initialise logs nobody on; the logon comes with the opening of a
    // mailbox.
    account.StayLoggedOn = 0;
    second.StayLoggedOn = 0;

    ASSERT_EQ(account.Initialise(), 1);
    EXPECT_EQ(second.Initialise(), 1);
    EXPECT_NE(second.OpenMailboxForCommand(nullptr, 0), nullptr);
    second.Disconnect();
    account.Shutdown();
    EXPECT_NE(LoadedMapi(), nullptr) << "the second account still uses it";
    second.Shutdown();
    EXPECT_EQ(LoadedMapi(), nullptr);
    EXPECT_EQ(LogLinesNewestFirst(), Lines{});
}

struct CLoadFailureCase
{
    const char* name;
    const char* library;
};

// One name finds no file; the other finds a real library that has no mail functions. Both have to
// end in the same two log lines, with nothing left loaded.
const CLoadFailureCase loadFailureCases[] = {
    {"MissingFile", "no-such-mail-system"},
#ifdef _WIN32
    {"NotAMailSystem", "kernel32.dll"},
#else
    {"NotAMailSystem", "libm.so.6"},
#endif
};

// MapiTest is already a testing::Test, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class MapiLoadFailureTest : public MapiTest, public testing::WithParamInterface<CLoadFailureCase>
{
};

// The failed account gives up nothing when it shuts down: the library that
// another account loaded later stays loaded.
TEST_P(MapiLoadFailureTest, IsLoggedAndLeavesTheAccountWithoutLibrary)
{
    CMapiAccount failed;
    Use(failed, GetParam().library);

    // A failed Initialise returns 0. The account can still be asked for a mailbox afterwards and
    // answers with null and a log line of its own.
    EXPECT_EQ(failed.Initialise(), 0);
    EXPECT_EQ(LoadedMapi(), nullptr);
    EXPECT_EQ(failed.OpenMailbox(nullptr, 0), nullptr);
    // Newest first, so the line from OpenMailbox stands above the one from Initialise.
    EXPECT_EQ(LogLinesNewestFirst(),
              (Lines{"Mapi Login Error - the MAPI library is not loaded. Account: Local.",
                     "Error initializing MAPI."}));
    EXPECT_EQ(g_activityLog.errorFlag, 1);

    // The library is loaded only now, after the failure. If the failed account gave back a use
    // that it never got, its Shutdown would unload the library under the working account.
    ASSERT_EQ(account.Initialise(), 1);
    failed.Shutdown();
    EXPECT_NE(LoadedMapi(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Cases, MapiLoadFailureTest, testing::ValuesIn(loadFailureCases), CaseName());

// The three numbers are settings copied into the account; sessions is the journal as Sessions()
// filters it, from Initialise to Shutdown.
struct CSessionCase
{
    const char* name;
    std::uint32_t stayLoggedOn;
    std::uint32_t forceDownload;
    std::uint32_t clickSignIn;
    Lines sessions;
};

// clang-format off
const CSessionCase sessionCases[] = {
    {"ForcedCheckParksTheLongLivedSessionAndTheLocalCheckUsesIt", 1, 1, 0, {
        "MAPILogon MAPI_LOGON_UI|MAPI_NEW_SESSION -> session 1",
        "MAPILogon MAPI_LOGON_UI|MAPI_NEW_SESSION|MAPI_FORCE_DOWNLOAD -> session 2",
        "MAPIFindNext 2 MAPI_UNREAD_ONLY|MAPI_LONG_MSGID",
        "MAPILogoff 2",
        "MAPIFindNext 1 MAPI_UNREAD_ONLY|MAPI_LONG_MSGID",
        "MAPILogoff 1"}},
    {"WithoutForcedDownloadEveryCheckUsesTheOneSession", 1, 0, 0, {
        "MAPILogon MAPI_LOGON_UI|MAPI_NEW_SESSION -> session 1",
        "MAPIFindNext 1 MAPI_UNREAD_ONLY|MAPI_LONG_MSGID",
        "MAPIFindNext 1 MAPI_UNREAD_ONLY|MAPI_LONG_MSGID",
        "MAPILogoff 1"}},
    {"WithoutStayingLoggedOnEachCheckLogsOnAndOff", 0, 1, 0, {
        "MAPILogon MAPI_LOGON_UI|MAPI_NEW_SESSION|MAPI_FORCE_DOWNLOAD -> session 1",
        "MAPIFindNext 1 MAPI_UNREAD_ONLY|MAPI_LONG_MSGID",
        "MAPILogoff 1",
        "MAPILogon MAPI_LOGON_UI|MAPI_NEW_SESSION|MAPI_FORCE_DOWNLOAD -> session 2",
        "MAPIFindNext 2 MAPI_UNREAD_ONLY|MAPI_LONG_MSGID",
        "MAPILogoff 2"}},
    {"TheSignInWatchEndsWithEachLogon", 1, 1, 1, {
        "MAPILogon MAPI_LOGON_UI|MAPI_NEW_SESSION -> session 1",
        "MAPILogon MAPI_LOGON_UI|MAPI_NEW_SESSION|MAPI_FORCE_DOWNLOAD -> session 2",
        "MAPIFindNext 2 MAPI_UNREAD_ONLY|MAPI_LONG_MSGID",
        "MAPILogoff 2",
        "MAPIFindNext 1 MAPI_UNREAD_ONLY|MAPI_LONG_MSGID",
        "MAPILogoff 1"}},
};
// clang-format on

class MapiSessionTest : public MapiTest, public testing::WithParamInterface<CSessionCase>
{
};

// A normal check, then the local check of the clock, then the shutdown.
TEST_P(MapiSessionTest, LogsOnAsTheAccountAsks)
{
    // Set before Initialise, because an account that stays logged on opens its lasting session
    // there.
    account.StayLoggedOn = GetParam().stayLoggedOn;
    account.ForceMAPIDownload = GetParam().forceDownload;
    account.ClickMSNConnect = GetParam().clickSignIn;
    ASSERT_EQ(account.Initialise(), 1);
    // 0 is the normal check and 1 the local one. With both staying logged on and forced download,
    // the normal check logs on session 2, walks it and logs it off while session 1 is parked; the
    // local check then walks session 1.
    for (int localCheck : {0, 1})
    {
        CMailbox* mailbox = account.OpenMailbox(nullptr, localCheck);
        ASSERT_NE(mailbox, nullptr);
        // The folder holds no messages, so each walk ends after its first MAPIFindNext and leaves
        // one line per check.
        EXPECT_EQ(WalkMailbox(*mailbox), std::vector<CWalkedHeader>{});
        account.CloseMailbox();
    }
    // Shut down here and not left to TearDown, so that the last logoff is in the journal before
    // the comparison.
    account.Shutdown();

    EXPECT_EQ(Sessions(), GetParam().sessions);
    EXPECT_EQ(LogLinesNewestFirst(), Lines{});
}

INSTANTIATE_TEST_SUITE_P(Cases, MapiSessionTest, testing::ValuesIn(sessionCases), CaseName());

// The lasting session logs on while the password still fits. The forced check then needs a logon
// of its own, which is refused after the password changed. The parked session has to move back
// from savedSession to session, or the next local check would find none to use.
TEST_F(MapiTest, ARefusedForcedLogonGivesTheLongLivedSessionBack)
{
    std::strcpy(account.MailPassword, "secret");
    folder.Set("password", "secret");
    ASSERT_EQ(account.Initialise(), 1);
    folder.Set("password", "changed");

    EXPECT_EQ(account.OpenMailbox(nullptr, 0), nullptr);
    EXPECT_EQ(LogLinesNewestFirst(), Lines{"Mapi Login Error - error code 3. Account: Local."});
    ASSERT_NE(account.session, nullptr);
    EXPECT_EQ(account.savedSession, nullptr);
    // The mailbox handed out for a local check is the lasting session itself, so the two pointers
    // must be equal.
    EXPECT_EQ(account.OpenMailbox(nullptr, 1), account.session.get());
}

// The local check keeps quiet with the session whose logon the user
// cancelled; any other opening asks again.
TEST_F(MapiTest, ACancelledLogonLeavesAnEmptyMailboxUntilAskedAgain)
{
    // With a message waiting, the empty walk further down can only come from the cancelled logon.
    folder.AddMessage("1", "Subject: waiting\n");
    // Has to be set before Initialise, where the lasting session makes its first attempt to log
    // on.
    folder.Set("logon-result", std::to_string(MAPI_USER_ABORT));
    // Without forced download the normal opening uses the lasting session as well, so it is this
    // session that has to ask for the logon again.
    account.ForceMAPIDownload = 0;
    ASSERT_EQ(account.Initialise(), 1);
    CMailbox* cancelled = account.OpenMailbox(nullptr, 1);
    ASSERT_NE(cancelled, nullptr);
    EXPECT_EQ(WalkMailbox(*cancelled), std::vector<CWalkedHeader>{});
    account.CloseMailbox();

    folder.Set("logon-result", "0");
    CMailbox* mailbox = account.OpenMailbox(nullptr, 0);
    ASSERT_NE(mailbox, nullptr);
    EXPECT_EQ(WalkMailbox(*mailbox).size(), 1u);
    // The first logon ends with the result 1, the user's cancelling, and the second gives session
    // 1. No walk starts between them: the cancelled mailbox is found empty without a search in the
    // mail system.
    EXPECT_EQ(Sessions(), (Lines{"MAPILogon MAPI_LOGON_UI|MAPI_NEW_SESSION -> 1",
                                 "MAPILogon MAPI_LOGON_UI|MAPI_NEW_SESSION -> session 1",
                                 "MAPIFindNext 1 MAPI_UNREAD_ONLY|MAPI_LONG_MSGID"}));
    EXPECT_EQ(LogLinesNewestFirst(), Lines{});
}

// clang-format off
const char kLunch[] =
    "From: Ann Smith\n"
    "Subject: Lunch\n"
    "Date: 2003/07/01 10:52\n"
    "\n"
    "See you at noon.\r\n";
// clang-format on

TEST_F(MapiTest, TheWalkGivesEachUnreadMessageAndLeavesItUnread)
{
    folder.AddMessage("1-lunch", kLunch);
    // Reading this message fails with code 2. The walk does not stop there but gives a header with
    // every field empty, the uid included, and goes on to the next.
    folder.AddMessage("2-unreadable", "From: Bob\nSubject: Broken\nRead-Result: 2\n\nText\n");
    // Already read, so it has to be missing from the walk: six messages give five headers.
    folder.AddMessage("3-read", "From: Carol\nUnread: 0\n\nText\n");
    folder.AddMessage("4-bare", "");
    // Tests two things at once: the seconds are dropped from the date, and the text after the
    // blank line is a single line feed, which gives the size 1.
    folder.AddMessage("5-seconds", "Date: 2003/07/01 23:59:30\n\n\n");
    folder.AddMessage("6-stray-date", "Date: yesterday\n");
    ASSERT_EQ(account.Initialise(), 1);
    CMailbox* mailbox = account.OpenMailboxForCommand(nullptr, 0);
    ASSERT_NE(mailbox, nullptr);

    // The size is the length of the note text alone. "See you at noon." has 16 characters, and
    // with carriage return and line feed that makes 18; a message without a note has 0.
    EXPECT_EQ(WalkMailbox(*mailbox),
              (std::vector<CWalkedHeader>{{"1-lunch", "Ann Smith", "Lunch", "2003/07/01 10:52", 18},
                                          {"", "", "", "", 0},
                                          {"4-bare", "", "", "", 0},
                                          {"5-seconds", "", "", "2003/07/01 23:59", 1},
                                          {"6-stray-date", "", "", "", 0}}));
    // One read for each header given, the failed one included. MAPI_PEEK keeps a message unread,
    // so without it the walk would change what the next check finds.
    EXPECT_EQ(folder.JournalOf("MAPIReadMail 1 MAPI_PEEK|MAPI_SUPPRESS_ATTACH ").size(), 5u);
    account.Disconnect();
    // The logoff line is compared whole, so anything that the mail system added to it would fail
    // the case.
    EXPECT_EQ(folder.JournalOf("MAPILogoff"), Lines{"MAPILogoff 1"}) << "every message read is freed";
    EXPECT_EQ(LogLinesNewestFirst(), Lines{});
}

// steering and value go to the folder as they are and make its mail system misbehave; text is the
// whole message expected in the exception.
struct CWalkFailureCase
{
    const char* name;
    const char* steering;
    const char* value;
    const char* text;
};

// In the first case the code 2 comes from the mail system and reappears in the text. In the second
// every call succeeds, so there is no code to report: the account itself has to notice the
// repeated message, or the walk would never end.
const CWalkFailureCase walkFailureCases[] = {
    {"FindingFails", "find-result", "2", "Error listing MAPI Mail messages - error code 2"},
    {"TheSameMessageComesAgain", "find-ignores-seed", "",
     "Error listing MAPI Mail messages - the mail system gave one message twice"},
};

class MapiWalkFailureTest : public MapiTest, public testing::WithParamInterface<CWalkFailureCase>
{
};

// The end of a walk is never a failure in disguise.
TEST_P(MapiWalkFailureTest, Throws)
{
    folder.AddMessage("1-lunch", kLunch);
    // A second message is there to go on to, so a walk that meets the first one again has not
    // simply reached the end.
    folder.AddMessage("2-more", kLunch);
    folder.Set(GetParam().steering, GetParam().value);
    ASSERT_EQ(account.Initialise(), 1);
    CMailbox* mailbox = account.OpenMailboxForCommand(nullptr, 0);
    ASSERT_NE(mailbox, nullptr);

    // The headers are thrown away, as only the exception counts. A walk that just stopped at the
    // failure would return a short list that looks complete.
    const CMessageException failure = ExceptionOf<CMessageException>([&] { WalkMailbox(*mailbox); });
    EXPECT_EQ(failure.code, GeneralMapiError);
    EXPECT_STREQ(failure.message, GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Cases, MapiWalkFailureTest, testing::ValuesIn(walkFailureCases), CaseName());

// size is what the caller allows for the text, with the terminating zero counted in; log holds the
// lines expected, newest first.
struct CTextCase
{
    const char* name;
    const char* uid;
    int size;
    int result;
    std::string text;
    Lines log;
};

// 19 is just enough for the 18 characters of the note and a zero, while 4 leaves room for "See". A
// cut text and a missing note both count as success. Only a failed read returns 0, and its code
// goes to the log.
const CTextCase textCases[] = {
    {"WholeNote", "1-lunch", 19, 1, "See you at noon.\r\n", {}},
    {"CutToTheBuffer", "1-lunch", 4, 1, "See", {}},
    {"NoNote", "2-bare", 100, 1, "", {}},
    {"ReadFails", "3-unreadable", 100, 0, "", {"Error reading MAPI Mail message - error code 6"}},
    {"NoSuchMessage", "9-gone", 100, 0, "", {"Error reading MAPI Mail message - error code 17"}},
};

class MapiTextTest : public MapiTest, public testing::WithParamInterface<CTextCase>
{
};

TEST_P(MapiTextTest, IsTheNoteText)
{
    folder.AddMessage("1-lunch", kLunch);
    folder.AddMessage("2-bare", "Subject: nothing more\n");
    folder.AddMessage("3-unreadable", "Read-Result: 6\n\nText\n");
    ASSERT_EQ(account.Initialise(), 1);
    CMailbox* mailbox = account.OpenMailboxForCommand(nullptr, 0);
    ASSERT_NE(mailbox, nullptr);

    // The string starts filled, so the failing cases show that it is emptied and not just left
    // alone.
    std::string text = "left over";
    EXPECT_EQ(mailbox->FetchText(1, GetParam().uid, text, GetParam().size), GetParam().result);
    EXPECT_EQ(text, GetParam().text);
    EXPECT_EQ(LogLinesNewestFirst(), GetParam().log);
}

INSTANTIATE_TEST_SUITE_P(Cases, MapiTextTest, testing::ValuesIn(textCases), CaseName());

// left tells whether the folder still has the message after the call. It is false for the unknown
// uid as well, which was never there.
struct CDeleteCase
{
    const char* name;
    const char* uid;
    int result;
    bool left;
    Lines log;
};

const CDeleteCase deleteCases[] = {
    {"Deleted", "1-lunch", 1, false, {}},
    {"Refused", "2-kept", 0, true, {"Error Deleting MAPI Mail message - error code 6"}},
    {"NoSuchMessage", "9-gone", 0, false, {"Error Deleting MAPI Mail message - error code 17"}},
};

class MapiDeleteTest : public MapiTest, public testing::WithParamInterface<CDeleteCase>
{
};

TEST_P(MapiDeleteTest, RemovesTheMessage)
{
    folder.AddMessage("1-lunch", kLunch);
    // This line in the message makes the mail system refuse to delete it with code 6, the code
    // expected in the log.
    folder.AddMessage("2-kept", "Delete-Result: 6\n");
    ASSERT_EQ(account.Initialise(), 1);
    CMailbox* mailbox = account.OpenMailboxForCommand(nullptr, 0);
    ASSERT_NE(mailbox, nullptr);

    // The result and the folder are checked separately: a refusal has to return 0 and leave the
    // message where it was.
    EXPECT_EQ(mailbox->DeleteMessage(GetParam().uid), GetParam().result);
    EXPECT_EQ(folder.HasMessage(GetParam().uid), GetParam().left);
    EXPECT_EQ(LogLinesNewestFirst(), GetParam().log);
}

INSTANTIATE_TEST_SUITE_P(Cases, MapiDeleteTest, testing::ValuesIn(deleteCases), CaseName());

// sent is what the folder has recorded as sent, and it stays empty when nothing went out. The
// whole recipients string is passed on as one name, semicolon included, and an empty one gives no
// To line.
struct CSendCase
{
    const char* name;
    const char* recipients;
    const char* sendResult; // null: the message goes out
    int result;
    std::string sent;
    Lines log;
};

// clang-format off
const CSendCase sendCases[] = {
    {"RecipientsAreOneName", "Bob; carol@example.org", nullptr, 1,
     "Subject: Hello\nTo: Bob; carol@example.org\n\nThe text\n.\n", {}},
    {"EmptyRecipientsGiveNone", "", nullptr, 1, "Subject: Hello\n\nThe text\n.\n", {}},
    {"CancelledInTheDialog", "Bob", "1", 1, "", {}},
    {"Refused", "Bob", "2", 0, "", {"Error Sending Mail MAPI error code 2"}},
};
// clang-format on

class MapiSendTest : public MapiTest, public testing::WithParamInterface<CSendCase>
{
};

// Sending logs on a session of its own and off again.
TEST_P(MapiSendTest, GoesThroughTheDialog)
{
    if (GetParam().sendResult != nullptr)
        folder.Set("send-result", GetParam().sendResult);
    // With no lasting session the journal holds only what SendMail does, so it can be compared
    // whole.
    account.StayLoggedOn = 0;
    ASSERT_EQ(account.Initialise(), 1);

    // Closing the dialog is the user's choice and no failure: it returns 1 with nothing sent and
    // nothing logged. A refusal with code 2 returns 0 and is logged.
    EXPECT_EQ(account.SendMail(nullptr, GetParam().recipients, "Hello", "The text", 1), GetParam().result);
    EXPECT_EQ(folder.Sent(), GetParam().sent);
    // The session is logged off in every case, also when the sending was cancelled or refused.
    EXPECT_EQ(folder.Journal(), (Lines{"MAPILogon MAPI_LOGON_UI|MAPI_NEW_SESSION -> session 1",
                                       "MAPISendMail 1 MAPI_DIALOG", "MAPILogoff 1"}));
    EXPECT_EQ(LogLinesNewestFirst(), GetParam().log);
}

INSTANTIATE_TEST_SUITE_P(Cases, MapiSendTest, testing::ValuesIn(sendCases), CaseName());

struct CSendLogonCase
{
    const char* name;
    std::uint32_t logonResult;
    int result;
    Lines log;
};

// The same distinction holds for the logon: a refused one is an error, with 0 and a log line,
// while a cancelled one returns 1 and stays out of the log.
const CSendLogonCase sendLogonCases[] = {
    {"Refused", MAPI_E_LOGIN_FAILURE, 0, {"Mapi Login Error - error code 3. Account: Local."}},
    {"Cancelled", MAPI_USER_ABORT, 1, {}},
};

class MapiSendLogonTest : public MapiTest, public testing::WithParamInterface<CSendLogonCase>
{
};

// Nothing is sent, and the account keeps its own session.
TEST_P(MapiSendLogonTest, EndsTheSending)
{
    ASSERT_EQ(account.Initialise(), 1);
    // Set only after Initialise, so the lasting session is already logged on and just the logon
    // for the sending fails.
    folder.Set("logon-result", std::to_string(GetParam().logonResult));

    EXPECT_EQ(account.SendMail(nullptr, "Bob", "Hello", "The text", 0), GetParam().result);
    EXPECT_EQ(folder.JournalOf("MAPISendMail"), Lines{});
    ASSERT_NE(account.session, nullptr);
    // The sending tried to log on a session of its own, so its failure must leave this one logged
    // on.
    EXPECT_TRUE(account.session->IsLoggedOn());
    EXPECT_EQ(LogLinesNewestFirst(), GetParam().log);
}

INSTANTIATE_TEST_SUITE_P(Cases, MapiSendLogonTest, testing::ValuesIn(sendLogonCases), CaseName());

struct CDateCase
{
    const char* name;
    const char* mapiDate;
    const char* date;
};

// A date is taken whole to the minute or not at all. "2003/07/01 10:5" is one character short of
// 16. "yesterday, 10:52" has exactly 16 and still gives nothing, so the length alone does not
// decide.
const CDateCase dateCases[] = {
    {"MinutesKept", "2003/07/01 10:52", "2003/07/01 10:52"},
    {"SecondsDropped", "2003/07/01 10:52:30", "2003/07/01 10:52"},
    {"Missing", nullptr, ""},
    {"Empty", "", ""},
    {"DigitsMissing", "2003/7/1 10:52", ""},
    {"CutShort", "2003/07/01 10:5", ""},
    {"NoDate", "yesterday, 10:52", ""},
};

class MapiDateTest : public testing::TestWithParam<CDateCase>
{
};

TEST_P(MapiDateTest, HasSixteenCharactersOrNone)
{
    // Starts filled, so that a missing or malformed date has to clear the array.
    char date[kDateSize] = "left over";
    ConvertMapiDate(date, GetParam().mapiDate);
    EXPECT_STREQ(date, GetParam().date);
}

INSTANTIATE_TEST_SUITE_P(Cases, MapiDateTest, testing::ValuesIn(dateCases), CaseName());

TEST(MapiProfilesTest, AreTheSubkeysOfTheSystemsKey)
{
    CMemoryStore store;
    // One character longer than a profile name may be, to show the cut.
    const std::string longName(kMapiProfileNameLength + 1, 'x');
    for (const std::string& profile : {std::string("Work"), longName})
        ASSERT_NE(store.Root()->OpenSubkey((std::string(kNtMapiProfilesKey) + "\\" + profile).c_str(), true),
                  nullptr);
    // The old entry tells the two outcomes apart: a failed read leaves the list as it was, a
    // successful one replaces it.
    std::vector<std::string> names = {"kept"};

    // The profiles were created only under kNtMapiProfilesKey, and the call with false does not
    // find them there.
    EXPECT_FALSE(ReadMapiProfileNames(*store.Root(), false, names));
    EXPECT_EQ(names, Lines{"kept"});
    ASSERT_TRUE(ReadMapiProfileNames(*store.Root(), true, names));
    EXPECT_EQ(names, (Lines{"Work", longName.substr(0, kMapiProfileNameLength)}));
}

} // namespace
