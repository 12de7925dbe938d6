/*
 * Sorts prefixed dialogue lines into the server's chunks and the client's text. Server text and
 * time-out marks go to the last chunk, and each client line opens a new one, so there is one chunk
 * more than client lines.
 */
#include "tests/core/Dialogue.h"

#include <stdexcept>

CDialogue::CDialogue(const std::vector<std::string>& lines) : serverChunks(1)
{
    for (const std::string& line : lines)
    {
        // A line shorter than three characters gives a shorter prefix and ends in the throw.
        const std::string prefix = line.substr(0, 3);
        const std::string text = line.substr(prefix.size()) + "\r\n";
        if (prefix == "S: ")
            serverChunks.back() += text;
        else if (prefix == "C: ")
        {
            clientText += text;
            serverChunks.emplace_back();
        }
        else if (prefix == "T: ")
            serverChunks.back() += kTimeOutMark;
        else
            throw std::invalid_argument("dialogue line without \"S: \", \"C: \" or \"T: \": " + line);
    }
}

std::vector<std::string> Joined(std::initializer_list<std::vector<std::string>> parts)
{
    std::vector<std::string> lines;
    for (const std::vector<std::string>& part : parts)
        lines.insert(lines.end(), part.begin(), part.end());
    return lines;
}
