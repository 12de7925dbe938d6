/*
 * Lets tests reach the mail servers and work on their mailboxes directly through the file system.
 * The servers' addresses and folders come from KEY=VALUE descriptions whose paths stand in
 * environment variables; an SMTP description also names that of its mail server. CreateMailbox
 * prepares a user's maildir and login and hands out a CTestMailbox. From then on a message is
 * known by its id, the file name without flags, and its file is looked up again for each
 * operation, since the server may rename it at any time. Failures are thrown by Fail as
 * std::runtime_error.
 */
#include "tests/core/TestMailServer.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <utility>

#ifdef _WIN32
#include <process.h>
#else
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace
{

const char kInfoVariable[] = "QUORBINET_MAILSERVER";
const char kSmtpInfoVariable[] = "QUORBINET_SMTPSERVER";
// Maildir info: ":2," and the message's flag letters.
const char kFlagsInfo[] = ":2,";
const char kSeenInfo[] = ":2,S";
// Dovecot may move a message again while it is being removed.
const int kRemoveAttempts = 5;

[[noreturn]] void Fail(const std::string& what)
{
    throw std::runtime_error(what);
}

// A path of the machine the server runs on, as this process reaches it: under
// Wine through drive Z:, which is the Unix root.
fs::path HostPath(const std::string& path)
{
#ifdef _WIN32
    return fs::path("Z:" + path);
#else
    return fs::path(path);
#endif
}

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        Fail("cannot read " + path.string());
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const fs::path& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out << bytes;
    // Closing writes out what is still buffered, so the check after it also catches a failure of
    // that last write.
    out.close();
    if (!out)
        Fail("cannot write " + path.string());
}

// Drops a CR only when an LF follows directly. A lone CR stays, so "a\r\r\nb" becomes "a\r\nb".
std::string WithLfLineEnds(const std::string& text)
{
    std::string result;
    result.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n'))
            result += text[i];
    }
    return result;
}

int ProcessId()
{
#ifdef _WIN32
    return _getpid();
#else
    return static_cast<int>(getpid());
#endif
}

// A maildir file name, unique as the convention makes it (time, process and
// delivery count), whose time is later than that of the process's previous
// one, so that names sort in delivery order.
std::string UniqueName()
{
    using namespace std::chrono;
    static long long lastMicroseconds = 0;
    static unsigned deliveries = 0;
    const long long now = duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
    // When the clock stands still or goes back, the time moves on by one microsecond from the last
    // name: two deliveries at 1.000000 s get 1.M000000 and 1.M000001.
    lastMicroseconds = std::max(now, lastMicroseconds + 1);
    char name[96];
    std::snprintf(name, sizeof name, "%lld.M%06lldP%dQ%u.quorbinet-test", lastMicroseconds / 1000000,
                  lastMicroseconds % 1000000, ProcessId(), ++deliveries);
    return name;
}

// The message id in a maildir file name: the name without its info.
std::string IdOf(const std::string& fileName)
{
    // Without a colon, find gives npos and substr returns the whole name, as for a file in new/
    // that has no info yet.
    return fileName.substr(0, fileName.find(':'));
}

// The delivery time in a maildir name "SECONDS.MMICROSECONDS...": the servers
// do not pad the microseconds, so the names alone do not sort by time.
std::pair<long long, long long> DeliveryTimeOf(const std::string& id)
{
    // strtoll leaves end at the first character after the seconds. "12.M5P7" gives {12, 5}; a name
    // without ".M" there counts as microsecond 0.
    char* end = nullptr;
    const long long seconds = std::strtoll(id.c_str(), &end, 10);
    const long long microseconds = std::strncmp(end, ".M", 2) == 0 ? std::strtoll(end + 2, nullptr, 10) : 0;
    return {seconds, microseconds};
}

bool DeliveredBefore(const std::string& first, const std::string& second)
{
    const auto firstTime = DeliveryTimeOf(first);
    const auto secondTime = DeliveryTimeOf(second);
    // Times are compared as numbers: 10.M5 comes before 10.M12, though as text it would sort after
    // it. Equal times fall back to the names, so different ids have a fixed order.
    return firstTime != secondTime ? firstTime < secondTime : first < second;
}

// The name becomes a folder name, a file name and the first field of a login entry, so '/' and ':'
// must not get through. Refusing a leading dot also rules out "." and "..".
bool IsValidUserName(const std::string& name)
{
    if (name.empty() || name[0] == '.')
        return false;
    return std::all_of(name.begin(), name.end(),
                       [](char c) {
                           return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
                                  c == '_';
                       });
}

unsigned short ParsePort(const std::string& text, const std::string& infoFile)
{
    char* end = nullptr;
    const long port = std::strtol(text.c_str(), &end, 10);
    // The number must reach to the end of the text, so "110x" is refused. A key missing from the
    // description arrives here as an empty text and fails too.
    if (text.empty() || *end != '\0' || port <= 0 || port > 65535)
        Fail("bad port \"" + text + "\" in " + infoFile);
    return static_cast<unsigned short>(port);
}

// The KEY=VALUE lines of a server's description, a key that repeats giving
// one pair for each line.
std::vector<std::pair<std::string, std::string>> ReadInfo(const std::string& infoFile)
{
    std::ifstream in(HostPath(infoFile));
    if (!in)
        Fail("cannot read the server's description " + infoFile);
    std::vector<std::pair<std::string, std::string>> pairs;
    std::string line;
    while (std::getline(in, line))
    {
        // The first '=' divides the line, so a value may contain more of them. A line without one
        // becomes a key with an empty value.
        const std::size_t equals = line.find('=');
        pairs.emplace_back(line.substr(0, equals),
                           equals == std::string::npos ? "" : line.substr(equals + 1));
    }
    return pairs;
}

std::string InfoFileFromEnvironment(const char* variable, const char* fixture)
{
    const char* infoFile = std::getenv(variable);
    // A variable that is set but empty counts as not set.
    if (infoFile == nullptr || *infoFile == '\0')
        Fail(std::string(variable) + " is not set: the test needs the ctest fixture \"" + fixture + "\"");
    return infoFile;
}
} // namespace

CTestMailbox::CTestMailbox(CTestMailUser mailUser, std::string userMaildir)
    : user(std::move(mailUser)), maildir(std::move(userMaildir))
{
}

std::string CTestMailbox::Put(const std::string& message)
{
    return Deliver(message, "new", "");
}

std::string CTestMailbox::PutSeen(const std::string& message)
{
    // The flags info goes with cur/; Put leaves it out because files in new/ carry none.
    return Deliver(message, "cur", kSeenInfo);
}

std::string CTestMailbox::Deliver(const std::string& message, const char* folder, const char* info)
{
    // The file is written completely in tmp/ and then renamed, so the server never finds half a
    // message in the target folder. The returned name leaves out info, which keeps it valid as the
    // id when the flags change later.
    const std::string name = UniqueName();
    const fs::path root(maildir);
    const fs::path written = root / "tmp" / name;
    WriteFile(written, WithLfLineEnds(message));
    fs::rename(written, root / folder / (name + info));
    return name;
}

bool CTestMailbox::Remove(const std::string& id)
{
    // The server may rename the file between the search and the removal. fs::remove then returns
    // false, and the next round searches for the new name; if the message has gone altogether, the
    // empty path ends the loop with false.
    for (int attempt = 0; attempt < kRemoveAttempts; ++attempt)
    {
        const std::string file = FindFile(id);
        if (file.empty())
            return false;
        std::error_code error;
        if (fs::remove(file, error))
            return true;
    }
    Fail("cannot remove message " + id + " from " + maildir);
}

void CTestMailbox::MarkSeen(const std::string& id)
{
    // Flags throws for an unknown id, so the rename is not reached without a message. Flags "T"
    // become "ST"; a message from new/ without info ends in cur/ with ":2,S".
    std::string flags = Flags(id);
    if (flags.find('S') == std::string::npos)
    {
        // Maildir wants the letters in ASCII order.
        flags += 'S';
        std::sort(flags.begin(), flags.end());
    }
    fs::rename(FindFile(id), fs::path(maildir) / "cur" / (id + kFlagsInfo + flags));
}

// Empties the folders but keeps them. new/ comes before cur/, the way the server moves messages,
// so one moved on after new/ was walked can still be met in cur/.
void CTestMailbox::Clear()
{
    for (const char* folder : {"tmp", "new", "cur"})
    {
        for (const fs::directory_entry& entry : fs::directory_iterator(fs::path(maildir) / folder))
        {
            std::error_code error;
            fs::remove(entry.path(), error);
            if (error && error != std::errc::no_such_file_or_directory)
                Fail("cannot remove " + entry.path().string() + ": " + error.message());
        }
    }
}

// tmp/ is left out, since a message there is not delivered yet.
std::vector<std::string> CTestMailbox::Messages() const
{
    std::vector<std::string> ids;
    for (const char* folder : {"new", "cur"})
    {
        for (const fs::directory_entry& entry : fs::directory_iterator(fs::path(maildir) / folder))
            ids.push_back(IdOf(entry.path().filename().string()));
    }
    std::sort(ids.begin(), ids.end(), DeliveredBefore);
    return ids;
}

// Reaching the deadline is not an error: the caller gets the ids present by then and must check
// their number itself. The mailbox is read before the first wait, so messages already there are
// returned without delay.
std::vector<std::string> CTestMailbox::WaitForMessages(std::size_t count, int seconds) const
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    std::vector<std::string> ids = Messages();
    while (ids.size() < count && std::chrono::steady_clock::now() < deadline)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ids = Messages();
    }
    return ids;
}

std::string CTestMailbox::Text(const std::string& id) const
{
    const std::string file = FindFile(id);
    if (file.empty())
        Fail("no message " + id + " in " + maildir);
    return ReadFile(file);
}

std::string CTestMailbox::Flags(const std::string& id) const
{
    const std::string file = FindFile(id);
    if (file.empty())
        Fail("no message " + id + " in " + maildir);
    const std::string name = fs::path(file).filename().string();
    const std::size_t info = name.find(kFlagsInfo);
    // sizeof counts the terminating NUL of kFlagsInfo, hence the -1: three characters are skipped,
    // and "x:2,FS" gives "FS".
    return info == std::string::npos ? "" : name.substr(info + sizeof kFlagsInfo - 1);
}

// Compares ids and not whole file names, so the message is found with any flags. The path holds
// until the server next renames the file, so callers use it at once and do not keep it.
std::string CTestMailbox::FindFile(const std::string& id) const
{
    for (const char* folder : {"new", "cur"})
    {
        for (const fs::directory_entry& entry : fs::directory_iterator(fs::path(maildir) / folder))
        {
            if (IdOf(entry.path().filename().string()) == id)
                return entry.path().string();
        }
    }
    return "";
}

// The mail server's own variable comes first. The detour through the SMTP description is taken
// only when that variable is absent; if it is set but empty, InfoFileFromEnvironment fails.
CTestMailServer CTestMailServer::FromEnvironment()
{
    const char* smtpInfo = std::getenv(kSmtpInfoVariable);
    if (std::getenv(kInfoVariable) == nullptr && smtpInfo != nullptr && *smtpInfo != '\0')
        return CTestMailServer(CTestSmtpServer(smtpInfo).MailServerInfo());
    return CTestMailServer(InfoFileFromEnvironment(kInfoVariable, "mailserver"));
}

// Ports are gathered as text and parsed after the loop, so the keys may come in any order and a
// missing port is reported with the file's name. Unknown keys are skipped. USER may repeat and
// adds a user each time, while for the other keys the last line wins.
CTestMailServer::CTestMailServer(const std::string& infoFile)
{
    std::string pop3, imap, pop3s, imaps;
    for (const auto& [key, value] : ReadInfo(infoFile))
    {
        if (key == "HOST")
            host = value;
        else if (key == "POP3_PORT")
            pop3 = value;
        else if (key == "IMAP_PORT")
            imap = value;
        else if (key == "POP3S_PORT")
            pop3s = value;
        else if (key == "IMAPS_PORT")
            imaps = value;
        else if (key == "CERTIFICATES")
            certificates = value;
        else if (key == "MAIL_ROOT")
            mailRoot = value;
        else if (key == "USERS_ROOT")
            usersRoot = value;
        else if (key == "USER")
        {
            const std::size_t colon = value.find(':');
            users.push_back(
                {value.substr(0, colon), colon == std::string::npos ? "" : value.substr(colon + 1)});
        }
    }
    if (host.empty() || mailRoot.empty() || usersRoot.empty())
        Fail("incomplete mail server description " + infoFile);
    pop3Port = ParsePort(pop3, infoFile);
    imapPort = ParsePort(imap, infoFile);
    pop3sPort = ParsePort(pop3s, infoFile);
    imapsPort = ParsePort(imaps, infoFile);
}

std::string CTestMailServer::CertificateFile(const std::string& name) const
{
    return HostPath(certificates + "/" + name).string();
}

// The maildir is created and emptied before the login is written, so a new user cannot sign in to
// a mailbox that is not ready. Both checks come first and leave nothing behind on disk when they
// fail.
CTestMailbox CTestMailServer::CreateMailbox(const std::string& name, const std::string& password) const
{
    // A ':' would end the password field in the entry below, and a line end would begin another
    // entry.
    if (!IsValidUserName(name))
        Fail("bad test user name \"" + name + "\"");
    if (password.find_first_of(":\r\n") != std::string::npos)
        Fail("a test user's password cannot hold ':' or a line end");

    const fs::path maildir = HostPath(mailRoot + "/" + name);
    for (const char* folder : {"tmp", "new", "cur"})
        fs::create_directories(maildir / folder);
    CTestMailbox mailbox({name, password}, maildir.string());
    mailbox.Clear();

    // Dovecot's passwd-file for this user alone.
    const fs::path usersFile = HostPath(usersRoot + "/" + name);
    const std::string entry = name + ":{PLAIN}" + password + "\n";
    // An entry with the same password is left untouched, which lets a test create its mailbox
    // again.
    if (!fs::exists(usersFile))
        WriteFile(usersFile, entry);
    else if (ReadFile(usersFile) != entry)
        Fail("test user " + name + " exists with another password");
    return mailbox;
}

std::string WithoutTraceLines(const std::string& delivered)
{
    // Takes a run of trace headers in any order, each with its folded lines, which begin with a
    // blank or tab. The run ends at the first other header, so a Received line below that one
    // stays.
    static const std::regex trace("^((Return-Path|Delivered-To|Received):[^\n]*\n([ \t][^\n]*\n)*)+");
    return std::regex_replace(delivered, trace, "", std::regex_constants::format_first_only);
}

CTestSmtpServer CTestSmtpServer::FromEnvironment()
{
    return CTestSmtpServer(InfoFileFromEnvironment(kSmtpInfoVariable, "smtpserver"));
}

// MAIL_INFO is required like the host, because CTestMailServer::FromEnvironment reaches the
// mailboxes through it. The ports are checked by ParsePort, which refuses an empty text.
CTestSmtpServer::CTestSmtpServer(const std::string& infoFile)
{
    std::string smtp, smtps;
    for (const auto& [key, value] : ReadInfo(infoFile))
    {
        if (key == "HOST")
            host = value;
        else if (key == "SMTP_PORT")
            smtp = value;
        else if (key == "SMTPS_PORT")
            smtps = value;
        else if (key == "DOMAIN")
            domain = value;
        else if (key == "MAIL_INFO")
            mailInfo = value;
    }
    if (host.empty() || domain.empty() || mailInfo.empty())
        Fail("incomplete smtp server description " + infoFile);
    smtpPort = ParsePort(smtp, infoFile);
    smtpsPort = ParsePort(smtps, infoFile);
}
