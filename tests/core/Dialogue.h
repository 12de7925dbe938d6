// A conversation written as the RFCs write it: "S: " lines that a scripted
// server sends and "C: " lines that the client must send, in order. The
// server's lines before the first client line are its greeting; those after a
// client line are its answer to it, and a client line with none after it gets
// no answer. A "T: " line (its text is a note for the reader) stands for the
// server keeping silent past the client's time-out of 1 second, then going on
// with the lines that follow: an answer that comes too late.
#ifndef QUORBINET_TESTS_CORE_DIALOGUE_H
#define QUORBINET_TESTS_CORE_DIALOGUE_H

#include <string>
#include <vector>

// Where a "T: " line stands in a server chunk.
constexpr char kTimeOutMark = '\0';

struct CDialogue
{
    // Throws std::invalid_argument for a line that starts with no prefix.
    explicit CDialogue(const std::vector<std::string>& lines);

    // The chunks of a CScriptedServer in a conversing ending: the greeting,
    // then one answer per client line, each line ending in CR LF.
    std::vector<std::string> serverChunks;
    // The client lines, each ending in CR LF.
    std::string clientText;
};

// The dialogues joined one after the other.
std::vector<std::string> Joined(std::initializer_list<std::vector<std::string>> parts);

#endif
