// Help as the program's windows reach it: "&Help Topics..." and exit through
// the main window, topics the help file does not know, and a computer
// without HTML Help, which is told so once.
#include "base/Help.h"
#include "resources/resource.h"
#include "tests/core/TestSupport.h"
#include "tests/driver/ProgramDriver.h"
#include "tests/win/HelpRecorder.h"
#include "tests/win/MainWindowFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace
{

class HelpTest : public MainWindowFixture
{
  protected:
    HelpTest() : MainWindowFixture("HelpTest") {}
};

// Answers every message box of this thread captioned "Quorbinet" while it
// lives, from inside the box's own loop, and keeps their texts.
class CMessageBoxAnswerer
{
  public:
    // A timer without a window belongs to the thread, and whichever message loop the thread is
    // running calls OnTick, including that of a message box. The id passed is ignored for such a
    // timer; the one returned is what KillTimer needs.
    CMessageBoxAnswerer() : timer(SetTimer(nullptr, 0, 20, OnTick)) { active = this; }
    ~CMessageBoxAnswerer()
    {
        KillTimer(nullptr, timer);
        active = nullptr;
    }
    CMessageBoxAnswerer(const CMessageBoxAnswerer&) = delete;
    CMessageBoxAnswerer& operator=(const CMessageBoxAnswerer&) = delete;

    std::vector<std::string> texts;

  private:
    static BOOL CALLBACK Answer(HWND window, LPARAM)
    {
        // The insertion comes last, so only visible boxes with the right caption are noted. It
        // succeeds once per window, so a box still closing at the next tick is neither recorded
        // nor answered again.
        if (IsWindowVisible(window) && WindowText(window) == "Quorbinet" &&
            active->answered.insert(window).second)
        {
            active->texts.push_back(MessageBoxText(window));
            AnswerMessageBox(window);
        }
        // TRUE lets the enumeration go on to the thread's other windows.
        return TRUE;
    }

    static void CALLBACK OnTick(HWND, UINT, UINT_PTR, DWORD)
    {
        EnumThreadWindows(GetCurrentThreadId(), Answer, 0);
    }

    // The timer callback gets no pointer to the object, so both callbacks reach it here; one
    // answerer may live at a time.
    static CMessageBoxAnswerer* active;
    UINT_PTR timer;
    std::set<HWND> answered;
};

CMessageBoxAnswerer* CMessageBoxAnswerer::active = nullptr;

// A computer without HTML Help, while it lives.
class CMissingViewer
{
  public:
    CMissingViewer() : replaced(SetHelpViewer(nullptr)) {}
    ~CMissingViewer() { SetHelpViewer(replaced); }
    CMissingViewer(const CMissingViewer&) = delete;
    CMissingViewer& operator=(const CMissingViewer&) = delete;

  private:
    HelpViewer replaced;
};

const char kViewerMissing[] =
    "Unable to activate help: HTML Help (hhctrl.ocx) is not installed on this computer, "
    "so Quorbinet cannot show its help file.";

void AskForTopic()
{
    ShowHelpTopic(nullptr, 11);
}

void AskForControl()
{
    HELPINFO request{};
    request.cbSize = sizeof request;
    // Marks the request as one about a control, which makes iCtrlId the control's id.
    request.iContextType = HELPINFO_WINDOW;
    request.iCtrlId = IDC_LOG_TEXT;
    ShowControlHelp(request);
}

void AskForContents()
{
    EXPECT_FALSE(ShowHelpContents(nullptr));
}

struct CMissingCase
{
    const char* name;
    std::vector<std::function<void()>> requests;
    // The texts of all boxes expected, in the order they appear.
    std::vector<std::string> boxes;
};

// In the first case three requests bring one box. In the second, the first request for the
// contents brings the long text, the topic request brings nothing, and the second request for the
// contents brings the short text: two boxes for three requests.
const CMissingCase kMissingCases[] = {
    {"ControlAndTopicAreToldOnce", {AskForControl, AskForTopic, AskForControl}, {kViewerMissing}},
    {"ContentsAreToldOnceThenUnableEachTime",
     {AskForContents, AskForTopic, AskForContents},
     {kViewerMissing, "Unable to activate help"}},
};

class MissingViewerTest : public testing::TestWithParam<CMissingCase>
{
};

} // namespace

TEST_F(HelpTest, HelpTopicsOpenTheContentsOfTheFileBesideTheProgramAndExitClosesThem)
{
    CHelpRecorder help;
    SendMessageA(window, WM_COMMAND, IDM_HELP_TOPICS, 0);
    ASSERT_EQ(help.calls.size(), 1u);
    EXPECT_EQ(help.calls[0].command, static_cast<UINT>(HH_DISPLAY_TOC));
    EXPECT_EQ(help.calls[0].file, HelpFileBesideProgram());

    // Because the contents were shown, destroying the main window adds a second call. The next
    // test destroys it without showing help and expects no call at all.
    DestroyWindow(window);
    ASSERT_EQ(help.calls.size(), 2u);
    EXPECT_EQ(help.calls[1].command, static_cast<UINT>(HH_CLOSE_ALL));
}

TEST_F(HelpTest, ExitWithoutHelpShownAsksTheViewerNothing)
{
    CHelpRecorder help;
    DestroyWindow(window);
    EXPECT_TRUE(help.calls.empty());
}

TEST(HelpTopicTest, NumberTheHelpFileDoesNotKnowOpensTheContents)
{
    CHelpRecorder help;
    // The recorder sees a single call, so the unknown number goes straight to the contents and no
    // topic page is tried first.
    ShowHelpTopic(nullptr, 4242);
    ASSERT_EQ(help.calls.size(), 1u);
    EXPECT_EQ(help.calls[0].command, static_cast<UINT>(HH_DISPLAY_TOC));
    EXPECT_EQ(help.calls[0].file, HelpFileBesideProgram());
}

TEST_P(MissingViewerTest, SaysSoInAMessageBoxOnce)
{
    const CMissingViewer missing;
    // Must exist before the first request: a message box holds this thread until it is answered,
    // and only the answerer's timer, run by the box's own loop, can do that.
    CMessageBoxAnswerer answerer;
    for (const auto& request : GetParam().requests)
        request();
    EXPECT_EQ(answerer.texts, GetParam().boxes);
}

INSTANTIATE_TEST_SUITE_P(Requests, MissingViewerTest, testing::ValuesIn(kMissingCases), CaseName());
