// Feeds the lines of a made-up POP3 response to every reply and header parser,
// cut into pieces as the socket cuts a line longer than the session's line
// buffer. Output buffers are allocated at exactly their size, so that the
// sanitizers catch a write past them; a result that breaks its contract
// aborts.
#include "protocols/Mailbox.h"
#include "protocols/Pop3Replies.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace
{
// The longest piece the session's ReadReply returns.
constexpr std::size_t kPieceLength = 512;

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

bool IsTerminatedWithin(const std::vector<char>& buffer)
{
    return std::memchr(buffer.data(), '\0', buffer.size()) != nullptr;
}

// A piece of text owned by the fuzzer, in a buffer of exactly its size.
struct COwnedPiece
{
    std::vector<char> text;
    bool startsLine;
    bool endsLine;
};

std::vector<COwnedPiece> PiecesOf(const std::string& response)
{
    std::vector<COwnedPiece> pieces;
    bool atLineStart = true;
    std::size_t start = 0;
    while (start < response.size())
    {
        std::size_t end = response.find('\n', start);
        const bool endsLine = end != std::string::npos && end - start <= kPieceLength;
        if (!endsLine)
            end = std::min(start + kPieceLength, response.size());
        std::vector<char> text(response.begin() + static_cast<std::ptrdiff_t>(start),
                               response.begin() + static_cast<std::ptrdiff_t>(end));
        text.push_back('\0');
        pieces.push_back({std::move(text), atLineStart, endsLine});
        atLineStart = endsLine;
        start = endsLine ? end + 1 : end;
    }
    return pieces;
}

void ParseStatusReply(const char* reply)
{
    IsPositiveReply(reply);
    Check(std::strlen(ReplyArguments(reply)) <= std::strlen(reply));
    ParseMessageCount(reply);
    ParseMessageSize(reply);
    ParseListedSize(reply);
    std::vector<char> id(kUidSize);
    long number = 0;
    if (ParseUidlLine(ReplyArguments(reply), &number, id.data(), kUidSize))
        Check(IsTerminatedWithin(id) && id[0] != '\0');
    ParseMessageNumber(reply, &number);
}
} // namespace

// The first two bytes size the text buffer (1 to 65536 bytes); the rest is the
// response, lines ending in LF.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    const int textSize = ((data[0] << 8) | data[1]) + 1;
    const std::string response(reinterpret_cast<const char*>(data) + 2, size - 2);
    const std::vector<COwnedPiece> pieces = PiecesOf(response);

    std::vector<char> author(kAuthorSize), subject(kSubjectSize), date(kDateSize);
    const CMessageHeaders headers{author.data(), subject.data(), date.data()};
    std::vector<char> text(static_cast<std::size_t>(textSize));
    CMessageTextCollector collector(text.data(), textSize);
    const char* uid = pieces.empty() ? "" : pieces.front().text.data();
    CUidSearch search(uid);

    for (const COwnedPiece& owned : pieces)
    {
        const CResponsePiece piece{owned.text.data(), owned.startsLine, owned.endsLine};
        ParseStatusReply(piece.text);
        if (IsEndOfResponse(piece))
            continue;
        const char* line = piece.startsLine ? Unstuffed(piece.text) : piece.text;
        ReadHeaderLine(line, headers);
        search.AddLine(line);
        collector.Add({line, piece.startsLine, piece.endsLine});
    }
    collector.Finish();

    Check(IsTerminatedWithin(author) && IsTerminatedWithin(subject) && IsTerminatedWithin(date));
    Check(IsTerminatedWithin(text));
    long number = 0;
    search.Result(&number);
    return 0;
}
