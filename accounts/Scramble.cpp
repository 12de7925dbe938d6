#include "accounts/Scramble.h"

namespace
{

// (byte + addend) XOR mask is zero only for the byte mask - addend, so with
// the addend equal to the mask only the terminator maps to zero.
constexpr unsigned char kAddend = 0x3F;
constexpr unsigned char kMask = kAddend;

} // namespace

void ScrambleText(char* text)
{
    for (; *text != '\0'; ++text)
        *text = static_cast<char>(static_cast<unsigned char>(*text + kAddend) ^ kMask);
}

void UnscrambleText(char* text)
{
    for (; *text != '\0'; ++text)
        *text = static_cast<char>(static_cast<unsigned char>((*text ^ kMask) - kAddend));
}
