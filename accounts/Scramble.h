// The scrambling under which passwords used to be stored. Kept so that values
// stored that way can still be read; new values are stored protected
// (SecretStore.h).
#ifndef QUORBINET_ACCOUNTS_SCRAMBLE_H
#define QUORBINET_ACCOUNTS_SCRAMBLE_H

// Both work in place on a zero-terminated text and keep its length: a byte
// other than zero never scrambles to zero, so the scrambled text can be
// stored as a zero-terminated string.
void ScrambleText(char* text);
void UnscrambleText(char* text);

#endif
