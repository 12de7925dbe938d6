// The tests' mail server as the fixture starts it: Dovecot answers on both
// ports, and what CTestMailbox does to a maildir is what the server reports.
// Its connections are plain sockets of its own, so that it does not depend on
// the program's socket layer.
#include "tests/core/TestMailServer.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <winsock2.h>
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{

#ifdef _WIN32
using NativeSocket = SOCKET;
const NativeSocket kNoSocket = INVALID_SOCKET;
#else
using NativeSocket = int;
const NativeSocket kNoSocket = -1;
#endif

// Both platforms build their receive time-out from this constant: Winsock takes it in milliseconds
// as it stands, the other branch turns it into whole seconds.
const int kReceiveTimeoutMs = 10000;

// A blocking connection that reads and writes CR LF lines; a receive that
// waits longer than kReceiveTimeoutMs throws.
class CLineConnection
{
  public:
    CLineConnection(const std::string& host, unsigned short port)
    {
#ifdef _WIN32
        // Winsock reads SO_RCVTIMEO as a DWORD of milliseconds. Both branches name their variable
        // timeout, so that the one setsockopt call below fits either type through sizeof.
        const DWORD timeout = kReceiveTimeoutMs;
#else
        // SO_RCVTIMEO takes a timeval here: 10000 / 1000 gives 10 seconds. The division drops any
        // remainder, so a constant below 1000 would become zero, which means waiting without
        // limit.
        const timeval timeout{kReceiveTimeoutMs / 1000, 0};
#endif
        native = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        // inet_addr reads only a dotted IPv4 address and looks up no names, so host has to be of
        // the form 127.0.0.1.
        address.sin_addr.s_addr = inet_addr(host.c_str());
        // The tests run from left to right and stop at the first failure: without a socket neither
        // call is made, and the time-out is in place before the connection can receive anything.
        if (native == kNoSocket ||
            setsockopt(native, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeout),
                       sizeof timeout) != 0 ||
            connect(native, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        {
            // A constructor that throws gets no destructor call, so the socket has to be closed
            // here. When socket() itself failed, Close finds kNoSocket and does nothing.
            Close();
            throw std::runtime_error("cannot connect to " + host + ":" + std::to_string(port));
        }
    }

    // A copy would hold the same native socket, and the second destructor would close a handle
    // that is already gone.
    CLineConnection(const CLineConnection&) = delete;
    CLineConnection& operator=(const CLineConnection&) = delete;

    ~CLineConnection()
    {
        Close();
    }

    // Hands out one line without its CR LF and calls recv only while received holds no complete
    // line. What came after the line stays in received for the next call, so one chunk may serve
    // several lines and one line may take several chunks.
    std::string ReadLine()
    {
        std::size_t end;
        // The search covers the whole buffer again after each chunk, so a CR LF split between two
        // chunks is still found.
        while ((end = received.find("\r\n")) == std::string::npos)
        {
            char chunk[4096];
            const int count = recv(native, chunk, sizeof chunk, 0);
            // Zero means that the server closed the connection, a negative count an error or the
            // time-out. The exception quotes the unfinished line.
            if (count <= 0)
                throw std::runtime_error("connection closed or timed out after \"" + received + "\"");
            received.append(chunk, static_cast<std::size_t>(count));
        }
        const std::string line = received.substr(0, end);
        received.erase(0, end + 2);
        return line;
    }

    void WriteLine(const std::string& line)
    {
        const std::string bytes = line + "\r\n";
        // A send that takes only part of the bytes counts as a failure; the rest is not sent
        // again.
        if (send(native, bytes.data(), static_cast<int>(bytes.size()), 0) != static_cast<int>(bytes.size()))
            throw std::runtime_error("send failed");
    }

    // Reads exactly one reply line. After a command with a longer answer, such as RETR, the caller
    // has to go on with ReadMultiline, or the next command gets a line of the message as its
    // reply.
    std::string Command(const std::string& command)
    {
        WriteLine(command);
        return ReadLine();
    }

    // The lines up to a line that is a single "."
    std::vector<std::string> ReadMultiline()
    {
        // The closing "." is taken from the connection but not returned. Lines are kept as they
        // arrive, so one that the server began with an extra dot still has it.
        std::vector<std::string> lines;
        for (std::string line = ReadLine(); line != "."; line = ReadLine())
            lines.push_back(line);
        return lines;
    }

  private:
    // May be called more than once, since native is set to kNoSocket after the first close.
    void Close()
    {
        if (native == kNoSocket)
            return;
#ifdef _WIN32
        closesocket(native);
#else
        close(native);
#endif
        native = kNoSocket;
    }

    NativeSocket native = kNoSocket;
    std::string received;
};

bool StartsWith(const std::string& text, const std::string& prefix)
{
    // compare cuts the range to the length of text, so a text shorter than prefix, such as "+O"
    // against "+OK", is unequal and not an error.
    return text.compare(0, prefix.size(), prefix) == 0;
}

bool Contains(const std::vector<std::string>& lines, const std::string& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// The first line that begins with prefix, or "".
std::string LineStartingWith(const std::vector<std::string>& lines, const std::string& prefix)
{
    for (const std::string& line : lines)
    {
        if (StartsWith(line, prefix))
            return line;
    }
    return "";
}

class TestMailServerTest : public testing::Test
{
  protected:
#ifdef _WIN32
    void SetUp() override
    {
        WSADATA data;
        // Winsock counts its startups; each successful one here is paired with the WSACleanup in
        // TearDown, after the connections local to the test body are closed.
        ASSERT_EQ(WSAStartup(MAKEWORD(1, 1), &data), 0);
    }

    void TearDown() override
    {
        WSACleanup();
    }
#endif

    // A POP3 session logged in as user, after the greeting.
    std::unique_ptr<CLineConnection> Pop3Login(const std::string& user, const std::string& password)
    {
        // The constructor only connects, so the greeting is read first; otherwise each reply would
        // be taken for that of the command after it. Failed expectations are reported, but the
        // session is returned all the same.
        auto pop3 = std::make_unique<CLineConnection>(server.Host(), server.Pop3Port());
        EXPECT_TRUE(StartsWith(pop3->ReadLine(), "+OK"));
        EXPECT_TRUE(StartsWith(pop3->Command("USER " + user), "+OK"));
        EXPECT_TRUE(StartsWith(pop3->Command("PASS " + password), "+OK"));
        return pop3;
    }

    // Sends an IMAP command with the tag and returns the lines up to the
    // tagged reply, which comes last.
    static std::vector<std::string> ImapCommand(CLineConnection& imap, const std::string& tag,
                                                const std::string& command)
    {
        imap.WriteLine(tag + " " + command);
        std::vector<std::string> lines{imap.ReadLine()};
        // The space after the tag keeps a longer tag from matching: "A1 " does not begin "A10 OK".
        // The list starts with one line read, so back() has something to look at.
        while (!StartsWith(lines.back(), tag + " "))
            lines.push_back(imap.ReadLine());
        return lines;
    }

    // googletest builds the fixture anew for each test, so each one has its own server object,
    // made before SetUp runs.
    CTestMailServer server = CTestMailServer::FromEnvironment();
};

// With CR LF already in place, its 56 characters are also its size on the wire; kSecond has bare
// line feeds, to show the conversion.
const char kFirst[] = "From: a@example.org\r\nSubject: first\r\n\r\nThe first body.\r\n";
// 68 characters with five line feeds; each gains a CR on the way out, which makes 73 octets.
const char kSecond[] = "From: b@example.org\nSubject: second\n\nThe second body,\nin two lines.\n";
// kSecond as the server sends it, with CR LF line ends.
const std::size_t kSecondOctets = sizeof kSecond - 1 + 5;

TEST_F(TestMailServerTest, ServesOnLoopbackOnly)
{
    EXPECT_EQ(server.Host(), "127.0.0.1");
    EXPECT_NE(server.Pop3Port(), server.ImapPort());
}

TEST_F(TestMailServerTest, ReadyMadeUsersLogIn)
{
    // An assertion, because the loop below would pass without a single login if the list were
    // empty.
    ASSERT_EQ(server.Users().size(), 3u);
    for (const CTestMailUser& user : server.Users())
    {
        SCOPED_TRACE(user.name);
        auto pop3 = Pop3Login(user.name, user.password);
        EXPECT_TRUE(StartsWith(pop3->Command("QUIT"), "+OK"));
    }
}

TEST_F(TestMailServerTest, RefusesAWrongPassword)
{
    // The password has a space, and the wrong one differs only by a "!" at the end, so a
    // comparison of just the first word or of a prefix would let it in.
    const CTestMailbox mailbox = server.CreateMailbox("sanity-refused", "open sesame");
    CLineConnection pop3(server.Host(), server.Pop3Port());
    pop3.ReadLine();
    EXPECT_TRUE(StartsWith(pop3.Command("USER sanity-refused"), "+OK"));
    EXPECT_TRUE(StartsWith(pop3.Command("PASS open sesame!"), "-ERR"));
}

TEST_F(TestMailServerTest, Pop3CountsWhatIsPutAndForgetsWhatIsRemoved)
{
    CTestMailbox mailbox = server.CreateMailbox("sanity-pop3", "s3cret word");
    const std::string first = mailbox.Put(kFirst);
    const std::string second = mailbox.Put(kSecond);
    EXPECT_EQ(mailbox.Messages(), (std::vector<std::string>{first, second}));

    auto pop3 = Pop3Login("sanity-pop3", "s3cret word");
    // STAT gives the count and the total octets: 56 + 73, so "+OK 2 129".
    EXPECT_EQ(pop3->Command("STAT"), "+OK 2 " + std::to_string(sizeof kFirst - 1 + kSecondOctets));
    EXPECT_TRUE(StartsWith(pop3->Command("RETR 1"), "+OK"));
    EXPECT_TRUE(Contains(pop3->ReadMultiline(), "Subject: first"));
    EXPECT_TRUE(StartsWith(pop3->Command("QUIT"), "+OK"));

    EXPECT_TRUE(mailbox.Remove(first));
    EXPECT_FALSE(mailbox.Remove(first));
    // The new session is logged in before the assignment destroys the old connection, so the QUIT
    // above is what ends the old session in time.
    pop3 = Pop3Login("sanity-pop3", "s3cret word");
    // The numbers start again in each session: what was message 2 is now message 1, with its 73
    // octets.
    EXPECT_EQ(pop3->Command("STAT"), "+OK 1 " + std::to_string(kSecondOctets));
    EXPECT_TRUE(StartsWith(pop3->Command("RETR 1"), "+OK"));
    EXPECT_TRUE(Contains(pop3->ReadMultiline(), "Subject: second"));
    EXPECT_TRUE(StartsWith(pop3->Command("QUIT"), "+OK"));

    mailbox.Clear();
    EXPECT_TRUE(mailbox.Messages().empty());
    pop3 = Pop3Login("sanity-pop3", "s3cret word");
    EXPECT_EQ(pop3->Command("STAT"), "+OK 0 0");
    EXPECT_TRUE(StartsWith(pop3->Command("QUIT"), "+OK"));
}

TEST_F(TestMailServerTest, ImapFlagsAreTheMaildirsFlags)
{
    CTestMailbox mailbox = server.CreateMailbox("sanity-imap", "pass");
    const std::string read = mailbox.PutSeen(kFirst);
    const std::string unread = mailbox.Put(kSecond);

    CLineConnection imap(server.Host(), server.ImapPort());
    EXPECT_TRUE(StartsWith(imap.ReadLine(), "* OK"));
    EXPECT_TRUE(StartsWith(ImapCommand(imap, "A0001", "LOGIN sanity-imap pass").back(), "A0001 OK"));
    const std::vector<std::string> selected = ImapCommand(imap, "A0002", "SELECT INBOX");
    EXPECT_TRUE(Contains(selected, "* 2 EXISTS"));
    const std::vector<std::string> flags = ImapCommand(imap, "A0003", "FETCH 1:2 FLAGS");
    // When no line has the prefix, the helper returns "", in which nothing is found, so a missing
    // reply fails here too.
    EXPECT_NE(LineStartingWith(flags, "* 1 FETCH (FLAGS (").find("\\Seen"), std::string::npos);
    const std::string unreadFlags = LineStartingWith(flags, "* 2 FETCH (FLAGS (");
    // Without this check a missing reply would pass the next one, since an empty text has no \Seen
    // either.
    EXPECT_FALSE(unreadFlags.empty());
    EXPECT_EQ(unreadFlags.find("\\Seen"), std::string::npos);

    EXPECT_EQ(mailbox.Flags(read), "S");
    EXPECT_EQ(mailbox.Flags(unread), "");
    // Now the other direction: the flag is set over IMAP, and the maildir's flags go from "" to
    // "S" while the session is still open.
    EXPECT_TRUE(StartsWith(ImapCommand(imap, "A0004", "STORE 2 +FLAGS (\\Seen)").back(), "A0004 OK"));
    EXPECT_EQ(mailbox.Flags(unread), "S");
    EXPECT_TRUE(StartsWith(ImapCommand(imap, "A0005", "LOGOUT").back(), "A0005 OK"));
}

// The next session sees the flag that the maildir got in between.
TEST_F(TestMailServerTest, AMessageMarkedSeenInTheMaildirIsSeenOverImap)
{
    CTestMailbox mailbox = server.CreateMailbox("sanity-seen", "pass");
    const std::string message = mailbox.Put(kFirst);
    // Each call logs in on a connection of its own and returns the FETCH line, so the second call
    // does not rely on what the first session knew.
    const auto flagsOverImap = [this]
    {
        CLineConnection imap(server.Host(), server.ImapPort());
        imap.ReadLine();
        ImapCommand(imap, "A0001", "LOGIN sanity-seen pass");
        ImapCommand(imap, "A0002", "SELECT INBOX");
        const std::string flags = LineStartingWith(ImapCommand(imap, "A0003", "FETCH 1 FLAGS"), "* 1 FETCH");
        ImapCommand(imap, "A0004", "LOGOUT");
        return flags;
    };
    EXPECT_EQ(flagsOverImap().find("\\Seen"), std::string::npos);
    mailbox.MarkSeen(message);
    EXPECT_EQ(mailbox.Flags(message), "S");
    EXPECT_NE(flagsOverImap().find("\\Seen"), std::string::npos);
}

} // namespace
