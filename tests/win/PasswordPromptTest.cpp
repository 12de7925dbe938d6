// The password prompt, typed into by a second thread as a user would: the
// right password passes, three wrong ones or Cancel refuse, and the prompts
// of an icon guard only what their flags name.
#include "tray/PasswordPrompt.h"
#include "tray/IconList.h"

#include "app/Application.h"
#include "base/TextHelpers.h"
#include "resources/resource.h"
#include "tests/driver/ProgramDriver.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace
{

// ShowPasswordPrompt and the icon's guards hold the calling thread until the prompt closes, so a
// CPromptUser on a second thread finds the dialog by this caption and answers it. The text must
// match the prompt's title exactly. A test starts the thread, makes the call that prompts, joins,
// and only then reads boxes, which is written without a lock.
constexpr char kPromptCaption[] = "Quorbinet Password Requried";
// The limit for each polling loop here: at 20 ms a step, 500 tries. It lets the typing thread end,
// and join return, even if an expected window stays away.
constexpr DWORD kWaitMs = 10000;

bool WaitUntilGone(HWND window)
{
    for (DWORD waited = 0; waited < kWaitMs && IsWindow(window); waited += 20)
        Sleep(20);
    return !IsWindow(window);
}

// Types each entry and presses OK, or presses Cancel for a null entry, and
// answers every message box the prompt shows; the boxes' texts in order.
class CPromptUser
{
  public:
    explicit CPromptUser(std::vector<const char*> typedEntries) : entries(std::move(typedEntries)) {}

    void Run()
    {
        for (const char* entry : entries)
        {
            HWND prompt = WaitForOwnDialog(kPromptCaption);
            // Without a prompt there is nothing left to type into, so the remaining entries are
            // dropped.
            if (prompt == nullptr)
                return;
            if (entry == nullptr)
            {
                PostMessageA(prompt, WM_COMMAND, IDCANCEL, 0);
                return;
            }
            SetDlgItemTextA(prompt, IDC_PROMPT_PASSWORD, entry);
            // Posted, not sent. A wrong password brings up a message box from within the handling
            // of OK, and SendMessage would keep this thread waiting when it has to answer that
            // box.
            PostMessageA(prompt, WM_COMMAND, IDOK, 0);
            AnswerBox(prompt);
        }
    }

    std::vector<std::string> boxes;

  private:
    // The box that a wrong password brings up; none when the prompt closed.
    void AnswerBox(HWND prompt)
    {
        // The right password closes the prompt without a box, so the loop also ends when the
        // prompt is gone.
        for (DWORD waited = 0; waited < kWaitMs && IsWindow(prompt); waited += 20)
        {
            HWND box = FindWindowA("#32770", kProgramCaption);
            // Another program may show a dialog with the same caption, so the box must belong to
            // this process.
            if (box != nullptr && OwnsWindow(GetCurrentProcessId(), box))
            {
                boxes.push_back(MessageBoxText(box));
                AnswerMessageBox(box);
                // A box still closing could be found again for the next entry and recorded twice.
                WaitUntilGone(box);
                return;
            }
            Sleep(20);
        }
    }

    std::vector<const char*> entries;
};

struct CPromptCase
{
    const char* description;
    std::vector<const char*> entries;
    BOOL passed;
    std::vector<std::string> boxes;
};

class PasswordPromptTest : public testing::TestWithParam<CPromptCase>
{
  protected:
    void SetUp() override { g_instance = GetModuleHandleA(nullptr); }
};

TEST_P(PasswordPromptTest, PassesOnlyTheExactPasswordWithinThreeTries)
{
    const CPromptCase& c = GetParam();
    CPromptUser user(c.entries);
    std::thread typing([&] { user.Run(); });
    const BOOL passed = ShowPasswordPrompt(nullptr, "Secret");
    typing.join();
    EXPECT_EQ(passed, c.passed) << c.description;
    EXPECT_EQ(user.boxes, c.boxes) << c.description;
}

// The wrong entries lie close to "Secret": other case, one letter short, one too many, and empty.
// The third failure shows its own text in place of the usual one.
INSTANTIATE_TEST_SUITE_P(
    Entries, PasswordPromptTest,
    testing::Values(CPromptCase{"right at once", {"Secret"}, TRUE, {}},
                    CPromptCase{"twice wrong, then right",
                                {"secret", "", "Secret"},
                                TRUE,
                                {"Password Incorrect", "Password Incorrect"}},
                    CPromptCase{
                        "three times wrong",
                        {"SECRET", "Secre", "Secret!"},
                        FALSE,
                        {"Password Incorrect", "Password Incorrect", "Password Incorrect 3 times. Sorry"}},
                    CPromptCase{"cancelled", {nullptr}, FALSE, {}},
                    CPromptCase{"wrong, then cancelled", {"x", nullptr}, FALSE, {"Password Incorrect"}}));

class IconPasswordTest : public testing::Test
{
  protected:
    void SetUp() override
    {
        g_instance = GetModuleHandleA(nullptr);
        CreateDefaultIcon();
        icon = IconAt(g_icons, 0);
        CopyText(icon->Password, "Secret", sizeof icon->Password);
    }

    void TearDown() override { DeleteAllIcons(); }

    CTrayIcon* icon = nullptr;
};

// Each guard asks only when its own flag is set; a refused prompt refuses
// the command.
TEST_F(IconPasswordTest, EachPromptFlagGuardsItsOwnCommands)
{
    icon->PromptRunMailCompose = 1;
    // No typing thread runs here, so a prompt shown by mistake would have nobody to answer it.
    EXPECT_TRUE(icon->ConfirmOptionsAccounts(nullptr)) << "no prompt for Options";

    CPromptUser cancelling({nullptr});
    std::thread typing([&] { cancelling.Run(); });
    EXPECT_FALSE(icon->ConfirmRunCompose(nullptr));
    typing.join();

    icon->PromptRunMailCompose = 0;
    icon->PromptOptionsAccounts = 1;
    EXPECT_TRUE(icon->ConfirmRunCompose(nullptr)) << "no prompt for Run/Compose";
    CPromptUser knowing({"Secret"});
    // The thread object may be assigned again only because it was joined above; assigning to one
    // still joinable ends the program.
    typing = std::thread([&] { knowing.Run(); });
    EXPECT_TRUE(icon->ConfirmOptionsAccounts(nullptr));
    typing.join();
}

TEST_F(IconPasswordTest, RunComposeForAnAccountAsksTheIconsThatIncludeIt)
{
    icon->PromptRunMailCompose = 1;
    // With this at 0 the icon includes just the accounts named to it. "Home" therefore passes
    // without a prompt, while "WORK" matches "Work" regardless of case and asks.
    icon->AllMailSystems = 0;
    icon->AddAccountName("Work");
    EXPECT_TRUE(ConfirmRunComposeForAccount(nullptr, "Home")) << "the icon does not include Home";

    CPromptUser cancelling({nullptr});
    std::thread typing([&] { cancelling.Run(); });
    EXPECT_FALSE(ConfirmRunComposeForAccount(nullptr, "WORK"));
    typing.join();
}

} // namespace
