// The compose dialog, used by a second thread through real dialog messages:
// what it shows and focuses, what Send and Cancel leave in the record, the
// text box following the dialog's size, and the place it reopens at.
#include "envelope/ComposeDialog.h"

#include "accounts/ComposeRecord.h"
#include "app/Application.h"
#include "resources/resource.h"
#include "tests/driver/ProgramDriver.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>

namespace
{
constexpr char kComposeCaption[] = "Quorbinet Compose Message";

// What the user found when the dialog opened.
struct CShown
{
    std::string to;
    std::string subject;
    std::string text;
    int focused = 0;
    RECT window{};
    RECT textBox{};
    RECT client{};
};

// Waits for the dialog, notes what it shows, then does act.
class CComposeUser
{
  public:
    explicit CComposeUser(std::function<void(HWND)> action) : act(std::move(action)) {}

    void Run()
    {
        HWND dialog = WaitForOwnDialog(kComposeCaption);
        if (dialog == nullptr)
            return;
        Note(dialog);
        act(dialog);
    }

    static void Note(HWND dialog, CShown& shown)
    {
        shown.to = WindowText(GetDlgItem(dialog, IDC_COMPOSE_TO));
        shown.subject = WindowText(GetDlgItem(dialog, IDC_COMPOSE_SUBJECT));
        shown.text = WindowText(GetDlgItem(dialog, IDC_COMPOSE_TEXT));
        GUITHREADINFO input{};
        input.cbSize = sizeof input;
        if (GetGUIThreadInfo(GetWindowThreadProcessId(dialog, nullptr), &input) && input.hwndFocus != nullptr)
            shown.focused = GetDlgCtrlID(input.hwndFocus);
        GetWindowRect(dialog, &shown.window);
        GetClientRect(dialog, &shown.client);
        GetWindowRect(GetDlgItem(dialog, IDC_COMPOSE_TEXT), &shown.textBox);
        MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&shown.textBox), 2);
    }

    CShown shown;

  private:
    void Note(HWND dialog) { Note(dialog, shown); }

    std::function<void(HWND)> act;
};

void Press(HWND dialog, int button)
{
    PostMessageA(dialog, WM_COMMAND, button, 0);
}

class ComposeDialogTest : public testing::Test
{
  protected:
    void SetUp() override { g_instance = GetModuleHandleA(nullptr); }

    // Opens the dialog on record while user works it.
    INT_PTR Compose(CComposeRecord& record, CComposeUser& user)
    {
        std::thread working([&] { user.Run(); });
        const INT_PTR result = ShowComposeDialog(record);
        working.join();
        return result;
    }
};

TEST_F(ComposeDialogTest, FocusGoesToTheFirstFieldLeftToWrite)
{
    struct
    {
        const char* recipients;
        const char* subject;
        int focused;
    } cases[] = {
        {"", "", IDC_COMPOSE_TO},
        {"", "Lunch", IDC_COMPOSE_TO},
        {"bob@example.org", "", IDC_COMPOSE_SUBJECT},
        {"bob@example.org", "Lunch", IDC_COMPOSE_TEXT},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.recipients) + "|" + c.subject);
        CComposeRecord record(nullptr);
        record.SetRecipients(c.recipients);
        record.SetSubject(c.subject);
        record.SetBody("The text.");
        CComposeUser user([](HWND dialog) { Press(dialog, IDCANCEL); });
        EXPECT_EQ(Compose(record, user), IDCANCEL);
        EXPECT_EQ(user.shown.focused, c.focused);
        EXPECT_EQ(user.shown.to, c.recipients);
        EXPECT_EQ(user.shown.subject, c.subject);
        EXPECT_EQ(user.shown.text, "The text.");
        // Cancelled, the record holds no text to send.
        EXPECT_EQ(record.recipients + record.subject + record.body, "");
    }
}

// The record gets what the user left in the dialog, the recipients without
// the blanks typed after the separators.
TEST_F(ComposeDialogTest, SendHandsOnTheTextsWithoutBlanksInTheRecipients)
{
    CComposeRecord record(nullptr);
    record.SetRecipients("bob@example.org");
    CComposeUser user(
        [](HWND dialog)
        {
            SetDlgItemTextA(dialog, IDC_COMPOSE_TO, "bob@example.org; carol@example.org ,dave@example.org");
            SetDlgItemTextA(dialog, IDC_COMPOSE_SUBJECT, "Lunch at noon");
            SetDlgItemTextA(dialog, IDC_COMPOSE_TEXT, "Shall we?\r\n.\r\nAlice");
            Press(dialog, IDC_COMPOSE_SEND);
        });
    EXPECT_EQ(Compose(record, user), IDOK);
    EXPECT_EQ(record.recipients, "bob@example.org;carol@example.org,dave@example.org");
    EXPECT_EQ(record.subject, "Lunch at noon");
    EXPECT_EQ(record.body, "Shall we?\r\n.\r\nAlice");
}

// Until the program ends, the dialog opens where and as large as it was
// last closed; its text box keeps the margins of the layout in every size.
TEST_F(ComposeDialogTest, ReopensWhereAndAsLargeAsItWasClosed)
{
    const RECT moved = {40, 30, 640, 530};
    CComposeRecord first(nullptr);
    CComposeUser resizing(
        [&](HWND dialog)
        {
            SetWindowPos(dialog, nullptr, moved.left, moved.top, moved.right - moved.left,
                         moved.bottom - moved.top, SWP_NOZORDER);
            Press(dialog, IDCANCEL);
        });
    Compose(first, resizing);

    CComposeRecord second(nullptr);
    CComposeUser looking([](HWND dialog) { Press(dialog, IDCANCEL); });
    Compose(second, looking);
    const CShown& shown = looking.shown;
    EXPECT_EQ(shown.window.left, moved.left);
    EXPECT_EQ(shown.window.top, moved.top);
    EXPECT_EQ(shown.window.right, moved.right);
    EXPECT_EQ(shown.window.bottom, moved.bottom);
    const LONG margin = shown.textBox.left;
    EXPECT_GT(margin, 0);
    EXPECT_EQ(shown.client.right - shown.textBox.right, margin);
    EXPECT_EQ(shown.client.bottom - shown.textBox.bottom, margin);
}

// The user holds Ctrl and presses Enter in the text box: the dialog sends,
// and no line break is added.
TEST_F(ComposeDialogTest, CtrlEnterSends)
{
    CComposeRecord record(nullptr);
    record.SetBody("Short note");
    CComposeUser user(
        [](HWND dialog)
        {
            HWND text = GetDlgItem(dialog, IDC_COMPOSE_TEXT);
            AttachThreadInput(GetCurrentThreadId(), GetWindowThreadProcessId(dialog, nullptr), TRUE);
            BYTE keys[256] = {};
            GetKeyboardState(keys);
            keys[VK_CONTROL] = 0x80;
            SetKeyboardState(keys);
            PostMessageA(text, WM_KEYDOWN, VK_RETURN, 1);
            PostMessageA(text, WM_CHAR, '\n', 1);
            for (int waited = 0; IsWindow(dialog) && waited < 250; ++waited)
                Sleep(20);
            keys[VK_CONTROL] = 0;
            SetKeyboardState(keys);
            AttachThreadInput(GetCurrentThreadId(), GetWindowThreadProcessId(dialog, nullptr), FALSE);
            if (IsWindow(dialog))
                Press(dialog, IDCANCEL);
        });
    EXPECT_EQ(Compose(record, user), IDOK);
    EXPECT_EQ(record.body, "Short note");
}
} // namespace
