// Plays the input as an SMTP server's side of a session to the real session:
// its line reader on a byte stream that hands the input out in receives of
// varying size, the command engine and the reply reader. The session greets,
// signs in, sends one message to two recipients and quits, as sending does.
// The seeds are the server's side of the session tests' dialogues.
#include "protocols/SmtpSession.h"
#include "tests/fuzz/ServerInput.h"

#include <cstddef>
#include <cstdint>

namespace
{
// The message's text goes out in pieces of any number of lines; everything
// else, one command at a time.
class CSmtpServerInput : public CServerInput
{
  public:
    CSmtpServerInput(const std::uint8_t* bytes, std::size_t count, const CSmtpSession& watched)
        : CServerInput(bytes, count, watched), session(watched)
    {
    }

    void Send(const char* bytes, std::size_t length) override
    {
        if (!session.dataStarted)
            return CServerInput::Send(bytes, length);
        Check(!session.IsBroken() && length > 0);
    }

  private:
    const CSmtpSession& session;
};

// A refusal leaves the session usable; any other failure breaks it.
template <typename Operation> bool Survives(const CSmtpSession& session, Operation operation)
{
    try
    {
        operation();
        return true;
    }
    catch (const CSocketException& failure)
    {
        Check(failure.code == SocketCommandRefused || session.IsBroken());
    }
    return false;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    CDiscardingLog log;
    CSmtpSession session(log, 1);
    session.logTraffic = 1;
    const CSmtpSignIn signIn{"alice", "secret"};
    auto stream = std::make_unique<CSmtpServerInput>(data, size, session);
    const bool opened = Survives(session,
                                 [&] {
                                     session.OpenOn(std::make_unique<CMailSocket>(std::move(stream)),
                                                    "127.0.0.1", "Quorbinet", &signIn);
                                 });
    if (opened && Survives(session, [&] { session.MailFrom("alice@example.org"); }))
    {
        Survives(session, [&] { session.RcptTo("bob@example.org"); });
        Survives(session, [&] { session.RcptTo(""); });
        Survives(session,
                 [&]
                 {
                     session.WriteData("Subject: fuzz\r\n\r\n");
                     session.WriteData(".\n..\r\nend");
                     session.EndData();
                 });
    }
    session.Quit();
    Check(!session.IsConnected());
    return 0;
}
