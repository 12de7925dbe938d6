// The main window created in process, as the program's start creates it, in
// a settings profile of the test's own that holds the test account, so that
// no first start's set-up waits for the user. When the test ends the window
// goes, and with it the log window, the icons and the message list.
#ifndef QUORBINET_TESTS_WIN_MAINWINDOWFIXTURE_H
#define QUORBINET_TESTS_WIN_MAINWINDOWFIXTURE_H

#include "tests/win/RegistryScratch.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

class MainWindowFixture : public testing::Test
{
  protected:
    explicit MainWindowFixture(const std::string& profileName)
        : profile(profileName, ProfileStart::WithTestAccount)
    {
    }

    void SetUp() override;
    void TearDown() override;

    void TrayNotify(UINT id, UINT mouseMessage);
    // Whether the timer was running; stops it.
    bool TimerWasRunning(UINT_PTR timer);
    static void DrainMessages();

    HWND window = nullptr;

  private:
    CCurrentTestProfile profile;
};

#endif
