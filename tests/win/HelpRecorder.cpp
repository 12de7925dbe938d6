/*
 * Puts Record in the place of the help viewer and restores the previous one on destruction. Record
 * is a plain callback with no argument for the object, so it finds its recorder through
 * g_recorder, which means one recorder at a time. For each call it splits the arguments into page,
 * topic number and control pairs with the helpers above it, and leaves empty whatever the command
 * does not carry.
 */
#include "tests/win/HelpRecorder.h"

#include "base/HelpTopics.h"

namespace
{

CHelpRecorder* g_recorder = nullptr;

std::vector<DWORD> ControlTopics(UINT command, ULONG_PTR data)
{
    std::vector<DWORD> pairs;
    if (command != HH_TP_HELP_WM_HELP && command != HH_TP_HELP_CONTEXTMENU)
        return pairs;
    // Only a pair with both numbers zero ends the list, so {10, 5, 0, 0} gives 10 and 5.
    for (const auto* pair = reinterpret_cast<const DWORD*>(data); pair[0] != 0 || pair[1] != 0; pair += 2)
    {
        pairs.push_back(pair[0]);
        pairs.push_back(pair[1]);
    }
    return pairs;
}

std::string PageOf(UINT command, const std::string& file)
{
    const auto inside = file.find("::/");
    if (command != HH_DISPLAY_TOPIC || inside == std::string::npos)
        return "";
    // Skips the three characters of the separator: "a.chm::/b.htm" gives "b.htm".
    return file.substr(inside + 3);
}

unsigned long TopicOf(const std::string& page)
{
    for (const CHelpTopic& entry : kHelpTopics)
        if (page == entry.page)
            return entry.topic;
    return 0;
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
    const std::string given = file != nullptr ? file : "";
    const std::string page = PageOf(command, given);
    g_recorder->calls.push_back(
        CHelpCall{window, given, command, page, TopicOf(page), ControlTopics(command, data)});
    return g_recorder->answer;
}

std::string HelpFileBesideProgram()
{
    char program[MAX_PATH] = "";
    GetModuleFileNameA(nullptr, program, sizeof program);
    std::string file = program;
    // Keeps the folder with its backslash and replaces the program's name, so "C:\t\tests.exe"
    // gives "C:\t\Quorbinet.chm".
    return file.erase(file.find_last_of('\\') + 1) + "Quorbinet.chm";
}
