// Plays the input as a POP3 server's side of a session to the real session:
// its line reader on a byte stream that hands the input out in receives of
// varying size, the command engine and the reply parsers. The session logs
// in, walks the mailbox as a check does, fetches the text of the first
// message it met and deletes it, and logs out. The seeds are the server's
// side of the session tests' dialogues.
#include "protocols/Pop3Session.h"
#include "tests/fuzz/ServerInput.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    CDiscardingLog log;
    auto stream = std::make_unique<CServerInput>(data, size);
    CServerInput& watched = *stream;
    CPop3Session session(log, 1);
    session.logTraffic = 1;
    watched.session = &session;

    const bool loggedIn =
        Survives(session, [&]
                 { session.LoginOn(std::make_unique<CMailSocket>(std::move(stream)), "alice", "secret"); });
    UseMailbox(session, loggedIn, [](const char*) {});
    return 0;
}
