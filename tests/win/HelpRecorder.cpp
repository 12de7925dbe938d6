#include "tests/win/HelpRecorder.h"

namespace
{

CHelpRecorder* g_recorder = nullptr;

std::vector<DWORD> ControlTopics(UINT command, ULONG_PTR data)
{
    std::vector<DWORD> pairs;
    if (command != HELP_WM_HELP && command != HELP_CONTEXTMENU)
        return pairs;
    for (const auto* pair = reinterpret_cast<const DWORD*>(data); pair[0] != 0 || pair[1] != 0; pair += 2)
    {
        pairs.push_back(pair[0]);
        pairs.push_back(pair[1]);
    }
    return pairs;
}

} // namespace

CHelpRecorder::CHelpRecorder(BOOL viewerAnswer) : answer(viewerAnswer), replaced(SetHelpViewer(Record))
{
    g_recorder = this;
}

CHelpRecorder::~CHelpRecorder()
{
    SetHelpViewer(replaced);
    g_recorder = nullptr;
}

BOOL WINAPI CHelpRecorder::Record(HWND window, LPCSTR file, UINT command, ULONG_PTR data)
{
    const ULONG_PTR topic = command == HELP_CONTEXT ? data : 0;
    g_recorder->calls.push_back(CHelpCall{window, file, command, topic, ControlTopics(command, data)});
    return g_recorder->answer;
}
