// Text helpers shared by every subsystem; free of any platform header.
#ifndef QUORBINET_BASE_TEXTHELPERS_H
#define QUORBINET_BASE_TEXTHELPERS_H

// Position of the first occurrence of word in text, letters compared without
// regard to case, or -1 when there is none. An empty text holds nothing, not
// even the empty word; an empty word is found at 0 of any other text.
int FindNoCase(const char* text, const char* word);

// Copies at most size - 1 bytes of source and always terminates the result.
void CopyText(char* target, const char* source, unsigned size);

// Reads a decimal number, optionally signed, after any blanks at *text, as
// "%d" reads one, and moves *text past it; a number beyond the range of int
// becomes its nearest end. False, value and *text untouched, when no digit
// follows.
bool ReadNumber(const char*& text, int& value);

#endif
