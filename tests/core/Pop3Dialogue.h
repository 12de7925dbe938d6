// The opening and the end that the scripted POP3 conversations share: the
// greeting and alice's login with the password "secret", and QUIT.
#ifndef QUORBINET_TESTS_CORE_POP3DIALOGUE_H
#define QUORBINET_TESTS_CORE_POP3DIALOGUE_H

#include <string>
#include <vector>

// clang-format off
inline const std::vector<std::string> kLogin = {
    "S: +OK POP3 server ready",
    "C: USER alice",    "S: +OK",
    "C: PASS secret",   "S: +OK maildrop ready",
};
// clang-format on
inline const std::vector<std::string> kQuit = {"C: QUIT", "S: +OK bye"};

#endif
