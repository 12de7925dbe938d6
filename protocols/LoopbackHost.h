// Whether a server's host, as an account names it, is this machine itself.
#ifndef QUORBINET_PROTOCOLS_LOOPBACKHOST_H
#define QUORBINET_PROTOCOLS_LOOPBACKHOST_H

// True for "localhost" (in any letter case, with or without the final dot),
// "::1" and a dotted address of 127.0.0.0/8 written as four decimal numbers.
// Traffic to these never leaves the machine. Any other name may resolve to
// anywhere, so it is not taken as loopback.
bool IsLoopbackHost(const char* host);

#endif
