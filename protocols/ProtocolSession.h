// The command-and-reply base of the POP3, IMAP4 and SMTP sessions.
#ifndef QUORBINET_PROTOCOLS_PROTOCOLSESSION_H
#define QUORBINET_PROTOCOLS_PROTOCOLSESSION_H

#include "protocols/MailSocket.h"

#include <cstdint>

class CProtocolSession
{
  public:
    CProtocolSession() = default;
    CProtocolSession(const CProtocolSession&) = delete;
    CProtocolSession& operator=(const CProtocolSession&) = delete;
    virtual ~CProtocolSession();

    // Sends line and CR LF on the connected socket. Throws CSocketException.
    void SendCommand();
    // Reads one reply line of at most 512 characters into line. Throws
    // CSocketException.
    void ReadReply();

    // Copies every command and reply line to the activity log. A session
    // clears it around a command that carries a password.
    std::int32_t logTraffic = 0;
    // The command being sent and, after ReadReply, the reply just received.
    char line[516] = {};
    // Owned; null while not connected.
    CMailSocket* socket = nullptr;
};

#endif
