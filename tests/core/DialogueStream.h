// A byte stream that plays the server's side of a dialogue (Dialogue.h)
// without a socket, in the order a conversing CScriptedServer sends it: the
// greeting at once, each further answer once the client has sent the line it
// answers. Receives return a few bytes at a time, so that lines arrive cut as
// they do over a network.
//
// A receive with nothing to return throws what the socket layer throws: at a
// time-out mark, or while the server waits for a client line, the time-out
// of a client that waits 1 second (the answer's rest comes with the next
// receive); after the last answer, the close of the connection.
#ifndef QUORBINET_TESTS_CORE_DIALOGUESTREAM_H
#define QUORBINET_TESTS_CORE_DIALOGUESTREAM_H

#include "protocols/ByteStream.h"
#include "tests/core/Dialogue.h"

#include <cstddef>
#include <string>
#include <vector>

class CDialogueStream : public CByteStream
{
  public:
    // sent receives every byte the client sends; it must outlive the stream.
    CDialogueStream(const CDialogue& dialogue, std::string& sent);

    int Receive(char* buffer, int size) override;
    void Send(const char* bytes, std::size_t length) override;

  private:
    std::vector<std::string> chunks;
    std::size_t nextChunk = 0;
    // Released to the client and not yet received.
    std::string waiting;
    std::string& clientBytes;
};

#endif
