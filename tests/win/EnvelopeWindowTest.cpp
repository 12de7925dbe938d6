// The envelope window in process, beside the main window: closing it counts
// as a click on the icons, an empty one closes itself, and the Envelope
// Options dialog orders and shows the columns.
#include "app/MainWindow.h"
#include "check/MessageList.h"
#include "envelope/Envelope.h"
#include "envelope/EnvelopeOptions.h"
#include "resources/resource.h"
#include "tests/win/MainWindowFixture.h"
#include "tests/win/SheetUser.h"
#include "tray/IconList.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{

class EnvelopeWindowTest : public MainWindowFixture
{
  protected:
    EnvelopeWindowTest() : MainWindowFixture("EnvelopeTest") {}

    // A test stopped by a failed ASSERT can leave the envelope open, so it is destroyed here,
    // before the base fixture's own teardown.
    void TearDown() override
    {
        if (HWND envelope = EnvelopeWindow())
            DestroyWindow(envelope);
        MainWindowFixture::TearDown();
    }

    static void AddNewMessage()
    {
        auto* message = new CMessageInfo;
        message->SetAccount("Work");
        message->SetUid("1");
        message->state = MessageNew;
        AddMessage(g_messages, message);
    }

    // Runs what was posted, as the message loop would.
    static void RunPosted()
    {
        MSG message;
        // The null window takes messages for every window of this thread. PeekMessageA returns at
        // once when the queue is empty, so the loop ends there, but messages posted by the
        // handlers it runs are still taken in the same call.
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
        {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
    }
};

} // namespace

TEST_F(EnvelopeWindowTest, ClosingAcknowledgesTheMailAndKeepsTheCurrentIcon)
{
    AddNewMessage();
    CTrayIcon* icon = IconAt(g_icons, 0);
    // Cleared first, so that the 1 expected at the end can only come from closing the window.
    icon->SetAcknowledged(0);
    // Set to a known icon, so that the last check would notice if the close put another value in
    // its place.
    g_dispatch.currentIcon = icon->id;
    ASSERT_EQ(ShowEnvelope(window), 1);
    // An envelope with nothing new closes only once posted messages run, so the queue is emptied
    // before the window counts as staying open.
    RunPosted();
    ASSERT_TRUE(IsEnvelopeOpen());

    SendMessageA(EnvelopeWindow(), WM_COMMAND, IDC_ENVELOPE_CLOSE, 0);
    RunPosted();
    EXPECT_FALSE(IsEnvelopeOpen());
    EXPECT_EQ(EnvelopeWindow(), nullptr);
    EXPECT_EQ(MessageAt(g_messages, 0)->state, MessageAnnounced);
    EXPECT_EQ(icon->acknowledged, 1u);
    EXPECT_EQ(g_dispatch.currentIcon, icon->id) << "the close's click names no icon";
    EXPECT_FALSE(TimerWasRunning(kHoldTimer));
}

TEST_F(EnvelopeWindowTest, WithoutNewMailTheWindowClosesItself)
{
    auto* old = new CMessageInfo;
    old->SetUid("old");
    old->state = MessageOld;
    AddMessage(g_messages, old);
    ASSERT_EQ(ShowEnvelope(window), 1);
    EXPECT_TRUE(IsEnvelopeOpen());
    // The window is still open when ShowEnvelope returns; its closing waits in the message queue
    // and takes effect here.
    RunPosted();
    EXPECT_FALSE(IsEnvelopeOpen());
}

// A hidden column moved up stays hidden, and the one it passes keeps its
// own check mark.
TEST_F(EnvelopeWindowTest, OptionsMoveAColumnWithItsCheckMark)
{
    CDefaultNotification settings;
    // Index 1 is a position in the column order, not a column's number: the second line of the
    // list, Subject, starts hidden.
    settings.EnvelopeColumnVisible[1] = 0;
    bool upEnabledAtTop = true;
    {
        // The user must exist before ShowEnvelopeOptions, which returns only when the dialog has
        // closed. The inner block ends the user before its results are read.
        const CSheetUser user("Envelope Options",
                              [&](HWND dialog)
                              {
                                  HWND columns = GetDlgItem(dialog, IDC_ENVELOPE_COLUMNS);
                                  SendMessageA(columns, LB_SETCURSEL, 1, 0);
                                  ClickButton(dialog, IDC_ENVELOPE_UP);
                                  // Read after one move: the selected line has gone from index 1
                                  // to 0 and has nothing above it.
                                  upEnabledAtTop =
                                      IsWindowEnabled(GetDlgItem(dialog, IDC_ENVELOPE_UP)) != FALSE;
                                  ClickButton(dialog, IDC_ENVELOPE_ON_TOP);
                                  ClickButton(dialog, IDOK);
                              });
        EXPECT_TRUE(ShowEnvelopeOptions(window, settings));
    }
    // Up swaps the first two entries in both arrays: From, Subject with marks 1, 0 become Subject,
    // From with marks 0, 1. The other three columns stay where they were.
    const std::int32_t columns[kEnvelopeColumns] = {ColumnSubject, ColumnFrom, ColumnReceived, ColumnSize,
                                                    ColumnAccount};
    const std::int32_t visible[kEnvelopeColumns] = {0, 1, 1, 1, 1};
    EXPECT_EQ(std::memcmp(settings.EnvelopeColumn, columns, sizeof columns), 0);
    EXPECT_EQ(std::memcmp(settings.EnvelopeColumnVisible, visible, sizeof visible), 0);
    EXPECT_FALSE(upEnabledAtTop);
    EXPECT_EQ(settings.EnvelopeOnTop, 0u);
}
