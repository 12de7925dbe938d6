/*
 * Plays the platform an import talks to, without a real registry, phone book or dialog. Tests fill
 * the two memory stores through the setters, and the import's lookups read the same stores. INI
 * files are real ones on disk, and every dialog is recorded in shown and answered from preset
 * members.
 */
#include "tests/core/FakeImportPlatform.h"

#include "base/TextHelpers.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <strings.h>

namespace
{

// Text of white space alone gives an empty string. For " ab\r", first is 1 and the last kept index
// is 2, so the length is 2.
std::string Trimmed(const std::string& text)
{
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return "";
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

} // namespace

std::unique_ptr<CSettingsKey> CFakeImportPlatform::OpenKey(RegistryRoot root, const char* path)
{
    const CMemoryStore& store = root == CurrentUserRoot ? currentUser : localMachine;
    return store.Root()->OpenSubkey(path, false);
}

bool CFakeImportPlatform::QueryDialEntry(const char* entry, CDialEntryCredentials& credentials)
{
    const auto found = phoneBook.find(entry);
    // The entry is found only while dialComponent is set; otherwise credentials stays as it was.
    if (!dialComponent || found == phoneBook.end())
        return false;
    credentials = found->second;
    return true;
}

void CFakeImportPlatform::ReadIniString(const char* path, const char* section, const char* entry,
                                        char* buffer, std::size_t size)
{
    std::string value;
    std::ifstream file(path);
    std::string line;
    bool inSection = false;
    while (std::getline(file, line))
    {
        line = Trimmed(line);
        if (!line.empty() && line[0] == '[')
            inSection = strcasecmp(line.substr(1, line.find(']') - 1).c_str(), section) == 0;
        else if (inSection && line.find('=') != std::string::npos &&
                 strcasecmp(Trimmed(line.substr(0, line.find('='))).c_str(), entry) == 0)
        {
            // Split at the first equals sign, so "a=b=c" gives "b=c". The first match wins.
            value = Trimmed(line.substr(line.find('=') + 1));
            break;
        }
    }
    // A missing file, section or entry leaves value empty, and the buffer gets an empty string.
    CopyText(buffer, value.c_str(), static_cast<unsigned>(size));
}

void CFakeImportPlatform::ShowMessage(OwnerWindow owner, const char* text, const char* caption)
{
    shown.push_back(std::string(caption) + ": " + text);
}

bool CFakeImportPlatform::Confirm(OwnerWindow owner, const char* text, const char* caption)
{
    shown.push_back(std::string(caption) + ": " + text);
    return confirmAnswer;
}

bool CFakeImportPlatform::ChooseIniFile(OwnerWindow owner, const char* title, char* path, std::size_t size)
{
    shown.push_back(std::string("file dialog: ") + title);
    // An empty chosenFile plays a cancelled dialog and leaves path untouched.
    if (chosenFile.empty())
        return false;
    CopyText(path, chosenFile.c_str(), static_cast<unsigned>(size));
    return true;
}

void CFakeImportPlatform::SetText(RegistryRoot root, const char* path, const char* name, const char* text)
{
    const CMemoryStore& store = root == CurrentUserRoot ? currentUser : localMachine;
    std::unique_ptr<CSettingsKey> key = store.Root()->OpenSubkey(path, true);
    // The null check comes first, as WriteString needs a key. A failed assertion leaves this
    // helper only, and the calling test runs on.
    ASSERT_TRUE(key != nullptr && WriteString(*key, name, text)) << path;
}

void CFakeImportPlatform::SetDword(RegistryRoot root, const char* path, const char* name, std::uint32_t value)
{
    const CMemoryStore& store = root == CurrentUserRoot ? currentUser : localMachine;
    std::unique_ptr<CSettingsKey> key = store.Root()->OpenSubkey(path, true);
    ASSERT_TRUE(key != nullptr && WriteDword(*key, name, value)) << path;
}

void CFakeImportPlatform::CreateKey(RegistryRoot root, const char* path)
{
    const CMemoryStore& store = root == CurrentUserRoot ? currentUser : localMachine;
    ASSERT_NE(store.Root()->OpenSubkey(path, true), nullptr) << path;
}

std::string WriteTestFile(const std::string& name, const std::string& text)
{
    const std::string path = testing::TempDir() + name;
    // On Windows a backslash in name is a folder of the path.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    // The temporary stream closes at the end of the statement, so the file is written before its
    // path is returned.
    std::ofstream(path) << text;
    return path;
}
