#include "protocols/ProtocolSession.h"

#include "base/ActivityLog.h"

#include <cassert>

CProtocolSession::~CProtocolSession()
{
    delete socket;
}

void CProtocolSession::SendCommand()
{
    assert(socket != nullptr);
    if (logTraffic)
        g_activityLog.Add(line);
    socket->WriteLine(line);
}

void CProtocolSession::ReadReply()
{
    assert(socket != nullptr);
    socket->ReadLine(line, 513);
    if (logTraffic)
        g_activityLog.Add(line);
}
