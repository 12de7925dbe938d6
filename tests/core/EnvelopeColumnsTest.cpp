// What the envelope's list shows of the messages: sizes, cells as the
// columns and the locks make them, the rows and their icons, and the locks
// that the icons put on accounts.
#include "envelope/EnvelopeColumns.h"
#include "check/MessageList.h"
#include "envelope/EnvelopeLocks.h"
#include "tests/core/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{

using Texts = std::vector<std::string>;

struct SizeCase
{
    const char* name;
    std::int32_t size;
    const char* text;
};

const SizeCase kSizeCases[] = {
    {"Empty", 0, "1 KB"},
    {"JustBelowTwoKilobytes", 2047, "1 KB"},
    {"TwoKilobytes", 2048, "2 KB"},
    {"JustBelowAMegabyte", 1048575, "1023 KB"},
    {"AMegabyte", 1048576, "1 MB"},
    {"ThreeAndAHalfMegabytes", 3670016, "3 MB"},
    {"DamagedNegative", -5000, "1 KB"},
};

class EnvelopeSizeTest : public testing::TestWithParam<SizeCase>
{
};

TEST_P(EnvelopeSizeTest, ShowsWholeUnitsTruncated)
{
    char text[16];
    FormatEnvelopeSize(GetParam().size, text, sizeof text);
    EXPECT_STREQ(text, GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Sizes, EnvelopeSizeTest, testing::ValuesIn(kSizeCases), CaseName());

// The defaults are what the row tests compare with: 4096 bytes show as 4 KB, and the date is
// expected back without its seconds. The caller owns the message until it calls release() to hand
// it to a list.
std::unique_ptr<CMessageInfo> Message(const char* account = "Home",
                                      const char* author = "Ann <ann@example.org>",
                                      const char* subject = "Lunch")
{
    auto message = std::make_unique<CMessageInfo>();
    message->SetAccount(account);
    message->SetAuthor(author);
    message->SetSubject(subject);
    message->SetDate("2003/07/01 12:00:00");
    message->size = 4096;
    return message;
}

// Collects the cells of one row from left to right. The loop has no column count of its own: it
// ends at the first column for which VisiblePosition gives a negative number, so it relies on that
// answer past the last visible column.
Texts RowTexts(const CDefaultNotification& settings, const CMessageInfo& message, int lockState)
{
    Texts texts;
    for (int column = 0; VisiblePosition(settings, column) >= 0; ++column)
    {
        char text[64];
        GetEnvelopeItemText(settings, message, column, lockState, text, sizeof text);
        texts.push_back(text);
    }
    return texts;
}

Texts Headers(const CDefaultNotification& settings)
{
    Texts headers;
    for (int column = 0; VisiblePosition(settings, column) >= 0; ++column)
        headers.push_back(EnvelopeColumnHeader(VisibleColumnKind(settings, column)));
    return headers;
}

TEST(EnvelopeColumnsTest, TheDefaultColumnsAreFromSubjectReceivedSizeAccount)
{
    const CDefaultNotification settings;
    EXPECT_EQ(Headers(settings), (Texts{"From", "Subject", "Received", "Size", "Account"}));
    EXPECT_EQ(RowTexts(settings, *Message(), Unlocked),
              (Texts{"Ann <ann@example.org>", "Lunch", "2003/07/01 12:00", "4 KB", "Home"}));
}

TEST(EnvelopeColumnsTest, LockedHeadersShowOnlyTheAccountAndLockedActionsShowEverything)
{
    const CDefaultNotification settings;
    const auto message = Message();
    // The subject's cell carries the notice, while author, date and size are expected as runs of
    // blanks rather than as empty strings.
    EXPECT_EQ(RowTexts(settings, *message, HeadersLocked),
              (Texts{"           ", "This message is locked", "           ", "           ", "Home"}));
    EXPECT_EQ(RowTexts(settings, *message, ActionsLocked), RowTexts(settings, *message, Unlocked));
}

// Visibility and width belong to the position: hiding position 1 (Subject)
// moves the later kinds one column to the left.
TEST(EnvelopeColumnsTest, HiddenPositionsAreSkippedAndTheOrderIsThePositions)
{
    CDefaultNotification settings;
    // The array index is the position and the value is the kind shown there. With positions 1 and
    // 4 hidden, positions 0, 2 and 3 remain, which gives Account, Size, From. Visible column 1 is
    // therefore position 2, and column 3 does not exist, hence -1.
    const std::int32_t order[kEnvelopeColumns] = {ColumnAccount, ColumnSubject, ColumnSize, ColumnFrom,
                                                  ColumnReceived};
    std::memcpy(settings.EnvelopeColumn, order, sizeof order);
    settings.EnvelopeColumnVisible[1] = 0;
    settings.EnvelopeColumnVisible[4] = 0;
    EXPECT_EQ(Headers(settings), (Texts{"Account", "Size", "From"}));
    EXPECT_EQ(VisiblePosition(settings, 1), 2);
    EXPECT_EQ(VisiblePosition(settings, 3), -1);
    EXPECT_EQ(RowTexts(settings, *Message(), Unlocked), (Texts{"Home", "4 KB", "Ann <ann@example.org>"}));
}

TEST(EnvelopeColumnsTest, ADamagedKindShowsAnEmptyColumn)
{
    CDefaultNotification settings;
    // One kind lies above the known ones and one below. Both columns must keep their place with
    // empty text, and at() makes the test fail by an exception if a column is missing altogether.
    settings.EnvelopeColumn[0] = 9;
    settings.EnvelopeColumn[1] = -3;
    EXPECT_EQ(Headers(settings).at(0), "");
    const Texts texts = RowTexts(settings, *Message(), Unlocked);
    EXPECT_EQ(texts.at(0), "");
    EXPECT_EQ(texts.at(1), "");
}

TEST(EnvelopeRowsTest, OnlyNewMessagesAreListedInTheListsOrder)
{
    CMessageList messages;
    const char* stamps[] = {"2003/07/01 10:00:00", "2003/07/01 12:00:00", "2003/07/01 11:00:00",
                            "2003/07/01 13:00:00", "2003/07/01 09:00:00", "2003/07/01 14:00:00"};
    // Paired with the stamps by index. The new and announced messages are those of 10:00, 12:00
    // and 09:00; the hidden and unseen ones have the latest stamps, so they would come first if
    // they were listed.
    const std::int32_t states[] = {MessageNew,    MessageAnnounced, MessageOld,
                                   MessageHidden, MessageAnnounced, MessageUnseen};
    for (int i = 0; i < 6; ++i)
    {
        auto message = Message();
        message->SetUid(std::to_string(i).c_str());
        message->SetDate(stamps[i]);
        message->state = states[i];
        // release() gives the record up to the list, so the unique_ptr no longer deletes it.
        ASSERT_TRUE(AddMessage(messages, message.release()));
    }
    SortByDate(messages);
    Texts dates;
    for (const CMessageInfo* row : EnvelopeRows(messages))
        dates.push_back(row->date);
    // Newest first, as SortByDate left them. The record's own date already lacks the seconds, not
    // just the cell made from it.
    EXPECT_EQ(dates, (Texts{"2003/07/01 12:00", "2003/07/01 10:00", "2003/07/01 09:00"}));
}

TEST(EnvelopeRowsTest, ARowsRecordIsKnownOnlyWhileTheListHoldsIt)
{
    CMessageList messages;
    auto first = Message();
    first->SetUid("1");
    // The plain pointer is taken before release() empties the unique_ptr, since the checks below
    // need the address afterwards.
    CMessageInfo* kept = first.get();
    ASSERT_TRUE(AddMessage(messages, first.release()));
    auto second = Message();
    second->SetUid("2");
    CMessageInfo* deleted = second.get();
    ASSERT_TRUE(AddMessage(messages, second.release()));
    messages.DeleteAt(1);
    EXPECT_TRUE(HoldsRecord(messages, kept));
    EXPECT_FALSE(HoldsRecord(messages, deleted));
    EXPECT_FALSE(HoldsRecord(messages, nullptr));
}

TEST(EnvelopeRowsTest, ALockOutranksThePreviewInTheRowsIcon)
{
    auto message = Message();
    EXPECT_EQ(EnvelopeRowImageOf(Unlocked, *message), RowClosed);
    // Stays set for the two locked checks, so that they show the lock winning over a previewed
    // message.
    message->previewed = 1;
    EXPECT_EQ(EnvelopeRowImageOf(Unlocked, *message), RowOpened);
    EXPECT_EQ(EnvelopeRowImageOf(ActionsLocked, *message), RowLocked);
    EXPECT_EQ(EnvelopeRowImageOf(HeadersLocked, *message), RowLocked);
}

// Holds the icons and the locks built from them. A test adds its icons first and then calls
// BuildLockedIconList, because the order of the icons in the list decides the results. The icons
// are allocated here and the fixture deletes them at the end.
class EnvelopeLocksTest : public testing::Test
{
  protected:
    // An icon of the named accounts that guards with the two flags.
    CTrayIcon& AddIcon(std::vector<const char*> accounts, std::uint32_t headers, std::uint32_t actions)
    {
        auto* icon = new CTrayIcon;
        // Cleared so that the icon stands for the accounts named below; a test expects an account
        // that no icon names to stay unlocked.
        icon->AllMailSystems = 0;
        for (const char* account : accounts)
            icon->AddAccountName(account);
        icon->PromptEnvelopeHeaders = headers;
        icon->PromptEnvelopeActions = actions;
        icons.AddTail(icon);
        return *icon;
    }

    ~EnvelopeLocksTest() override
    {
        while (icons.GetCount() > 0)
        {
            void* icon = nullptr;
            icons.RemoveAt(0, &icon);
            // The list hands back a void pointer, and the cast restores the type so that delete
            // runs the right destructor.
            delete static_cast<CTrayIcon*>(icon);
        }
    }

    CItemList icons;
    CEnvelopeLocks locks;
};

// The first icon names Home but has both flags off, so it is passed over and the third decides for
// Home. Work takes its state from the second icon, although the third would lock the headers as
// well. With both flags on, the headers' lock is the one reported, and "home" shows that case does
// not matter.
TEST_F(EnvelopeLocksTest, TheFirstGuardingIconOfTheAccountDecides)
{
    AddIcon({"Home"}, 0, 0);
    AddIcon({"Work"}, 0, 1);
    AddIcon({"Work", "Home"}, 1, 1);
    locks.BuildLockedIconList(icons);
    EXPECT_EQ(locks.GetLockState("Work"), ActionsLocked);
    EXPECT_EQ(locks.GetLockState("home"), HeadersLocked);
    EXPECT_EQ(locks.GetLockState("Spare"), Unlocked);
}

TEST_F(EnvelopeLocksTest, OneGivenPasswordUnlocksEveryIconOfTheAccount)
{
    CTrayIcon& refusing = AddIcon({"Work"}, 1, 0);
    CTrayIcon& giving = AddIcon({"Work", "Home"}, 0, 1);
    locks.BuildLockedIconList(icons);
    std::vector<const CTrayIcon*> asked;
    int changed = 0;
    // Both icons guard Work and are asked in list order. The first refuses and the second accepts,
    // which is enough to lift the first one's lock on Work too.
    const int unlocked = locks.UnlockAccount(
        "Work",
        [&](CTrayIcon& icon)
        {
            asked.push_back(&icon);
            // Icons are told apart by address, which works because AddIcon returns a reference to
            // the very object in the list.
            return &icon == &giving;
        },
        changed);
    EXPECT_EQ(unlocked, 1);
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(asked, (std::vector<const CTrayIcon*>{&refusing, &giving}));
    EXPECT_EQ(locks.GetLockState("Work"), Unlocked);
    // The icon went for Home too, whose password it guarded.
    EXPECT_EQ(locks.GetLockState("Home"), Unlocked);
}

TEST_F(EnvelopeLocksTest, RefusedPasswordsKeepTheLock)
{
    AddIcon({"Work"}, 1, 0);
    locks.BuildLockedIconList(icons);
    int changed = 0;
    // With no password accepted, the result and the count are both 0 and the headers stay locked.
    EXPECT_EQ(locks.UnlockAccount(
                  "Work", [](CTrayIcon&) { return false; }, changed),
              0);
    EXPECT_EQ(changed, 0);
    EXPECT_EQ(locks.GetLockState("Work"), HeadersLocked);
}

} // namespace
