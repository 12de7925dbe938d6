// The tests' help viewer: it records each call instead of starting WinHelp,
// which waits on a prompt for its missing help file.
#ifndef QUORBINET_TESTS_WIN_HELPRECORDER_H
#define QUORBINET_TESTS_WIN_HELPRECORDER_H

#include "base/Help.h"

#include <windows.h>

#include <string>
#include <vector>

struct CHelpCall
{
    HWND window;
    std::string file;
    UINT command;
    // The topic of HELP_CONTEXT.
    ULONG_PTR topic;
    // The pairs of control id and topic of HELP_WM_HELP and HELP_CONTEXTMENU,
    // without the closing pair of zeros.
    std::vector<DWORD> controlTopics;
};

// The viewer of every help call while it lives; each call answers answer.
class CHelpRecorder
{
  public:
    explicit CHelpRecorder(BOOL answer = TRUE);
    ~CHelpRecorder();
    CHelpRecorder(const CHelpRecorder&) = delete;
    CHelpRecorder& operator=(const CHelpRecorder&) = delete;

    std::vector<CHelpCall> calls;

  private:
    static BOOL WINAPI Record(HWND window, LPCSTR file, UINT command, ULONG_PTR data);

    BOOL answer;
    HelpViewer replaced;
};

#endif
