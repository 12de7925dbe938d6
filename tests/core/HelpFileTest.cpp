// The compiled help file against the code and against itself: every topic
// the code opens and every control of every dialog has its page or popup in
// it, every page is in the contents, and no link inside it leads nowhere.
#include "base/HelpTopics.h"
#include "tests/core/SourceTree.h"
#include "tests/core/TestSupport.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace
{

namespace fs = std::filesystem;

// The help file numbers each control's popup as its id plus this.
constexpr long kControlTopicBase = 0x50000;

// The topic numbers that the code passes to the help: the constants named
// for a topic or help, and the numbers written into calls.
std::map<unsigned long, std::string> TopicsTheCodeOpens(const fs::path& root)
{
    // The number has to follow one of three forms directly: a constant named for a topic or help,
    // a GuardedDialogProc template argument, or the second argument of ShowHelpTopic. So
    // "ShowHelpTopic(window, 11" yields 11, while a call that passes a named constant is caught
    // where that constant is defined.
    static const std::regex topic(
        R"re((?:constexpr DWORD k\w*(?:Topic|Help)\w* = |GuardedDialogProc<\w+, |ShowHelpTopic\(\w+, )(\d+)\b)re");
    std::map<unsigned long, std::string> topics;
    for (const fs::path& file : ProgramFiles(root, {".cpp", ".h"}))
    {
        const std::string text = FileText(file);
        for (auto match = std::sregex_iterator(text.begin(), text.end(), topic);
             match != std::sregex_iterator(); ++match)
        {
            const unsigned long number = std::stoul((*match)[1]);
            // Zero is left out and so needs no page. emplace keeps the first file found for a
            // number, which is the one a failure message names.
            if (number != 0)
                topics.emplace(number, fs::relative(file, root).generic_string());
        }
    }
    return topics;
}

// Gathers the first capture group of each match, so the pattern must have one. The set drops
// repeats, which is why count() on the result gives 0 or 1.
std::set<std::string> Matches(const std::string& text, const std::regex& pattern)
{
    std::set<std::string> found;
    for (auto match = std::sregex_iterator(text.begin(), text.end(), pattern);
         match != std::sregex_iterator(); ++match)
        found.insert((*match)[1]);
    return found;
}

// The compiled help file, unpacked into a folder of this test process.
class HelpFileTest : public testing::Test
{
  protected:
    // Runs once before the first test of the suite, so the tests share one unpacked copy.
    static void SetUpTestSuite()
    {
        // The process id keeps test processes that run side by side out of each other's folder. A
        // folder left over under the same id is removed first, or its old pages would count as
        // part of this help file.
        folder = fs::temp_directory_path() / ("quorbinet-help-" + std::to_string(getpid()));
        fs::remove_all(folder);
        const std::string command = std::string(QUORBINET_EXTRACT_CHM) + " '" + QUORBINET_HELP_FILE + "' '" +
                                    folder.string() + "' >/dev/null 2>&1";
        // A failure is only noted here; SetUp turns it into a failure of each test, with the
        // file's name in the message.
        extracted = std::system(command.c_str()) == 0;
    }

    static void TearDownTestSuite() { fs::remove_all(folder); }

    void SetUp() override
    {
        ASSERT_TRUE(extracted) << "the help file " << QUORBINET_HELP_FILE << " cannot be read";
    }

    static std::string Inside(const std::string& name) { return FileText(folder / name); }

    static bool Holds(const std::string& name) { return fs::is_regular_file(folder / name); }

    // Looks at the top folder only, without descending, and takes names ending in exactly ".html".
    static std::vector<std::string> Pages()
    {
        std::vector<std::string> pages;
        for (const fs::directory_entry& file : fs::directory_iterator(folder))
            if (file.path().extension() == ".html")
                pages.push_back(file.path().filename().string());
        return pages;
    }

    static fs::path folder;
    static bool extracted;
};

fs::path HelpFileTest::folder;
bool HelpFileTest::extracted = false;

} // namespace

// Needs no compiled help file: it holds the topics found in the source against the table
// kHelpTopics, then checks the table for repeats.
TEST(HelpTopicsTest, EveryTopicTheCodeOpensHasItsPageAndEachPageOneTopic)
{
    const std::map<unsigned long, std::string> opened = TopicsTheCodeOpens(QUORBINET_SOURCE_DIR);
    // Without this check a pattern that no longer matches would give an empty map, and the loop
    // below would pass without testing a thing.
    ASSERT_EQ(opened.count(11), 1u) << "the activity log's topic is not seen: the search misses the code";
    for (const auto& [topic, file] : opened)
        EXPECT_NE(HelpPageOf(topic), nullptr) << "topic " << topic << " of " << file << " has no page";

    std::set<unsigned long> topics;
    std::set<std::string> pages;
    for (const CHelpTopic& entry : kHelpTopics)
    {
        EXPECT_TRUE(topics.insert(entry.topic).second) << "topic " << entry.topic << " twice";
        EXPECT_TRUE(pages.insert(entry.page).second) << entry.page << " serves two topics";
    }
}

TEST_F(HelpFileTest, HoldsThePageOfEveryTopic)
{
    for (const CHelpTopic& entry : kHelpTopics)
        EXPECT_TRUE(Holds(entry.page)) << "topic " << entry.topic << ": " << entry.page;
}

TEST_F(HelpFileTest, HoldsThePopupOfEveryControlOfEveryDialog)
{
    const fs::path root = QUORBINET_SOURCE_DIR;
    std::vector<std::string> findings;
    std::map<std::string, long> ids = ParseResourceHeader(FileText(root / "resources/resource.h"), findings);
    // Windows defines these two itself, outside resource.h. emplace leaves a value in place that
    // the header did define.
    ids.emplace("IDOK", 1);
    ids.emplace("IDCANCEL", 2);
    std::set<std::string> included;
    const CResourceScript script = ReadProgramScripts(root, included);

    // Each popup: its number and its first line of text.
    std::map<long, std::string> popups;
    const std::string text = Inside("Popups.txt");
    // A control with id 1 needs topic 0x50000 + 1, which is 327681, so its entry starts with
    // ".topic 327681". The second group is the line below and may be empty, which counts as no
    // text further down.
    static const std::regex popup(R"re(\.topic (\d+)\n([^\n]*))re");
    for (auto match = std::sregex_iterator(text.begin(), text.end(), popup); match != std::sregex_iterator();
         ++match)
        popups.emplace(std::stol((*match)[1]), (*match)[2]);

    ASSERT_FALSE(script.dialogs.empty());
    for (const CResourceDialog& dialog : script.dialogs)
    {
        for (const CResourceControl& control : dialog.controls)
        {
            // Controls under this shared id need no popup.
            if (control.id == "IDC_STATIC")
                continue;
            const auto id = ids.find(control.id);
            // Must stop the test, since the next line reads through the iterator.
            ASSERT_NE(id, ids.end()) << control.id;
            const auto found = popups.find(id->second + kControlTopicBase);
            EXPECT_TRUE(found != popups.end() && !found->second.empty())
                << dialog.name << ": " << control.id << " has no popup text";
        }
    }
}

TEST_F(HelpFileTest, EveryPageIsInTheContentsAndEveryLinkLeadsToAPlaceInTheFile)
{
    static const std::regex local(R"re(<param name="Local" value="([^"]+)")re", std::regex::icase);
    static const std::regex link(R"re(href="([^"]+)")re", std::regex::icase);
    static const std::regex anchor(R"re((?:id|name)="([^"]+)")re", std::regex::icase);
    const std::set<std::string> contents = Matches(Inside("Quorbinet.hhc"), local);
    for (const std::string& page : Pages())
        EXPECT_EQ(contents.count(page), 1u) << page << " is not in the contents";

    std::map<std::string, std::set<std::string>> links = {
        {"Quorbinet.hhc", contents}, {"Quorbinet.hhk", Matches(Inside("Quorbinet.hhk"), local)}};
    for (const std::string& page : Pages())
        links[page] = Matches(Inside(page), link);
    // The index operator adds an empty entry if there is no index.html, so a missing page fails
    // here as well as one without links.
    ASSERT_FALSE(links["index.html"].empty());
    for (const auto& [from, targets] : links)
    {
        for (const std::string& target : targets)
        {
            // "page.html#top" gives the file "page.html" of 9 characters, and the anchor starts at
            // position 10. Without a '#' the whole target is the file, and the equal sizes below
            // skip the anchor check. A bare "#top" leaves an empty name, which is no file, so a
            // link within a page has to name that page too.
            const std::string file = target.substr(0, target.find('#'));
            ASSERT_TRUE(Holds(file)) << from << " links to " << target;
            if (file.size() == target.size())
                continue;
            EXPECT_EQ(Matches(Inside(file), anchor).count(target.substr(file.size() + 1)), 1u)
                << from << " links to " << target;
        }
    }
}
