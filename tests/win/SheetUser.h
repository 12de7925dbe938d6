// A user of a modal dialog or property sheet, on a thread of its own: waits
// for the window to show and works it with messages, as the keyboard and
// mouse would, while the test's thread runs the dialog.
#ifndef QUORBINET_TESTS_WIN_SHEETUSER_H
#define QUORBINET_TESTS_WIN_SHEETUSER_H

#include "tests/driver/ProgramDriver.h"

#include <windows.h>

#include <functional>
#include <string>
#include <thread>

// Answers the message box of this process with that caption, should one show
// within a while; its text, or empty.
std::string AnswerOwnMessageBox(const char* caption);

class CSheetUser
{
  public:
    // work is given the window once it shows, and must close it.
    CSheetUser(const char* caption, std::function<void(HWND)> work);
    ~CSheetUser();
    CSheetUser(const CSheetUser&) = delete;
    CSheetUser& operator=(const CSheetUser&) = delete;

  private:
    std::thread thread;
};

// The page a sheet shows now.
HWND CurrentPage(HWND sheet);
// Presses OK (PSBTN_OK) or Cancel (PSBTN_CANCEL) of a sheet.
void PressSheetButton(HWND sheet, int button);
void ClickButton(HWND dialog, int id);
// A click whose handler opens a modal window: posted, so that the user's
// thread is free to work that window.
void PostClick(HWND dialog, int id);
// The text of the selected line of a drop-down list, or empty.
std::string SelectedText(HWND dialog, int id);
// Waits a while for window to be destroyed.
void WaitUntilGone(HWND window);

#endif
