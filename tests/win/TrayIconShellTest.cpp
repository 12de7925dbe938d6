// An icon group against the real shell: Update adds, modifies and deletes
// its icon as the counts and flags say, and the icon list's operations reach
// the icons they name.
#include "tray/IconList.h"

#include "app/Application.h"
#include "base/ActivityLog.h"
#include "base/TextHelpers.h"
#include "tray/TrayShell.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

// Stands in for the program when an icon chooses its tip and image. The defaults mean running and
// without a label; a test changes the fields before it calls Update.
struct CProgramViewFake : CTrayProgramView
{
    bool IsSuspended() const override { return suspended; }
    const char* MailboxLabel() const override { return label; }

    bool suspended = false;
    const char* label = "";
};

// A hidden window of the test's own owns the icons; every icon leaves the
// notification area when the test ends.
class TrayIconShellTest : public testing::Test
{
  protected:
    static constexpr char kOwnerClass[] = "QuorbinetTrayIconShellTest";

    void SetUp() override
    {
        g_instance = GetModuleHandleA(nullptr);
        SetTrayProgramView(&program);
        g_activityLog.Clear();
        WNDCLASSA windowClass{};
        windowClass.lpfnWndProc = DefWindowProcA;
        windowClass.hInstance = g_instance;
        windowClass.lpszClassName = kOwnerClass;
        RegisterClassA(&windowClass); // fails harmlessly when already registered
        owner = CreateWindowA(kOwnerClass, "tray owner", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, g_instance,
                              nullptr);
        ASSERT_NE(owner, nullptr);
    }

    void TearDown() override
    {
        // The shell knows an icon by its owner window and id, so the icons must leave the tray
        // while both the list and the window still exist. The view is cleared at the end because
        // program dies with the fixture.
        RemoveAllFromTray(owner);
        DeleteAllIcons();
        DestroyWindow(owner);
        g_activityLog.Clear();
        SetTrayProgramView(nullptr);
    }

    // The new icon goes to the end of g_icons, which keeps it; the reference is good until
    // DeleteAllIcons. The icon is not in the tray until an update puts it there.
    CTrayIcon& AddIcon()
    {
        CreateDefaultIcon();
        return *IconAt(g_icons, g_icons.GetCount() - 1);
    }

    // Whether the shell holds an icon of the owner with that id: only then
    // can it be changed.
    bool IsInShell(const CTrayIcon& icon)
    {
        NOTIFYICONDATAA record = MakeTrayRecord(owner, icon.id, nullptr);
        return Shell_NotifyIconA(NIM_MODIFY, &record) != FALSE;
    }

    HWND owner = nullptr;
    CProgramViewFake program;
};

TEST_F(TrayIconShellTest, ImagesAreLoadedAtTheSmallIconSize)
{
    CTrayIcon& icon = AddIcon();
    for (HICON image : icon.images)
    {
        // GetIconInfo makes copies of both bitmaps, which the caller must delete. The icon itself
        // stays with its CTrayIcon and is not destroyed here.
        ICONINFO parts{};
        ASSERT_TRUE(GetIconInfo(image, &parts));
        BITMAP colour{};
        GetObjectA(parts.hbmColor, sizeof colour, &colour);
        EXPECT_EQ(colour.bmWidth, GetSystemMetrics(SM_CXSMICON));
        EXPECT_EQ(colour.bmHeight, GetSystemMetrics(SM_CYSMICON));
        DeleteObject(parts.hbmColor);
        DeleteObject(parts.hbmMask);
    }
}

TEST_F(TrayIconShellTest, UpdateAddsThenModifiesWithTheChosenImage)
{
    CTrayIcon& icon = AddIcon();
    ASSERT_FALSE(IsInShell(icon));

    icon.Update(owner);
    EXPECT_TRUE(IsInShell(icon));
    EXPECT_EQ(icon.notInTray, 0u);
    EXPECT_EQ(icon.shownImage, icon.images[TrayImageNormal]);
    EXPECT_STREQ(icon.tip, "[New Icon] No new mail.");

    icon.newCount = 2;
    icon.Update(owner);
    EXPECT_TRUE(IsInShell(icon));
    EXPECT_EQ(icon.shownImage, icon.images[TrayImageNew]);
    EXPECT_STREQ(icon.tip, "[New Icon] You have 2 new messages.");

    // The count goes back to 0 so that the image can no longer come from new mail, only from the
    // error in the log.
    g_activityLog.AddError("test error");
    icon.newCount = 0;
    icon.Update(owner);
    EXPECT_EQ(icon.shownImage, icon.images[TrayImageError]);

    icon.RemoveFromTray(owner);
    EXPECT_FALSE(IsInShell(icon));
    EXPECT_EQ(icon.notInTray, 1u);
}

// The tip and image follow what the program tells of its suspension and its
// mailbox label.
TEST_F(TrayIconShellTest, UpdateShowsSuspensionWithTheMailboxLabel)
{
    program.suspended = true;
    program.label = "home";
    CTrayIcon& icon = AddIcon();
    icon.Update(owner);
    EXPECT_STREQ(icon.tip, "home: [New Icon] Suspended.");
    EXPECT_EQ(icon.shownImage, icon.images[TrayImageSuspended]);
}

TEST_F(TrayIconShellTest, HiddenIconLeavesWithoutNewMailAndComesBack)
{
    CTrayIcon& icon = AddIcon();
    icon.HideIconIfNoNew = 1;
    // Starts with a message so that the icon is really in the tray first; the drop to 0 then has
    // something to remove.
    icon.newCount = 1;
    icon.Update(owner);
    ASSERT_TRUE(IsInShell(icon));

    icon.newCount = 0;
    icon.Update(owner);
    EXPECT_FALSE(IsInShell(icon));
    EXPECT_EQ(icon.notInTray, 1u);
    // A second update with notInTray already 1 must not add the icon again.
    icon.Update(owner);
    EXPECT_FALSE(IsInShell(icon)) << "stays out while there is no new mail";

    icon.newCount = 3;
    icon.Update(owner);
    EXPECT_TRUE(IsInShell(icon));
    EXPECT_EQ(icon.notInTray, 0u);
    EXPECT_EQ(icon.shownImage, icon.images[TrayImageNew]);
}

TEST_F(TrayIconShellTest, RestoreBringsBackOnlyAHiddenIcon)
{
    CTrayIcon& hidden = AddIcon();
    hidden.HideIconIfNoNew = 1;
    // With no new mail and HideIconIfNoNew set, this update leaves the icon out of the tray.
    hidden.Update(owner);
    ASSERT_FALSE(IsInShell(hidden));
    CTrayIcon& removed = AddIcon();
    // Both icons are now out of the tray and differ in HideIconIfNoNew, which is what decides
    // whether RestoreById brings them back.
    removed.RemoveFromTray(owner);

    RestoreById(owner, hidden.id);
    RestoreById(owner, removed.id);
    EXPECT_TRUE(IsInShell(hidden));
    EXPECT_EQ(hidden.notInTray, 0u);
    EXPECT_EQ(hidden.shownImage, hidden.images[TrayImageNormal]);
    EXPECT_FALSE(IsInShell(removed)) << "an icon that does not hide itself is not restored";
}

// The checking image is handed only to icons of the account that are shown,
// and the next update hands the chosen image again.
TEST_F(TrayIconShellTest, CheckingImageForTheIconsOfTheAccount)
{
    CTrayIcon& work = AddIcon();
    // With AllMailSystems at 0 the icon's own account names decide which accounts it stands for.
    // The third icon keeps the default and so stands for all of them.
    work.AllMailSystems = 0;
    work.AddAccountName("Work");
    CTrayIcon& home = AddIcon();
    home.AllMailSystems = 0;
    home.AddAccountName("Home");
    CTrayIcon& notShown = AddIcon();
    UpdateById(owner, work.id);
    UpdateById(owner, home.id);

    // The lower-case name must still find the icon of "Work". A null shownImage means that none of
    // the icon's own images counts as shown, so the next update has to hand one over.
    ShowCheckingForAccount(owner, "work");
    EXPECT_EQ(work.shownImage, nullptr);
    EXPECT_EQ(home.shownImage, home.images[TrayImageNormal]);
    EXPECT_EQ(notShown.notInTray, 1u);
    EXPECT_FALSE(IsInShell(notShown)) << "checking does not add an icon";

    UpdateForAccount(owner, "Work");
    EXPECT_EQ(work.shownImage, work.images[TrayImageNormal]);
    EXPECT_EQ(notShown.notInTray, 0u) << "an all-accounts icon includes Work";
}

TEST_F(TrayIconShellTest, AfterTheShellLostTheIconsTheyAreAddedAgain)
{
    CTrayIcon& first = AddIcon();
    CTrayIcon& second = AddIcon();
    UpdateAll(owner);
    ASSERT_TRUE(IsInShell(first));
    // Deletes the shell's entry by id, past the CTrayIcon, which goes on taking itself for shown.
    // This is the state after a restart of the shell.
    TrayDelete(owner, first.id);
    TrayDelete(owner, second.id);

    UpdateAll(owner);
    EXPECT_FALSE(IsInShell(first)) << "an update alone only modifies what the shell no longer has";

    // Unlike UpdateAll, this adds the icons anew, whatever they believe about being in the tray.
    RestoreAfterShellRestart(owner);
    EXPECT_TRUE(IsInShell(first));
    EXPECT_TRUE(IsInShell(second));
}

TEST_F(TrayIconShellTest, RunComposeNeedsNoPasswordWithoutThePrompt)
{
    CTrayIcon& icon = AddIcon();
    // Only the password is set, not the options that ask for it, so each call must agree at once;
    // a prompt would hold up the test. The last call finds the icon for "Any" because it stands
    // for all accounts.
    CopyText(icon.Password, "secret", sizeof icon.Password);
    EXPECT_TRUE(icon.ConfirmRunCompose(owner));
    EXPECT_TRUE(icon.ConfirmOptionsAccounts(owner));
    EXPECT_TRUE(ConfirmRunComposeForAccount(owner, "Any"));
}

} // namespace
