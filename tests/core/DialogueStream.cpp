/*
 * Replays a parsed dialogue from memory. Receive drains the released text in small pieces, while
 * Send records the client's bytes and releases one more chunk per line feed sent.
 */
#include "tests/core/DialogueStream.h"

#include "protocols/SocketException.h"

#include <algorithm>
#include <cstring>

namespace
{
// Small, and prime, so that pieces fall across lines in every way.
constexpr std::size_t kPieceBytes = 7;
} // namespace

CDialogueStream::CDialogueStream(const CDialogue& dialogue, std::string& sent)
    : chunks(dialogue.serverChunks), clientBytes(sent)
{
    waiting = chunks[nextChunk++];
}

int CDialogueStream::Receive(char* buffer, int size)
{
    if (waiting.empty() && nextChunk == chunks.size())
        throw CSocketException(SocketReadError, nullptr);
    if (waiting.empty() || waiting.front() == kTimeOutMark)
    {
        // The mark is dropped before the throw, so the next receive goes on with the text behind
        // it.
        if (!waiting.empty())
            waiting.erase(0, 1);
        throw CSocketException(SocketReadError,
                               "Socket Read Error: no answer from the server within 1 second.");
    }
    // Stops short of a mark: with two bytes before one, count is 2, not 7. Without a mark, find
    // gives npos, which never is the minimum.
    const std::size_t count =
        std::min({waiting.find(kTimeOutMark), waiting.size(), kPieceBytes, static_cast<std::size_t>(size)});
    std::memcpy(buffer, waiting.data(), count);
    waiting.erase(0, count);
    return static_cast<int>(count);
}

void CDialogueStream::Send(const char* bytes, std::size_t length)
{
    clientBytes.append(bytes, length);
    for (std::size_t i = 0; i < length; ++i)
    {
        if (bytes[i] == '\n' && nextChunk < chunks.size())
            waiting += chunks[nextChunk++];
    }
}
