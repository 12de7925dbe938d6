// The Icons page and an icon's property sheet worked as a user would: the
// copies that replace the live icons only with OK, the refusals of the
// General and Security pages, a stored mouse action that is no action, and
// the password that guards the sheet.
#include "tray/IconProperties.h"
#include "tray/IconsPage.h"

#include "accounts/AccountList.h"
#include "base/Program.h"
#include "base/TextHelpers.h"
#include "options/OptionsSheet.h"
#include "resources/resource.h"
#include "settings/GlobalSettings.h"
#include "tests/driver/ProgramDriver.h"
#include "tests/win/NamedAccounts.h"
#include "tests/win/SheetUser.h"
#include "tray/IconList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace
{

constexpr char kOptionsCaption[] = "Quorbinet Properties";
// The spelling is that of the prompt's title, by which WaitForOwnDialog looks the window up; both
// must change together.
constexpr char kPromptCaption[] = "Quorbinet Password Requried";

int g_saves = 0;

void CountSave()
{
    ++g_saves;
}

// LB_SETCURSEL does not notify the parent as a user's click would, so the page is sent
// LBN_SELCHANGE by hand and can react to the new line.
void SelectLine(HWND page, int line)
{
    SendDlgItemMessageA(page, IDC_ICONS_LIST, LB_SETCURSEL, line, 0);
    SendMessageA(page, WM_COMMAND, MAKEWPARAM(IDC_ICONS_LIST, LBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(GetDlgItem(page, IDC_ICONS_LIST)));
}

std::vector<std::string> Names(const CItemList& icons)
{
    std::vector<std::string> names;
    ForEachIcon(icons, [&](CTrayIcon& icon) { names.push_back(icon.Name); });
    return names;
}

// The tests work on the program's global icons, accounts and settings. SetUp keeps a copy of the
// settings and adds three accounts, A, B and C, whose order the tests rely on when they pick lines
// by number. TearDown deletes icons and accounts and puts the settings back, so that nothing
// passes to the next test.
class IconPagesTest : public testing::Test
{
  protected:
    void SetUp() override
    {
        g_instance = GetModuleHandleA(nullptr);
        saved = g_settings;
        g_saves = 0;
        program.saveSettings = CountSave;
        AddNamedAccounts({"A", "B", "C"});
    }

    void TearDown() override
    {
        DeleteAllIcons();
        DeleteAccounts(g_accounts);
        g_settings = saved;
    }

    // CreateDefaultIcon appends to g_icons, so the new icon is the last one. The reference is to
    // the live icon, so do not use it after OK on the Icons page, which puts copies in the place
    // of the live icons; keep the id instead.
    CTrayIcon& AddIcon(const char* name)
    {
        CreateDefaultIcon();
        CTrayIcon& icon = *IconAt(g_icons, g_icons.GetCount() - 1);
        CopyText(icon.Name, name, sizeof icon.Name);
        return icon;
    }

    // Opens the options sheet on the Icons page, works it and closes the
    // sheet with button.
    void OnIconsPage(int button, const std::function<void(HWND)>& work)
    {
        // The sheet opens on the page stored here, which saves the user from choosing it.
        g_settings.LastPropPage = kIconsPageIndex;
        // Created before ShowOptionsSheet, which does not return until the user has pressed the
        // button.
        CSheetUser user(kOptionsCaption,
                        [&](HWND sheet)
                        {
                            work(CurrentPage(sheet));
                            PressSheetButton(sheet, button);
                        });
        ShowOptionsSheet(nullptr, program);
    }

    COptionsProgram program;
    CGlobalSettings saved;
};

// Removes the first icon, moves the last up and adds one whose properties
// are cancelled: what the list shows then, and what the icon list holds
// after each button.
struct CArrangeCase
{
    const char* description;
    int button;
    std::vector<std::string> icons;
    // How many times CountSave must have run by the time the sheet is closed.
    int saves;
};

class IconsPageArrangeTest : public IconPagesTest, public testing::WithParamInterface<CArrangeCase>
{
};

TEST_P(IconsPageArrangeTest, CopiesReplaceTheLiveIconsOnlyWithOk)
{
    const CArrangeCase& c = GetParam();
    // The comma operator adds One, drops the result, then adds Two and keeps its id. The list
    // therefore starts as One, Two, Three.
    const std::uint32_t twoId = (AddIcon("One"), AddIcon("Two").id);
    const std::uint32_t threeId = AddIcon("Three").id;
    std::string question;
    std::vector<std::string> shown;
    bool upEnabledOnTop = true;
    OnIconsPage(
        c.button,
        [&](HWND page)
        {
            // Posted, not sent: the click opens a modal box, and a sent message would not return
            // until that box was closed, while the same function has to answer it on the next
            // line.
            PostClick(page, IDC_ICONS_REMOVE);
            question = AnswerOwnMessageBox(kProgramCaption);
            SelectLine(page, 1);
            ClickButton(page, IDC_ICONS_UP);
            upEnabledOnTop = IsWindowEnabled(GetDlgItem(page, IDC_ICONS_UP));
            // Posted for the same reason as the removal. Cancelling the properties does not take
            // the new icon back: it stays in the list under its default name.
            PostClick(page, IDC_ICONS_ADD);
            HWND properties = WaitForOwnDialog("New Icon Properties");
            PressSheetButton(properties, PSBTN_CANCEL);
            // The lines are counted only after the properties sheet has gone and the page is in
            // charge again.
            WaitUntilGone(properties);
            const int count = static_cast<int>(SendDlgItemMessageA(page, IDC_ICONS_LIST, LB_GETCOUNT, 0, 0));
            for (int line = 0; line < count; ++line)
            {
                // LB_GETTEXT is told no buffer size, so the buffer must hold the longest name an
                // icon can have.
                char name[kIconNameSize] = {};
                SendDlgItemMessageA(page, IDC_ICONS_LIST, LB_GETTEXT, line, reinterpret_cast<LPARAM>(name));
                shown.push_back(name);
            }
        });
    EXPECT_EQ(question, "Delete selected Icon?");
    EXPECT_FALSE(upEnabledOnTop) << "the moved line is the first";
    // The page shows the same list in both cases, as it is read before the button is pressed; only
    // g_icons differs afterwards.
    EXPECT_EQ(shown, (std::vector<std::string>{"Three", "Two", "New Icon"})) << c.description;
    EXPECT_EQ(Names(g_icons), c.icons) << c.description;
    EXPECT_EQ(g_saves, c.saves) << c.description;
    if (c.button == PSBTN_OK)
    {
        // Ids are compared only after OK. The order is Three, Two by then, so index 0 must carry
        // Three's id although the object there is a copy.
        EXPECT_EQ(IconAt(g_icons, 0)->id, threeId) << "a copy keeps its original's id";
        EXPECT_EQ(IconAt(g_icons, 1)->id, twoId);
    }
}

INSTANTIATE_TEST_SUITE_P(Buttons, IconsPageArrangeTest,
                         testing::Values(CArrangeCase{"OK", PSBTN_OK, {"Three", "Two", "New Icon"}, 1},
                                         CArrangeCase{"Cancel", PSBTN_CANCEL, {"One", "Two", "Three"}, 0}));

TEST_F(IconPagesTest, RemovingEveryIconLeavesNone)
{
    AddIcon("Only");
    OnIconsPage(PSBTN_OK,
                [](HWND page)
                {
                    PostClick(page, IDC_ICONS_REMOVE);
                    AnswerOwnMessageBox(kProgramCaption);
                });
    // The last icon can be removed too, and OK puts no default one in its place.
    EXPECT_EQ(g_icons.GetCount(), 0u);
    EXPECT_EQ(g_settings.LastPropPage, kIconsPageIndex);
}

// One visit to an icon's property sheet: the page shown, what the user does
// there, the message OK brings (none when the sheet accepts) and what the
// edited icon holds afterwards.
struct CPropertiesCase
{
    const char* description;
    // Runs on the live icon before the sheet opens, so the sheet starts from what it sets.
    std::function<void(CTrayIcon&)> prepare;
    int page;
    std::function<void(HWND)> work;
    std::string refusal;
    // Runs once the sheet has closed. After a refusal the sheet is left with Cancel, so the check
    // then sees the icon as it was prepared.
    std::function<void(const CTrayIcon&)> check;
};

// Leaves out C, which still exists as an account and so is still offered as a default: that is the
// choice the General page has to refuse.
void LimitToAAndB(CTrayIcon& icon)
{
    icon.AllMailSystems = 0;
    icon.AddAccountName("A");
    icon.AddAccountName("B");
    CopyText(icon.DefaultAccount, "A", sizeof icon.DefaultAccount);
}

void SetPassword(CTrayIcon& icon)
{
    CopyText(icon.Password, "secret", sizeof icon.Password);
}

void Type(HWND page, int id, const char* text)
{
    SetDlgItemTextA(page, id, text);
}

// For the refused visits: what was typed on the page must not have reached the icon. "Work" is the
// name the test gives it.
void Unchanged(const CTrayIcon& icon)
{
    EXPECT_STREQ(icon.Name, "Work");
    EXPECT_STREQ(icon.Password, "");
    EXPECT_EQ(icon.PromptRunMailCompose, 0u);
}

// Positions of the pages in the sheet, counted from 0 as PSM_SETCURSEL expects.
const int kGeneral = 0;
const int kSecurity = 1;
const int kMouse = 2;

const CPropertiesCase kPropertiesCases[] = {
    {"an empty name", [](CTrayIcon&) {}, kGeneral, [](HWND page) { Type(page, IDC_ICON_NAME, ""); },
     "You must enter a name for the icon.", Unchanged},
    {"a default account the icon does not show", LimitToAAndB, kGeneral,
     [](HWND page) { SendDlgItemMessageA(page, IDC_ICON_DEFAULT_ACCOUNT, CB_SETCURSEL, 2, 0); },
     "Default account selected not valid for this icon.", Unchanged},
    {"any default account for an all-accounts icon", [](CTrayIcon&) {}, kGeneral,
     [](HWND page) { SendDlgItemMessageA(page, IDC_ICON_DEFAULT_ACCOUNT, CB_SETCURSEL, 2, 0); }, "",
     [](const CTrayIcon& icon) { EXPECT_STREQ(icon.DefaultAccount, "C"); }},
    {"limited to the checked accounts", [](CTrayIcon&) {}, kGeneral,
     [](HWND page)
     {
         // A new icon shows all accounts, so one click clears the box and the list of single
         // accounts counts.
         ClickButton(page, IDC_ICON_ALL_ACCOUNTS);
         const HWND list = GetDlgItem(page, IDC_ICON_ACCOUNTS);
         SendMessageA(reinterpret_cast<HWND>(SendMessageA(list, LB_GETITEMDATA, 1, 0)), BM_CLICK, 0, 0);
         SendDlgItemMessageA(page, IDC_ICON_DEFAULT_ACCOUNT, CB_SETCURSEL, 1, 0);
         Type(page, IDC_ICON_NAME, "Renamed");
     },
     "",
     [](const CTrayIcon& icon)
     {
         EXPECT_EQ(icon.AllMailSystems, 0u);
         ASSERT_EQ(icon.accountNames.GetCount(), 1u);
         EXPECT_STREQ(icon.AccountNameAt(0), "B");
         EXPECT_STREQ(icon.DefaultAccount, "B");
         EXPECT_STREQ(icon.Name, "Renamed");
     }},
    {"a prompt with a two-character password", [](CTrayIcon&) {}, kSecurity,
     [](HWND page)
     {
         // The prompt makes the three-character minimum apply. The next case types the same "ab"
         // without a prompt and is accepted.
         ClickButton(page, IDC_SECURITY_PROMPT_RUN_COMPOSE);
         Type(page, IDC_SECURITY_PASSWORD, "ab");
         Type(page, IDC_SECURITY_CONFIRM, "ab");
     },
     "Passwords must be at least 3 characters in length", Unchanged},
    {"a two-character password without a prompt", [](CTrayIcon&) {}, kSecurity,
     [](HWND page)
     {
         Type(page, IDC_SECURITY_PASSWORD, "ab");
         Type(page, IDC_SECURITY_CONFIRM, "ab");
     },
     "", [](const CTrayIcon& icon) { EXPECT_STREQ(icon.Password, "ab"); }},
    {"a new password without confirmation", [](CTrayIcon&) {}, kSecurity,
     [](HWND page) { Type(page, IDC_SECURITY_PASSWORD, "newpass"); }, "Passwords don't match",
     [](const CTrayIcon& icon) { EXPECT_STREQ(icon.Password, ""); }},
    {"the old password kept without confirmation", SetPassword, kSecurity,
     [](HWND page) { ClickButton(page, IDC_SECURITY_PROMPT_OPTIONS); }, "",
     [](const CTrayIcon& icon)
     {
         // The password fields were left alone and only a prompt was switched on, so the missing
         // confirmation does not matter and the old password stays.
         EXPECT_STREQ(icon.Password, "secret");
         EXPECT_EQ(icon.PromptOptionsAccounts, 1u);
     }},
    {"the mouse actions chosen", [](CTrayIcon&) {}, kMouse,
     [](HWND page)
     {
         // The -1 makes the search start at the top of the list. Looking the line up by its text
         // keeps the case independent of the order of the actions.
         const LRESULT line =
             SendDlgItemMessageA(page, IDC_MOUSE_CTRL_DOUBLE_CLICK, CB_FINDSTRINGEXACT,
                                 static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("ViewLog"));
         SendDlgItemMessageA(page, IDC_MOUSE_CTRL_DOUBLE_CLICK, CB_SETCURSEL, line, 0);
     },
     "",
     [](const CTrayIcon& icon)
     {
         EXPECT_EQ(icon.CtrlDoubleClickCommand, MouseViewLog);
         // This box was not touched, so OK must leave its action as it was.
         EXPECT_EQ(icon.ShiftDoubleClickCommand, MouseComposeMessage);
     }},
};

class IconPropertiesTest : public IconPagesTest, public testing::WithParamInterface<CPropertiesCase>
{
};

// An icon with a password is opened with it.
void PassPrompt(const CTrayIcon& icon)
{
    // Without a password no prompt appears, and waiting for one would hold up the user's thread.
    if (icon.Password[0] == '\0')
        return;
    HWND prompt = WaitForOwnDialog(kPromptCaption);
    SetDlgItemTextA(prompt, IDC_PROMPT_PASSWORD, icon.Password);
    PostMessageA(prompt, WM_COMMAND, IDOK, 0);
}

// ShowIconProperties keeps this thread until the sheet closes, so a second thread plays the user
// and must be started first. It writes refusal and keptOpen without a lock; they are read only
// after join.
TEST_P(IconPropertiesTest, OkAppliesOrRefusesWithTheFocusKeptOnTheSheet)
{
    const CPropertiesCase& c = GetParam();
    CTrayIcon& icon = AddIcon("Work");
    c.prepare(icon);
    std::string refusal;
    bool keptOpen = false;
    {
        std::thread user(
            [&]
            {
                PassPrompt(icon);
                HWND sheet = WaitForOwnDialog("Work Properties");
                // The page has to be chosen before CurrentPage is asked, since a property sheet
                // creates a page's window when it is first shown.
                SendMessageA(sheet, PSM_SETCURSEL, c.page, 0);
                c.work(CurrentPage(sheet));
                PressSheetButton(sheet, PSBTN_OK);
                if (c.refusal.empty())
                    return WaitUntilGone(sheet);
                refusal = AnswerOwnMessageBox(kProgramCaption);
                // Read after the message has been answered: a refusal must leave the sheet open.
                // Cancel then closes it, without which ShowIconProperties would not return.
                keptOpen = IsWindowVisible(sheet) != FALSE;
                PressSheetButton(sheet, PSBTN_CANCEL);
                WaitUntilGone(sheet);
            });
        ShowIconProperties(nullptr, icon);
        user.join();
    }
    EXPECT_EQ(refusal, c.refusal) << c.description;
    EXPECT_EQ(keptOpen, !c.refusal.empty()) << c.description;
    c.check(icon);
}

INSTANTIATE_TEST_SUITE_P(Visits, IconPropertiesTest, testing::ValuesIn(kPropertiesCases));

TEST_F(IconPagesTest, StoredMouseActionOutOfRangeShowsNoneAndOkStoresMinusOne)
{
    CTrayIcon& icon = AddIcon("Work");
    // No mouse action has this number, so the box has no line to select.
    icon.DoubleClickCommand = 9;
    // Starts as a text that the box cannot give, so the empty string expected below proves that
    // the box was read.
    std::string plain = "unread";
    std::string shift;
    CSheetUser user("Work Properties",
                    [&](HWND sheet)
                    {
                        SendMessageA(sheet, PSM_SETCURSEL, kMouse, 0);
                        HWND page = CurrentPage(sheet);
                        plain = SelectedText(page, IDC_MOUSE_DOUBLE_CLICK);
                        shift = SelectedText(page, IDC_MOUSE_SHIFT_DOUBLE_CLICK);
                        PressSheetButton(sheet, PSBTN_OK);
                    });
    ShowIconProperties(nullptr, icon);
    EXPECT_EQ(plain, "");
    EXPECT_EQ(shift, "Compose Message");
    EXPECT_EQ(icon.DoubleClickCommand, -1);
    // With -1 stored, a double click without Shift or Ctrl falls back to running the mail program.
    EXPECT_EQ(icon.GetMouseCommand(false, false), unsigned{IDM_RUN_MAIL_PROGRAM});
}

// The colour pixels of an icon, red, green and blue.
std::vector<COLORREF> Pixels(HICON icon)
{
    // Stays empty for a null icon or one that cannot be read, so Holds then finds no colour at
    // all.
    std::vector<COLORREF> pixels;
    ICONINFO info = {};
    if (icon == nullptr || !GetIconInfo(icon, &info))
        return pixels;
    BITMAP bitmap = {};
    GetObjectA(info.hbmColor, sizeof bitmap, &bitmap);
    BITMAPINFO format = {};
    format.bmiHeader.biSize = sizeof format.bmiHeader;
    format.bmiHeader.biWidth = bitmap.bmWidth;
    format.bmiHeader.biHeight = bitmap.bmHeight;
    format.bmiHeader.biPlanes = 1;
    format.bmiHeader.biBitCount = 32;
    // At 32 bits a pixel the rows need no padding, so width times height entries are exactly
    // enough. The positive height gives the rows bottom-up, which does not matter to a search for
    // a colour.
    std::vector<RGBQUAD> quads(static_cast<std::size_t>(bitmap.bmWidth) * bitmap.bmHeight);
    HDC dc = GetDC(nullptr);
    GetDIBits(dc, info.hbmColor, 0, bitmap.bmHeight, quads.data(), &format, DIB_RGB_COLORS);
    ReleaseDC(nullptr, dc);
    // GetIconInfo makes new bitmaps for the caller, so both are deleted here; the icon keeps its
    // own.
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    // RGBQUAD stores blue first. RGB builds a COLORREF with a zero top byte, so the values compare
    // equal to colours written with the same macro.
    for (const RGBQUAD& quad : quads)
        pixels.push_back(RGB(quad.rgbRed, quad.rgbGreen, quad.rgbBlue));
    return pixels;
}

bool Holds(const std::vector<COLORREF>& pixels, COLORREF colour)
{
    return std::find(pixels.begin(), pixels.end(), colour) != pixels.end();
}

// Red in the colour list: the preview's silver turns red; silver shows the
// icon's own image.
TEST_F(IconPagesTest, PreviewFollowsTheChosenColour)
{
    CTrayIcon& icon = AddIcon("Work");
    const COLORREF silver = RGB(192, 192, 192);
    const COLORREF red = RGB(255, 0, 0);
    // Without silver in the icon's own image, its absence from the red preview would prove
    // nothing.
    ASSERT_TRUE(Holds(Pixels(icon.images[TrayImageNormal]), silver));
    std::vector<COLORREF> redPreview;
    HICON silverPreview = nullptr;
    CSheetUser user("Work Properties",
                    [&](HWND sheet)
                    {
                        HWND page = CurrentPage(sheet);
                        const HWND combo = GetDlgItem(page, IDC_ICON_COLOUR);
                        // CB_SETCURSEL does not notify the parent, so the page is told of the
                        // choice by hand. The notification is sent, so the preview is up to date
                        // when its icon is read.
                        auto choose = [&](int line)
                        {
                            SendMessageA(combo, CB_SETCURSEL, line, 0);
                            SendMessageA(page, WM_COMMAND, MAKEWPARAM(IDC_ICON_COLOUR, CBN_SELCHANGE),
                                         reinterpret_cast<LPARAM>(combo));
                            return reinterpret_cast<HICON>(
                                SendDlgItemMessageA(page, IDC_ICON_PREVIEW, STM_GETICON, 0, 0));
                        };
                        redPreview = Pixels(choose(9));
                        silverPreview = choose(8);
                        // Red is chosen again so that OK stores a colour other than the one the
                        // icon started with.
                        choose(9);
                        PressSheetButton(sheet, PSBTN_OK);
                    });
    ShowIconProperties(nullptr, icon);
    EXPECT_TRUE(Holds(redPreview, red));
    EXPECT_FALSE(Holds(redPreview, silver));
    // The handles are compared, not the pixels: for silver the preview shows the icon's very own
    // image.
    EXPECT_EQ(silverPreview, icon.images[TrayImageNormal]);
    EXPECT_TRUE(SameColour(icon.colour, kPureRed)) << "OK keeps the colour chosen last";
}

// The sheet of an icon with a password opens only after the prompt; an
// empty password opens it at once, whatever the prompt flags.
struct CGuardCase
{
    const char* description;
    const char* password;
    // What is entered at each prompt in turn; nullptr presses Cancel and ends the list.
    std::vector<const char*> typed;
    bool opens;
};

class IconPropertiesGuardTest : public IconPagesTest, public testing::WithParamInterface<CGuardCase>
{
};

TEST_P(IconPropertiesGuardTest, OpensOnlyPastThePrompt)
{
    const CGuardCase& c = GetParam();
    CTrayIcon& icon = AddIcon("Work");
    CopyText(icon.Password, c.password, sizeof icon.Password);
    // Set in every case, so the one with an empty password shows that the flag alone brings no
    // prompt.
    icon.PromptOptionsAccounts = 1;
    // Atomic because this thread sets it while the user's thread polls it. The plain bool opened
    // is read only after join.
    std::atomic<bool> returned{false};
    bool opened = false;
    std::thread user(
        [&]
        {
            for (const char* typed : c.typed)
            {
                HWND prompt = WaitForOwnDialog(kPromptCaption);
                if (typed == nullptr)
                {
                    PostMessageA(prompt, WM_COMMAND, IDCANCEL, 0);
                    break;
                }
                SetDlgItemTextA(prompt, IDC_PROMPT_PASSWORD, typed);
                PostMessageA(prompt, WM_COMMAND, IDOK, 0);
                // The comparison is by content and exact, so "Secret" counts as wrong for
                // "secret". A wrong entry brings a message box, which must be answered before the
                // next prompt can appear.
                if (typed != std::string(c.password))
                    AnswerOwnMessageBox(kProgramCaption);
            }
            // The sheet may never open, so the thread cannot simply wait for it. It looks every 20
            // milliseconds until ShowIconProperties has returned, and closes the sheet if it finds
            // one.
            while (!returned)
            {
                HWND sheet = FindWindowA("#32770", "Work Properties");
                // FindWindowA searches the whole desktop, so a window of the same class and title
                // in another process has to be ruled out.
                if (sheet != nullptr && OwnsWindow(GetCurrentProcessId(), sheet) && IsWindowVisible(sheet))
                {
                    opened = true;
                    PressSheetButton(sheet, PSBTN_CANCEL);
                    WaitUntilGone(sheet);
                }
                Sleep(20);
            }
        });
    ShowIconProperties(nullptr, icon);
    // Ends the user's loop; without it join would wait forever.
    returned = true;
    user.join();
    EXPECT_EQ(opened, c.opens) << c.description;
}

INSTANTIATE_TEST_SUITE_P(
    Passwords, IconPropertiesGuardTest,
    testing::Values(CGuardCase{"no password", "", {}, true},
                    CGuardCase{"twice wrong, then right", "secret", {"Secret", "x", "secret"}, true},
                    CGuardCase{"prompt cancelled", "secret", {nullptr}, false},
                    CGuardCase{"three times wrong", "secret", {"a", "b", "c"}, false}));

} // namespace
