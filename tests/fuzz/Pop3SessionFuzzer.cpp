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

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    PlaySession<CPop3Session, CServerInput>(data, size, [](const char*) {});
    return 0;
}
