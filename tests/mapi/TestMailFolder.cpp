/*
 * Creates a temporary folder, fills it with the messages and settings a test asks for, and reads
 * back what was written there. The files are the only link between the two sides, so each call
 * goes to the disk anew and nothing is cached.
 */
#include "tests/mapi/TestMailFolder.h"

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

namespace fs = std::filesystem;

const char kTestMailSystem[] = QUORBINET_TEST_MAIL_SYSTEM;

namespace
{
std::string FileText(const fs::path& file)
{
    // A missing file reads as empty text, so Journal and Sent give nothing before the first write.
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteFile(const fs::path& file, const std::string& text)
{
    std::ofstream(file, std::ios::binary) << text;
}
} // namespace

// Folders of tests that run side by side differ by a random name.
CTestMailFolder::CTestMailFolder()
{
    std::random_device seed;
    std::mt19937 random(seed());
    fs::path folder;
    // create_directory returns false for a folder that exists already, and then another name is
    // tried.
    do
        folder = fs::temp_directory_path() / ("quorbinet-mail-" + std::to_string(random() % 1000000000));
    while (!fs::create_directory(folder));
    fs::create_directory(folder / "messages");
    path = folder.string();
}

CTestMailFolder::~CTestMailFolder()
{
    // With an error code remove_all reports trouble without throwing, as a destructor must.
    std::error_code ignored;
    fs::remove_all(path, ignored);
}

void CTestMailFolder::AddMessage(const std::string& id, const std::string& text)
{
    WriteFile(fs::path(path) / "messages" / id, text);
}

bool CTestMailFolder::HasMessage(const std::string& id) const
{
    return fs::exists(fs::path(path) / "messages" / id);
}

void CTestMailFolder::Set(const std::string& name, const std::string& value)
{
    WriteFile(fs::path(path) / name, value);
}

std::vector<std::string> CTestMailFolder::Journal() const
{
    return JournalOf("");
}

std::vector<std::string> CTestMailFolder::JournalOf(const std::string& prefix) const
{
    std::istringstream journal(FileText(fs::path(path) / "journal"));
    std::vector<std::string> lines;
    for (std::string line; std::getline(journal, line);)
        if (line.rfind(prefix, 0) == 0)
            lines.push_back(line);
    return lines;
}

std::string CTestMailFolder::Sent() const
{
    return FileText(fs::path(path) / "sent");
}
