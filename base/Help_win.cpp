#include "base/Help.h"

#include "base/HelpTopics.h"
#include "base/Program.h"
#include "base/WindowHelpers.h"

#include <htmlhelp.h>

#include <string>

namespace
{

constexpr char kHtmlHelpFile[] = "Quorbinet.chm";
constexpr char kWinHelpFile[] = "Quorbinet.HLP";
// The file of the control popups inside the HTML Help file.
constexpr char kPopupsFile[] = "::/Popups.txt";
// The help file numbers each control's popup as its id plus this.
constexpr DWORD kControlTopicBase = 0x50000;

constexpr char kViewerMissing[] =
    "Unable to activate help: HTML Help (hhctrl.ocx) is not installed on this computer, so Quorbinet "
    "cannot show its help file.";
constexpr char kUnableToActivate[] = "Unable to activate help";

// Where the help file is, and which viewer reads it.
struct CHelpFile
{
    std::string path;
    bool winHelp;
};

// Beside the program: the HTML Help file, unless only a WinHelp file is there.
CHelpFile FindHelpFile()
{
    char program[MAX_PATH] = "";
    GetModuleFileNameA(nullptr, program, sizeof program);
    std::string folder = program;
    folder.erase(folder.find_last_of('\\') + 1);
    const std::string html = folder + kHtmlHelpFile;
    const std::string win = folder + kWinHelpFile;
    if (!FileExists(html.c_str()) && FileExists(win.c_str()))
        return {win, true};
    return {html, false};
}

const CHelpFile& HelpFile()
{
    static const CHelpFile file = FindHelpFile();
    return file;
}

using HtmlHelpFunction = HWND(WINAPI*)(HWND caller, LPCSTR file, UINT command, DWORD_PTR data);
HtmlHelpFunction g_htmlHelp = nullptr;

BOOL WINAPI ViaHtmlHelp(HWND window, LPCSTR file, UINT command, ULONG_PTR data)
{
    return g_htmlHelp(window, file, command, data) != nullptr;
}

// The system's viewer of the help file; null when HTML Help is missing. The
// library stays loaded: its windows may outlive any one request.
HelpViewer SystemViewer()
{
    if (HelpFile().winHelp)
        return WinHelpA;
    if (HMODULE library = LoadLibraryA("hhctrl.ocx"))
        g_htmlHelp =
            reinterpret_cast<HtmlHelpFunction>(reinterpret_cast<void*>(GetProcAddress(library, "HtmlHelpA")));
    return g_htmlHelp != nullptr ? ViaHtmlHelp : nullptr;
}

// Stands for the system's viewer until the first request finds it.
BOOL WINAPI FirstRequest(HWND, LPCSTR, UINT, ULONG_PTR)
{
    return FALSE;
}

HelpViewer g_viewer = FirstRequest;
// Whether the viewer was given a request, so that there may be a window to close.
bool g_viewerUsed = false;
bool g_toldViewerMissing = false;

// Hands the request to the viewer; FALSE when there is none, which the first
// such request tells the user.
BOOL Ask(HWND window, const std::string& file, UINT command, ULONG_PTR data)
{
    if (g_viewer == FirstRequest)
        g_viewer = SystemViewer();
    if (g_viewer == nullptr)
    {
        if (!g_toldViewerMissing)
            MessageBoxA(GetFocus(), kViewerMissing, kProgramCaption, MB_OK | MB_ICONERROR);
        g_toldViewerMissing = true;
        return FALSE;
    }
    g_viewerUsed = true;
    return g_viewer(window, file.c_str(), command, data);
}

// The table of control id and popup number pairs, ended by a pair of zeros,
// that both viewers take; it holds only the control asked about.
struct CControlTopics
{
    explicit CControlTopics(int controlId)
        : pairs{static_cast<DWORD>(controlId), static_cast<DWORD>(controlId) + kControlTopicBase, 0, 0}
    {
    }
    ULONG_PTR Table() const { return reinterpret_cast<ULONG_PTR>(pairs); }

    DWORD pairs[4];
};

void AskForControl(HWND control, int controlId, UINT htmlCommand, UINT winCommand)
{
    const CControlTopics topics(controlId);
    const CHelpFile& help = HelpFile();
    if (help.winHelp)
        Ask(control, help.path, winCommand, topics.Table());
    else
        Ask(control, help.path + kPopupsFile, htmlCommand, topics.Table());
}

BOOL AskForContents(HWND window)
{
    const CHelpFile& help = HelpFile();
    return Ask(window, help.path, help.winHelp ? HELP_FINDER : HH_DISPLAY_TOC, 0);
}

} // namespace

void ShowControlHelp(const HELPINFO& request)
{
    // A request from an open menu names a menu, not a window.
    if (request.iContextType != HELPINFO_WINDOW)
        return;
    AskForControl(static_cast<HWND>(request.hItemHandle), request.iCtrlId, HH_TP_HELP_WM_HELP, HELP_WM_HELP);
}

void ShowControlHelpMenu(HWND control)
{
    AskForControl(control, GetDlgCtrlID(control), HH_TP_HELP_CONTEXTMENU, HELP_CONTEXTMENU);
}

void ShowHelpTopic(HWND window, DWORD topic)
{
    const CHelpFile& help = HelpFile();
    if (help.winHelp)
        Ask(window, help.path, HELP_CONTEXT, topic);
    else if (const char* page = HelpPageOf(topic))
        Ask(window, help.path + "::/" + page, HH_DISPLAY_TOPIC, 0);
    else
        AskForContents(window);
}

BOOL ShowHelpContents(HWND window)
{
    const bool toldBefore = g_toldViewerMissing;
    if (AskForContents(window))
        return TRUE;
    // A missing viewer explained just now needs no second box.
    const bool explainedNow = !toldBefore && g_toldViewerMissing;
    if (!explainedNow)
        MessageBoxA(GetFocus(), kUnableToActivate, kProgramCaption, MB_OK | MB_ICONERROR);
    return FALSE;
}

void CloseHelp(HWND window)
{
    if (!g_viewerUsed)
        return;
    g_viewerUsed = false;
    const CHelpFile& help = HelpFile();
    if (help.winHelp)
        g_viewer(window, help.path.c_str(), HELP_QUIT, 0);
    else
        g_viewer(nullptr, nullptr, HH_CLOSE_ALL, 0);
}

HelpViewer SetHelpViewer(HelpViewer viewer)
{
    const HelpViewer replaced = g_viewer;
    g_viewer = viewer;
    g_viewerUsed = false;
    g_toldViewerMissing = false;
    return replaced;
}
