#include "app/ContextHelp.h"

#include "app/Application.h"

namespace
{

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
    WinHelpA(static_cast<HWND>(request.hItemHandle), kHelpFile, HELP_WM_HELP, topics.Table());
}

void ShowControlHelpMenu(HWND control)
{
    const CControlTopics topics(GetDlgCtrlID(control));
    WinHelpA(control, kHelpFile, HELP_CONTEXTMENU, topics.Table());
}

void ShowHelpTopic(HWND window, DWORD topic)
{
    WinHelpA(window, kHelpFile, HELP_CONTEXT, topic);
}
