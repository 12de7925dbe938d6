// What a mailbox walk returns of a message that Simple MAPI read.
#ifndef QUORBINET_ACCOUNTS_MAPIHEADER_H
#define QUORBINET_ACCOUNTS_MAPIHEADER_H

struct MapiMessage;

// The outputs of CMailbox::FetchNextHeader, with their sizes (Mailbox.h).
struct CHeaderOutputs
{
    char* uid;
    char* author;
    char* subject;
    char* date;
    int* size;
};

// The length of a Simple MAPI date, "YYYY/MM/DD HH:MM".
constexpr unsigned kMapiDateLength = 16;

// The received date of a message as Simple MAPI gives it into out (kDateSize
// bytes): the 16 characters "YYYY/MM/DD HH:MM", which compare as the
// program's own time stamps do; no seconds. Anything after the minutes is
// dropped; a date that is missing or not of that form gives an empty text, so
// that no stray text passes for a time.
void ConvertMapiDate(char* out, const char* in);

// Empties every output: the texts empty, the size 0.
void ClearHeader(const CHeaderOutputs& header);

// Fills the outputs from message, read under id: the originator's display
// name, the subject, the date, the length of the note text and id as uid;
// what the message lacks stays as ClearHeader left it.
void BuildMapiHeader(const MapiMessage& message, const char* id, const CHeaderOutputs& header);

#endif
