// The Print action: the message's header lines and text go to a temporary
// file, which the system's text editor prints.
#ifndef QUORBINET_NOTIFY_PRINTMESSAGE_H
#define QUORBINET_NOTIFY_PRINTMESSAGE_H

#include <string>

class CMessageInfo;

// "From:", "Sent:" and "Subject:" lines, an empty line and the text (none
// when the message has none), lines ended by CR LF.
std::string PrintText(const CMessageInfo& message);

#ifdef _WIN32
// Writes the file and runs "notepad.exe /p" on it, hidden. The wait for the
// print program is bounded: one that outlives it runs on, and its file is
// removed once the program has ended, seen at the next print or at exit.
void PrintMessage(const CMessageInfo& message);

// At exit: the file of a print program still running is removed all the
// same, when the program no longer holds it open.
void RemoveLeftPrintFile();
#endif

#endif
