/*
 * Works modal windows from a second thread, which waits for a window by its caption, hands it to
 * the work function and then ends. Clicks are sent where the next step needs their effect, and
 * posted where the handler may not return until a window closes.
 */
#include "tests/win/SheetUser.h"

#include "tests/driver/ProgramDriver.h"

#include <commctrl.h>
#include <prsht.h>

namespace
{
constexpr DWORD kWaitMs = 10000;
} // namespace

std::string AnswerOwnMessageBox(const char* caption)
{
    HWND box = WaitForOwnDialog(caption);
    if (box == nullptr)
        return "";
    // Read before the answer, which destroys the box and its text.
    const std::string text = MessageBoxText(box);
    AnswerMessageBox(box);
    WaitUntilGone(box);
    return text;
}

CSheetUser::CSheetUser(const char* caption, std::function<void(HWND)> work)
    : thread(
          [caption, work]
          {
              // If no window shows in time, work is not called and the thread just ends.
              if (HWND window = WaitForOwnDialog(caption))
                  work(window);
          })
{
}

CSheetUser::~CSheetUser()
{
    // Waits until work has returned, so what it captured by reference must outlive this object.
    thread.join();
}

HWND CurrentPage(HWND sheet)
{
    return reinterpret_cast<HWND>(SendMessageA(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
}

void PressSheetButton(HWND sheet, int button)
{
    PostMessageA(sheet, PSM_PRESSBUTTON, button, 0);
}

void ClickButton(HWND dialog, int id)
{
    SendMessageA(GetDlgItem(dialog, id), BM_CLICK, 0, 0);
}

void PostClick(HWND dialog, int id)
{
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

void WaitUntilGone(HWND window)
{
    // Gives up after about ten seconds without reporting it.
    for (DWORD waited = 0; waited < kWaitMs && IsWindow(window); waited += 20)
        Sleep(20);
}

std::string SelectedText(HWND dialog, int id)
{
    char text[256] = {};
    const LRESULT line = SendDlgItemMessageA(dialog, id, CB_GETCURSEL, 0, 0);
    if (line != CB_ERR)
        SendDlgItemMessageA(dialog, id, CB_GETLBTEXT, line, reinterpret_cast<LPARAM>(text));
    return text;
}
