// The tests' help viewer: it records each call, with HtmlHelp's commands,
// instead of opening a help window, which would outlive the test.
#ifndef QUORBINET_TESTS_WIN_HELPRECORDER_H
#define QUORBINET_TESTS_WIN_HELPRECORDER_H

#include "base/Help.h"

#include <windows.h>

#include <htmlhelp.h>

#include <string>
#include <vector>

struct CHelpCall
{
    HWND window;
    // As given, empty for none.
    std::string file;
    UINT command;
    // The page of HH_DISPLAY_TOPIC (the part of the file after "::/"), and
    // the topic number whose page it is (0 for none).
    std::string page;
    unsigned long topic;
    // The pairs of control id and popup number of HH_TP_HELP_WM_HELP and
    // HH_TP_HELP_CONTEXTMENU, without the closing pair of zeros.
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

// The help file beside the test program, as the help module names it.
std::string HelpFileBesideProgram();

#endif
