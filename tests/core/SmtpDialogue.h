// The opening and the end that the scripted SMTP conversations share: a
// greeting and an EHLO reply of several lines each, and QUIT.
#ifndef QUORBINET_TESTS_CORE_SMTPDIALOGUE_H
#define QUORBINET_TESTS_CORE_SMTPDIALOGUE_H

#include <string>
#include <vector>

// clang-format off
inline const std::vector<std::string> kSmtpOpening = {
    "S: 220-mail.example.org ESMTP",
    "S: 220 no unsolicited mail",
    "C: EHLO Quorbinet",    "S: 250-mail.example.org",
                            "S: 250-PIPELINING",
                            "S: 250 8BITMIME",
};
inline const std::vector<std::string> kSmtpQuit = {"C: QUIT", "S: 221 bye"};
// clang-format on

#endif
