// The texts of message headers (From, Subject) as people read them: the value
// of an unfolded header turned into the program's text in the ANSI code page.
// Every mailbox reader hands the values it reads through here.
#ifndef QUORBINET_PROTOCOLS_HEADERTEXT_H
#define QUORBINET_PROTOCOLS_HEADERTEXT_H

#include "protocols/CodePages.h"

// Writes the display text of value into out, at most size - 1 bytes and a
// terminator (nothing when size is 0):
// - encoded words (RFC 2047, "=?charset?B?...?=" and "=?charset?Q?...?="),
//   also where the RFC allows none, as in a quoted display name, are decoded
//   from their charset; the blanks between two of them are dropped, and the
//   bytes of adjacent words in one charset are read together, so that a
//   character split across them stays whole. A word that is malformed, or
//   whose charset is unknown or missing on the platform, stays as it stands;
// - other text is read as UTF-8 when its bytes are that, and is otherwise
//   taken to be in the ANSI code page already;
// - a character that the ANSI code page lacks becomes "?", a control character
//   other than a tab a blank, so that no decoded line break can end a line of
//   a reply or of the log.
// A text longer than size - 1 bytes is cut before the first character that
// does not fit whole. When memory runs out, value is copied as it stands.
void DecodeHeaderText(const char* value, char* out, unsigned size,
                      const CCodePages& codePages = PlatformCodePages());

#endif
