#include "base/Help.h"

namespace
{

constexpr char kHelpFile[] = "Quorbinet.HLP";

HelpViewer g_helpViewer = WinHelpA;

// The help file numbers each control's popup topic as its id plus this.
constexpr DWORD kControlTopicBase = 0x50000;

// WinHelp's table of control id and topic pairs, ended by a pair of zeros;
// it holds only the control asked about.
struct CControlTopics
{
    explicit CControlTopics(int controlId)
        : pairs{static_cast<DWORD>(controlId), static_cast<DWORD>(controlId) + kControlTopicBase, 0, 0}
    {
    }
    ULONG_PTR Table() const { return reinterpret_cast<ULONG_PTR>(pairs); }

    DWORD pairs[4];
};

} // namespace

void ShowControlHelp(const HELPINFO& request)
{
    // A request from an open menu names a menu, not a window.
    if (request.iContextType != HELPINFO_WINDOW)
        return;
    const CControlTopics topics(request.iCtrlId);
    g_helpViewer(static_cast<HWND>(request.hItemHandle), kHelpFile, HELP_WM_HELP, topics.Table());
}

void ShowControlHelpMenu(HWND control)
{
    const CControlTopics topics(GetDlgCtrlID(control));
    g_helpViewer(control, kHelpFile, HELP_CONTEXTMENU, topics.Table());
}

void ShowHelpTopic(HWND window, DWORD topic)
{
    g_helpViewer(window, kHelpFile, HELP_CONTEXT, topic);
}

BOOL ShowHelpContents(HWND window)
{
    return g_helpViewer(window, kHelpFile, HELP_FINDER, 0);
}

void CloseHelp(HWND window)
{
    g_helpViewer(window, kHelpFile, HELP_QUIT, 0);
}

HelpViewer SetHelpViewer(HelpViewer viewer)
{
    const HelpViewer replaced = g_helpViewer;
    g_helpViewer = viewer;
    return replaced;
}
