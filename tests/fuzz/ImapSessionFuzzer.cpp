// Plays the input as an IMAP4 server's side of a session to the real session:
// its line reader on a byte stream that hands the input out in receives of
// varying size, the tagged command engine, the untagged responses and the
// literals they announce, and the FETCH parsers. The session logs in and
// selects INBOX, walks it as a check does, looks up the first message's flags,
// fetches its text (restoring its unread flag) and deletes it, and closes.
// The seeds are the server's side of the session tests' dialogues.
//
// Beyond the contracts every session keeps, a uid must be a UID as decimal
// text, and a command must carry the session's tag.
#include "protocols/ImapSession.h"
#include "tests/fuzz/ServerInput.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace
{
bool IsDecimal(const char* text)
{
    return text[0] != '\0' && std::strspn(text, "0123456789") == std::strlen(text);
}

// Every command line but the rest of a login after its literal.
class CTaggedInput : public CServerInput
{
  public:
    CTaggedInput(const std::uint8_t* bytes, std::size_t count, const CImapSession& watched)
        : CServerInput(bytes, count, watched), imap(watched)
    {
    }

    void Send(const char* bytes, std::size_t length) override
    {
        CServerInput::Send(bytes, length);
        char tag[kTagSize];
        FormatTag(imap.tagLetter, imap.lastTag, tag);
        const std::size_t tagLength = std::strlen(tag);
        Check(length > tagLength && std::memcmp(bytes, tag, tagLength) == 0 && bytes[tagLength] == ' ');
    }

  private:
    const CImapSession& imap;
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    PlaySession<CImapSession, CTaggedInput>(data, size, [](const char* uid) { Check(IsDecimal(uid)); });
    return 0;
}
