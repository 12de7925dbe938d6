/*
 * Helpers shared by the mail importers: bounded reads of registry text, the splitting of command
 * lines and preference lines, and the CMailImporter steps that find an account's program, ini file
 * and dial-up settings. The readers report failure by false and then leave the output untouched,
 * so callers can keep defaults. When an entry is queried, QueryEntry has the last word on
 * ConnectionType, since DetectDefaultConnection calls it after reading the autodial setting.
 */
#include "import/MailImporter.h"

#include "base/TextHelpers.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace
{

// The dial-up component's view of the entry in dial.RasEntry.
void QueryEntry(CImportPlatform& platform, CDialSettings& dial)
{
    CDialEntryCredentials credentials;
    if (!platform.QueryDialEntry(dial.RasEntry, credentials))
    {
        dial.ConnectionType = 0;
        return;
    }
    CopyText(dial.RasUser, credentials.user, sizeof dial.RasUser);
    CopyText(dial.RasPassword, credentials.password, sizeof dial.RasPassword);
    CopyText(dial.RasDomain, credentials.domain, sizeof dial.RasDomain);
    dial.ConnectionType = 1;
}

} // namespace

bool ReadImportedText(const CSettingsKey& key, const char* name, char* buffer, std::size_t size)
{
    std::uint32_t type = 0;
    std::vector<unsigned char> data;
    if (size == 0 || !key.QueryValue(name, type, data))
        return false;
    std::size_t length = 0;
    // Stops at the first zero byte, the end of the data or size - 1 bytes, so data without a
    // terminator still ends within buffer: "mail" read with size 4 gives "mai".
    while (length < data.size() && data[length] != 0 && length + 1 < size)
        ++length;
    std::memcpy(buffer, data.data(), length);
    buffer[length] = '\0';
    return true;
}

bool ReadImportedText(CImportPlatform& platform, RegistryRoot root, const char* path, const char* name,
                      char* buffer, std::size_t size)
{
    const std::unique_ptr<CSettingsKey> key = platform.OpenKey(root, path);
    return key != nullptr && ReadImportedText(*key, name, buffer, size);
}

void SplitCommandLine(const char* command, CMailAccount& account)
{
    constexpr std::size_t kLongestCommand = 259;
    const std::string text(command, strnlen(command, kLongestCommand));
    char delimiter = ' ';
    std::size_t start = 0;
    if (!text.empty() && text[0] == '"')
    {
        delimiter = '"';
        start = 1;
    }
    // A quoted path ends at the closing quote, an unquoted one at the first space: "C:\My
    // Mail\m.exe" /r gives the path C:\My Mail\m.exe and the parameters /r. With no delimiter the
    // whole rest is the path and the parameters stay unchanged.
    const std::size_t end = text.find(delimiter, start);
    CopyText(account.MailPath, text.substr(start, end - start).c_str(), sizeof account.MailPath);
    if (end == std::string::npos)
        return;
    std::size_t rest = end + 1;
    if (rest < text.size() && text[rest] == ' ')
        ++rest;
    CopyText(account.MailProgramParams, text.c_str() + rest, sizeof account.MailProgramParams);
}

bool ReadPrefValue(const char* line, const char* key, std::string& value)
{
    const char* found = std::strstr(line, key);
    if (found == nullptr)
        return false;
    // found lies inside the key's quotes, so the first quote after it closes the key and the next
    // two enclose the value: user_pref("mail.pop_name", "abc"); gives abc.
    const char* keyEnd = std::strchr(found, '"');
    const char* open = keyEnd != nullptr ? std::strchr(keyEnd + 1, '"') : nullptr;
    const char* close = open != nullptr ? std::strchr(open + 1, '"') : nullptr;
    if (close == nullptr)
        return false;
    value.assign(open + 1, close);
    return true;
}

std::string LastCommandWord(const char* command)
{
    std::string text(command);
    // A trailing space would clear the word just read and leave the result empty.
    while (!text.empty() &&
           (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n'))
        text.pop_back();
    std::string word;
    bool quoted = false;
    for (const char c : text)
    {
        // Quotes are dropped and only switch whether a space separates words: m.exe "C:\My
        // Mail\a.ini" gives C:\My Mail\a.ini.
        if (c == '"')
            quoted = !quoted;
        else if (c == ' ' && !quoted)
            word.clear();
        else
            word += c;
    }
    return word;
}

void CMailImporter::DetectDefaultConnection(CDialSettings& dial, const char* name)
{
    // On Windows NT only a named entry is looked up; without a name dial stays as it is.
    if (platform.IsWindowsNt())
    {
        if (name != nullptr && name[0] != '\0')
        {
            CopyText(dial.RasEntry, name, sizeof dial.RasEntry);
            QueryEntry(platform, dial);
        }
        return;
    }
    if (const std::unique_ptr<CSettingsKey> internet = platform.OpenKey(
            CurrentUserRoot, "Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings"))
    {
        std::uint32_t autodial = 0;
        // Only the low byte is compared: 0x101 counts as on, 0x100 as off.
        if (ReadDword(*internet, "EnableAutodial", autodial))
            dial.ConnectionType = (autodial & 0xFF) == 1 ? 1 : 0;
    }
    // Null asks for the system's default profile; an empty name clears RasEntry, so no entry is
    // queried and the autodial setting decides.
    if (name == nullptr)
    {
        char profile[100];
        if (ReadImportedText(platform, CurrentUserRoot, "RemoteAccess", "InternetProfile", profile,
                             sizeof profile))
            CopyText(dial.RasEntry, profile, sizeof dial.RasEntry);
    }
    else
        CopyText(dial.RasEntry, name, sizeof dial.RasEntry);
    if (dial.RasEntry[0] != '\0')
        QueryEntry(platform, dial);
}

bool CMailImporter::LocateIniFile(char* path, std::size_t size, const char* message, const char* title)
{
    if (std::FILE* file = std::fopen(path, "r"))
    {
        std::fclose(file);
        return true;
    }
    platform.ShowMessage(owner, message, kSetDefaultsCaption);
    return platform.ChooseIniFile(owner, title, path, size);
}

bool CMailImporter::TakeCommandOf(RegistryRoot root, const char* path)
{
    char command[260];
    if (!ReadImportedText(platform, root, path, "", command, sizeof command))
        return false;
    SplitCommandLine(command, account);
    return true;
}
