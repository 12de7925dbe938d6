// The wrappers of every window and dialog procedure, in real windows: an
// exception that escapes a procedure is written to the log, the message is
// answered as failed and the window goes on answering; and the help that
// every dialog gives reaches the help viewer.
#include "base/WindowProc.h"

#include "app/Application.h"
#include "base/ActivityLog.h"
#include "resources/resource.h"
#include "tests/core/TestSupport.h"
#include "tests/win/HelpRecorder.h"

#include <gtest/gtest.h>

#include <commctrl.h>
#include <prsht.h>

#include <new>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{

// The two names come from different headers, and a mismatch would leave the Help buttons
// unanswered, so it stops the build instead.
static_assert(IDC_HELP_BUTTON == kHelpButton, "the Help buttons of the resources are the ones answered");

// Test messages: the first two throw, the last one is answered.
constexpr UINT WM_THROW_BAD_ALLOC = WM_APP;
// Numbers from WM_APP up are left to programs, so the system sends none of these by itself.
constexpr UINT WM_THROW_RUNTIME_ERROR = WM_APP + 1;
constexpr UINT WM_ANSWER = WM_APP + 2;
constexpr LRESULT kAnswer = 42;

constexpr DWORD kTestTopic = 11;

// Returns quietly for other messages, so a procedure can call it first and then go on with its
// normal work.
void ThrowFor(UINT message)
{
    if (message == WM_THROW_BAD_ALLOC)
        throw std::bad_alloc();
    if (message == WM_THROW_RUNTIME_ERROR)
        throw std::runtime_error("the disk is gone");
}

LRESULT CALLBACK ThrowingWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    ThrowFor(message);
    if (message == WM_ANSWER)
        return kAnswer;
    return DefWindowProcA(window, message, wParam, lParam);
}

LRESULT CALLBACK ThrowingCreationProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Thrown while CreateWindow is still running, before the caller has a handle.
    if (message == WM_CREATE)
        throw std::bad_alloc();
    return DefWindowProcA(window, message, wParam, lParam);
}

// The buttons the test dialogs' own procedure was told of.
std::vector<UINT> g_ownCommands;

INT_PTR CALLBACK ThrowingDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    ThrowFor(message);
    switch (message)
    {
    case WM_INITDIALOG:
        return TRUE;
    case WM_COMMAND:
        // The high word is the notification code. Other notices, such as those of the edit
        // control, are swallowed without being recorded.
        if (HIWORD(wParam) == BN_CLICKED)
            g_ownCommands.push_back(LOWORD(wParam));
        return TRUE;
    case WM_ANSWER:
        // A dialog procedure's own return value only says whether it handled the message. The
        // number that SendMessage gives back must be stored here before returning TRUE.
        SetWindowLongPtrA(dialog, DWLP_MSGRESULT, kAnswer);
        return TRUE;
    default:
        return FALSE;
    }
}

// A class keeps the procedure it was first registered with, so each different procedure needs a
// class name of its own. SetUp must have filled g_instance before this is called.
HWND CreateWindowOfClass(const char* className, WNDPROC procedure)
{
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = g_instance;
    windowClass.lpszClassName = className;
    RegisterClassA(&windowClass); // fails harmlessly when already registered
    return CreateWindowA(className, "guarded", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, g_instance, nullptr);
}

// A modeless dialog from the password prompt's template: an edit control and
// the buttons OK, Cancel and Help.
template <DWORD HelpTopic> HWND CreateTestDialog()
{
    // The help topic is a template argument, so each topic gives a procedure of its own and needs
    // no data stored with the dialog.
    return CreateDialogParamA(g_instance, MAKEINTRESOURCEA(IDD_PASSWORD_PROMPT), nullptr,
                              GuardedDialogProc<ThrowingDialogProc, HelpTopic>, 0);
}

void ClickHelpButton(HWND dialog)
{
    // Sent rather than posted: the click has been dealt with by the time this returns, and the
    // tests can check at once.
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDC_HELP_BUTTON, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDC_HELP_BUTTON)));
}

std::string NewestLine()
{
    // An empty log gives an empty string, which matches none of the expected lines.
    return g_activityLog.Newest() != nullptr ? g_activityLog.Newest()->text : "";
}

class WindowProcTest : public testing::Test
{
  protected:
    void SetUp() override
    {
        // The instance, the log and the recorded commands are globals, so each test starts by
        // setting them afresh.
        g_instance = GetModuleHandleA(nullptr);
        g_activityLog.Clear();
        g_ownCommands.clear();
    }

    void TearDown() override
    {
        // The windows go first, so that a line logged during their destruction is cleared as well.
        for (HWND window : windows)
            DestroyWindow(window);
        g_activityLog.Clear();
    }

    // Called before the handle is checked, so a window is destroyed even when a later assertion
    // ends the test. A null handle does no harm, as DestroyWindow merely fails on it.
    HWND Keep(HWND window)
    {
        windows.push_back(window);
        return window;
    }

    std::vector<HWND> windows;
};

struct CThrowCase
{
    const char* name;
    UINT message;
    const char* line;
};

const CThrowCase kThrowCases[] = {
    {"OutOfMemory", WM_THROW_BAD_ALLOC, "Out of memory error"},
    {"StandardException", WM_THROW_RUNTIME_ERROR, "Unexpected error: the disk is gone"},
};

class EscapedExceptionTest : public WindowProcTest, public testing::WithParamInterface<CThrowCase>
{
};

} // namespace

TEST_P(EscapedExceptionTest, WindowReportsItAndGoesOnAnswering)
{
    HWND window = Keep(CreateWindowOfClass("QuorbinetGuardedWindow", GuardedWindowProc<ThrowingWindowProc>));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(SendMessageA(window, GetParam().message, 0, 0), 0) << "answered as failed";
    EXPECT_EQ(NewestLine(), GetParam().line);
    EXPECT_EQ(g_activityLog.errorFlag, 1);
    // The second message shows that the procedure still runs after the exception; 42 can only come
    // from its own answer.
    EXPECT_EQ(SendMessageA(window, WM_ANSWER, 0, 0), kAnswer);
}

TEST_P(EscapedExceptionTest, DialogReportsItAndGoesOnAnswering)
{
    HWND dialog = Keep(CreateTestDialog<kTestTopic>());
    ASSERT_NE(dialog, nullptr);
    // Here the zero is the dialog's message result, not the return value of its procedure.
    EXPECT_EQ(SendMessageA(dialog, GetParam().message, 0, 0), 0) << "answered as failed";
    EXPECT_EQ(NewestLine(), GetParam().line);
    EXPECT_EQ(SendMessageA(dialog, WM_ANSWER, 0, 0), kAnswer);
}

// Two tests with two kinds of exception each make four runs.
INSTANTIATE_TEST_SUITE_P(Kinds, EscapedExceptionTest, testing::ValuesIn(kThrowCases), CaseName());

// Zero would tell Windows to go on after WM_CREATE; only -1 makes it destroy the window and return
// null. The failed answer must therefore differ for this message.
TEST_F(WindowProcTest, CreationThatThrowsFailsTheWindow)
{
    HWND window = CreateWindowOfClass("QuorbinetGuardedCreation", GuardedWindowProc<ThrowingCreationProc>);
    // Reached only if the guard fails to stop the creation; the window is then still cleaned up.
    if (window != nullptr)
        Keep(window);
    EXPECT_EQ(window, nullptr);
    EXPECT_EQ(NewestLine(), "Out of memory error");
}

TEST_F(WindowProcTest, DialogGivesEveryControlsHelpAndItsTopic)
{
    // Must exist before help is first asked for, so that it catches the calls.
    CHelpRecorder help;
    HWND dialog = Keep(CreateTestDialog<kTestTopic>());
    ASSERT_NE(dialog, nullptr);
    HWND edit = GetDlgItem(dialog, IDC_PROMPT_PASSWORD);

    HELPINFO request{};
    request.cbSize = sizeof request;
    request.iContextType = HELPINFO_WINDOW;
    request.iCtrlId = IDC_PROMPT_PASSWORD;
    request.hItemHandle = edit;
    SendMessageA(dialog, WM_HELP, 0, reinterpret_cast<LPARAM>(&request));
    SendMessageA(dialog, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(GetDlgItem(dialog, IDCANCEL)), 0);
    ClickHelpButton(dialog);
    // The same request now claims to come from a menu item. It must add no call, so four requests
    // leave three records.
    request.iContextType = HELPINFO_MENUITEM;
    SendMessageA(dialog, WM_HELP, 0, reinterpret_cast<LPARAM>(&request));

    ASSERT_EQ(help.calls.size(), 3u) << "help asked from an open menu names no control";
    EXPECT_EQ(help.calls[0].file, HelpFileBesideProgram() + "::/Popups.txt");
    EXPECT_EQ(help.calls[0].window, edit);
    EXPECT_EQ(help.calls[0].command, static_cast<UINT>(HH_TP_HELP_WM_HELP));
    // A control's id is followed by its topic, which is the id plus 327680: 2049 gives 329729, and
    // Cancel, whose id is 2, gives 327682.
    EXPECT_EQ(help.calls[0].controlTopics, (std::vector<DWORD>{2049, 2049 + 327680}));
    EXPECT_EQ(help.calls[1].file, help.calls[0].file);
    EXPECT_EQ(help.calls[1].command, static_cast<UINT>(HH_TP_HELP_CONTEXTMENU));
    EXPECT_EQ(help.calls[1].controlTopics, (std::vector<DWORD>{IDCANCEL, IDCANCEL + 327680}));
    EXPECT_EQ(help.calls[2].window, dialog);
    EXPECT_EQ(help.calls[2].command, static_cast<UINT>(HH_DISPLAY_TOPIC));
    EXPECT_EQ(help.calls[2].file, HelpFileBesideProgram() + "::/activity-log.html");
    EXPECT_EQ(help.calls[2].topic, kTestTopic);
    EXPECT_TRUE(g_ownCommands.empty()) << "the dialog's own procedure sees none of it";
}

TEST_F(WindowProcTest, HelpButtonWithoutATopicIsTheDialogsOwn)
{
    CHelpRecorder help;
    HWND dialog = Keep(CreateTestDialog<kNoHelpTopic>());
    ASSERT_NE(dialog, nullptr);
    // With no topic to show, the guard must pass the click on, so it turns up in g_ownCommands
    // instead of the recorder.
    ClickHelpButton(dialog);
    EXPECT_TRUE(help.calls.empty());
    EXPECT_EQ(g_ownCommands, std::vector<UINT>{IDC_HELP_BUTTON});
}

namespace
{

INT_PTR CALLBACK PageThrowingOnApply(HWND, UINT message, WPARAM, LPARAM lParam)
{
    // The message is tested first because lParam points to a NMHDR only for WM_NOTIFY.
    if (message == WM_NOTIFY && reinterpret_cast<const NMHDR*>(lParam)->code == PSN_APPLY)
        throw std::bad_alloc();
    return message == WM_INITDIALOG;
}

// Presses OK of the open sheet, then, with the sheet still open, Cancel; on
// the sheet's own thread, from inside its loop.
struct CSheetUser
{
    static void CALLBACK OnTick(HWND, UINT, UINT_PTR, DWORD)
    {
        HWND sheet = FindWindowA("#32770", "Guarded sheet");
        // The title alone could match a sheet of another process; the thread check leaves only the
        // one this test opened. Until it appears, a tick does nothing.
        if (sheet == nullptr || GetWindowThreadProcessId(sheet, nullptr) != GetCurrentThreadId())
            return;
        if (!pressedOk)
        {
            // Set before the press, since a message loop run inside it could deliver the next tick
            // here.
            pressedOk = true;
            PropSheet_PressButton(sheet, PSBTN_OK);
            return;
        }
        // A later tick that still finds the sheet proves that OK did not close it. Cancel then
        // ends the modal loop, without which PropertySheetA would not return.
        stayedOpen = true;
        PropSheet_PressButton(sheet, PSBTN_CANCEL);
    }

    static bool pressedOk;
    static bool stayedOpen;
};

bool CSheetUser::pressedOk = false;
bool CSheetUser::stayedOpen = false;

} // namespace

TEST_F(WindowProcTest, PageWhoseApplyThrowsRefusesTheSheetsOk)
{
    PROPSHEETPAGEA page = {};
    page.dwSize = sizeof page;
    page.hInstance = g_instance;
    page.pszTemplate = "ABOUTBOX";
    page.pfnDlgProc = GuardedDialogProc<PageThrowingOnApply>;
    PROPSHEETHEADERA sheet = {};
    sheet.dwSize = sizeof sheet;
    sheet.dwFlags = PSH_PROPSHEETPAGE | PSH_NOAPPLYNOW;
    sheet.hInstance = g_instance;
    sheet.pszCaption = "Guarded sheet";
    sheet.nPages = 1;
    sheet.ppsp = &page;

    // The timer has no window, so its messages are dispatched by the sheet's own loop. Windows
    // chooses the id, which KillTimer needs afterwards.
    const UINT_PTR user = SetTimer(nullptr, 0, 50, CSheetUser::OnTick);
    const INT_PTR result = PropertySheetA(&sheet);
    KillTimer(nullptr, user);

    EXPECT_TRUE(CSheetUser::stayedOpen) << "OK closed the sheet";
    EXPECT_EQ(result, 0) << "nothing counts as applied";
    EXPECT_EQ(NewestLine(), "Out of memory error");
}
