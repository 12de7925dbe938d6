/*
 * Collects the program's files and reads them as text for tests that inspect the sources.
 * ReadProgramScripts starts at the main script, reads it through FileText and feeds it to
 * ParseResourceScript, then does the same for the fragments it names, so one CResourceScript
 * gathers the contents of them all.
 */
#include "tests/core/SourceTree.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>

namespace fs = std::filesystem;

std::vector<fs::path> ProgramFiles(const fs::path& root, const std::set<std::string>& extensions)
{
    static const std::set<std::string> notProgram = {"tests", "bench", "resources"};
    std::vector<fs::path> files;
    for (const fs::directory_entry& folder : fs::directory_iterator(root))
    {
        // The excluded names apply to folders directly under root; a folder called "tests" deeper
        // inside a program folder is still walked.
        if (!folder.is_directory() || notProgram.count(folder.path().filename().string()) != 0 ||
            !fs::exists(folder.path() / "CMakeLists.txt"))
            continue;
        for (const fs::directory_entry& file : fs::recursive_directory_iterator(folder.path()))
        {
            if (file.is_regular_file() && extensions.count(file.path().extension().string()) != 0)
                files.push_back(file.path());
        }
    }
    return files;
}

std::string FileText(const fs::path& path)
{
    // Binary mode keeps the line ends as stored. A file that cannot be opened gives "", which
    // ReadProgramScripts reports as a failed expectation.
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

CResourceScript ReadProgramScripts(const fs::path& root, std::set<std::string>& included)
{
    static const std::regex fragment(R"re(#include\s+"([^"]+\.rc)")re");
    CResourceScript script;
    std::vector<std::string> pending = {"resources/Quorbinet.rc"};
    while (!pending.empty())
    {
        const std::string relative = pending.back();
        pending.pop_back();
        // Names of fragments are taken relative to root, not to the script that includes them.
        const std::string text = FileText(root / relative);
        EXPECT_FALSE(text.empty()) << relative;
        ParseResourceScript(text, script);
        for (auto match = std::sregex_iterator(text.begin(), text.end(), fragment);
             match != std::sregex_iterator(); ++match)
        {
            // insert tells whether the name is new, so a fragment included twice, or in a circle,
            // is queued once and the loop ends. A name the caller has already put into included is
            // not read.
            if (included.insert((*match)[1]).second)
                pending.push_back((*match)[1]);
        }
    }
    return script;
}
